#pragma once

#include <cstddef>
#include <string>

// Read-only access to a regular file. Directories, devices and pipes are
// refused at open, so a reader never blocks on a FIFO or reads a directory.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Reads up to `size` bytes; returns the count read (0 at the end or on error).
    std::size_t read(void* data, std::size_t size);
    // Reads exactly `size` bytes or fails.
    bool readExact(void* data, std::size_t size);

    // Size of the file as reported when it was opened.
    unsigned long long fileSize() const { return size_; }

private:
    int fd_ = -1;
    unsigned long long size_ = 0;
};

// Reads a whole regular file into `out`. Fails (with `out` empty) when the
// file is missing, not a regular file, unreadable or larger than `maxSize`.
bool readWholeFile(const std::string& path, std::string& out, std::size_t maxSize);
