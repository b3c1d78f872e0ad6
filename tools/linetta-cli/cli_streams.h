#pragma once
// "-" for IN and OUT: standard input and output stand in for files through a private temporary
// folder, since the readers and writers work on named files.
#include <string>
#include <vector>

// A private folder under $TMPDIR (or /tmp), removed with what it holds.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // A path in the folder (made on first use); empty when no folder can be made.
    std::string file(const std::string& name);

private:
    std::string dir_;
    std::vector<std::string> made_;  // the files handed out, removed with the folder
};

// Copies standard input into a file named after the kind of its content. False, with why set, when
// standard input cannot be read or holds nothing Linetta opens.
bool standardInputAsFile(ScratchFolder& scratch, std::string& path, std::string& why);

// Where an OUT argument is written: the file itself, or for "-" a scratch file whose content goes to
// standard output at finish(). The format is `format` (an extension) when given, else OUT's own.
class OutputTarget {
public:
    // False with why set when "-" comes without a format or no scratch file can be made.
    bool prepare(const std::string& out, const std::string& format, std::string& why);
    const std::string& path() const { return path_; }
    // The extension naming the format; "jpeg" is given as "jpg".
    const std::string& format() const { return format_; }
    const std::string& name() const { return name_; }  // for messages: OUT, or "standard output"
    // Copies a scratch file to standard output; true for a plain file.
    bool finish();

private:
    ScratchFolder scratch_;
    std::string path_, format_, name_;
    bool toStdout_ = false;
};
