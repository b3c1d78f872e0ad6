#pragma once
// Replacing a file in one step: the data goes to a temporary file beside it and is renamed over it
// only when everything was written and synced, so a failure never leaves a truncated or empty file.
#include <cstddef>
#include <cstdint>
#include <string>

// The data goes into a temporary file created in the target's own folder (so
// the final rename stays on one file system). commit() flushes it, syncs it to
// disk and renames it over the target in one step; only then does the target
// change. On any failure (cannot create, disk full, write error, rename
// refused) the temporary file is removed, the target is left exactly as it
// was and the call returns false. A writer destroyed without commit() discards
// everything it wrote.
//
// A process that dies while writing (a crash, a kill) leaves nothing behind
// where the file system has unnamed temporary files (O_TMPFILE): the data gets
// a name only in commit(). Elsewhere the temporary file is named
// ".<target name>.tmp<process id>-<random>", and open() first removes the
// temporaries in that folder whose process no longer runs, whatever their
// target. A target that is a symbolic link is written through it, even when
// the file it names does not exist yet.
//
// A new file gets the permissions 0666 reduced by the process umask; a file
// that replaces an existing one keeps the permission bits of the old one. An
// existing file that is read-only (no write bit, or not writable by this
// process) is refused, as writing it in place would be.
//
// Typical use:
//   AtomicFileWriter out;
//   if (!out.open(path)) return false;
//   out.write(header, sizeof header);
//   ...
//   return out.commit();   // false when anything above failed
//
// write() and writeAt() remember a failure, so callers may check only the
// result of commit().
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Starts writing a replacement for `path`. False when the temporary file
    // cannot be created (missing or read-only folder, ...) or the file at
    // `path` is a folder or read-only.
    bool open(const std::string& path);

    // Appends bytes at the end of what was written so far.
    bool write(const void* data, std::size_t size);

    // Overwrites bytes already written, starting at `offset` (for length
    // fields written as placeholders and patched afterwards). The range must
    // lie within what was written; the end of the file does not move.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);

    // Number of bytes written so far (the current end of the file).
    std::uint64_t size() const { return size_; }

    // True while open and no write has failed.
    bool ok() const { return fd_ >= 0 && !failed_; }

    // Finishes: flush, sync, rename over the target. False (and the target
    // unchanged) when any step, or any earlier write, failed.
    bool commit();

    // Discards the temporary file; the target is untouched.
    void abort();

private:
    bool openTemporary(const std::string& path);
    bool flushBuffer();
    bool nameUnnamedFile();
    bool linkUnnamedFile();

    int fd_ = -1;
    bool failed_ = false;
    std::string target_;
    std::string prefix_;         // folder and name of the temporaries, up to the process id
    std::string temp_;           // the named temporary; empty while the file is unnamed
    std::uint64_t size_ = 0;     // logical size including the buffer
    std::uint64_t flushed_ = 0;  // bytes already in the file
    static constexpr std::size_t kBufferSize = 65536;
    unsigned char* buffer_ = nullptr;
    std::size_t buffered_ = 0;
};

// Writes `size` bytes as the whole new content of `path` through an
// AtomicFileWriter. True only when the file was completely replaced.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size);

// True when a file at `path` can be created or replaced by an AtomicFileWriter
// (the folder exists and is writable, the target is no folder and not
// read-only). Leaves nothing behind.
bool canReplaceFile(const std::string& path);

// True when `path` (through its links) is an existing file this process may
// not write: the reason canReplaceFile() refuses it.
bool isReadOnlyFile(const std::string& path);

// Test hook: false makes writers use named temporary files, as on a file
// system without unnamed ones. The default is true.
void setUnnamedTemporariesForTesting(bool allowed);

// Test hook: after this many more bytes reach the disk through any
// AtomicFileWriter, further writes fail as on a full disk. A negative value
// (the default) turns the fault off.
void setAtomicWriteFaultForTesting(long long bytesBeforeFailure);
