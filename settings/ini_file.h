#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reader of the INI text files (config.ini, recent.ini).
//
// The whole file is loaded and split into lines at CR, LF or CR LF; the text
// after the last line end is a line too. A line beginning with "[name]" is a
// section header (anything after "]" is ignored); "key=value" is an entry
// (no white space before the key or around "="; the value runs to the line
// end, white space included). Every other line is ignored. Names and keys
// compare as exact bytes, case-sensitive. Only the first of two equal
// sections, and the first of two equal keys in a section, is seen.
//
// Lookups never fail: a missing file, section or key yields the default.
class IniFile {
public:
    // Files larger than this are not read (they give every default).
    static constexpr std::size_t kMaxFileSize = 4u << 20;

    IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Reads the file. A missing, empty, unreadable or oversized file (or
    // a path that is not a regular file) gives false and no lines.
    bool load(const std::string& path);
    // The same for text already in memory; false when it is empty.
    bool loadText(std::string_view text);

    std::size_t lineCount() const { return lines_.size(); }

    // Selects the first section of that name; when there is none, no section
    // is selected and every lookup yields its default.
    void selectSection(std::string_view name);
    bool sectionSelected() const { return section_ >= 0; }

    // Value of `key` in the selected section, or `def`.
    std::string getText(std::string_view key, std::string_view def) const;
    // As getText, stored in a fixed field of `fieldSize` bytes: at most
    // fieldSize - 1 bytes, cut on a UTF-8 character boundary, zero-terminated.
    void getTextField(std::string_view key, char* field, std::size_t fieldSize, std::string_view def) const;
    // Value read as a decimal number: optional leading white space, optional
    // sign, then digits up to the first non-digit (wrapping modulo 2^32); a
    // value without digits reads as 0. `def` only when the key is missing.
    std::int32_t getNumber(std::string_view key, std::int32_t def) const;
    // getNumber with the key "%d" of `index`.
    std::int32_t getNumbered(int index, std::int32_t def) const;

    // Entries of the selected section in file order (first occurrence of
    // each key only), as (key, value).
    const std::vector<std::pair<std::string_view, std::string_view>>& sectionEntries() const
    {
        return entries_;
    }

    // Parses a number the way getNumber does.
    static std::int32_t parseNumber(std::string_view value);

private:
    bool findValue(std::string_view key, std::string_view& value) const;
    void clear();

    std::string text_;
    std::vector<std::string_view> lines_;
    long section_ = -1;
    std::vector<std::pair<std::string_view, std::string_view>> entries_;
    std::vector<std::uint32_t> sorted_;  // indexes into entries_, sorted by key
};

// Builds an INI file from scratch: every line ends in CR LF.
class IniWriter {
public:
    // "[name]"
    void section(std::string_view name);
    // "key=value" with the value as signed (or, for unsigned types, unsigned)
    // decimal.
    void number(std::string_view key, long long value);
    // "key=text". The text is written unchanged, except that it ends at a
    // CR, LF or zero byte, which would otherwise break the file's lines.
    void text(std::string_view key, std::string_view text);

    const std::string& data() const { return out_; }
    bool failed() const { return failed_; }

    // Replaces the file at `path` with the text written (atomically: on
    // failure the old file stays as it was).
    bool writeTo(const std::string& path) const;

private:
    void append(std::string_view s);
    std::string out_;
    bool failed_ = false;
};
