/*
 * Parses INI text into views over one owned buffer and answers key lookups from it, and builds INI
 * text for writing back. Loading copies the text and cuts it into lines. Selecting a section then
 * scans those lines and builds a file-order entry list plus a key-sorted index, which the typed
 * getters search. A load must therefore come before a selection and a selection before lookups,
 * and a new load drops the selection. The writer collects lines in memory, remembers a failed
 * append and hands the result to an atomic file write.
 */
#include "settings/ini_file.h"

#include <algorithm>
#include <cstdio>

#include "core/atomic_file.h"
#include "settings/input_file.h"
#include "settings/text_utils.h"

void IniFile::clear()
{
    // The lines and entries are views into this buffer, so all of them are dropped together and
    // none is left pointing at old text.
    text_.clear();
    lines_.clear();
    section_ = -1;
    entries_.clear();
    sorted_.clear();
}

bool IniFile::load(const std::string& path)
{
    clear();
    std::string data;
    if (!readWholeFile(path, data, kMaxFileSize)) return false;
    return loadText(data);
}

bool IniFile::loadText(std::string_view text)
{
    clear();
    // Rejected text leaves the reader in its cleared state, so later lookups simply give defaults.
    if (text.empty() || text.size() > kMaxFileSize) return false;
    try {
        text_.assign(text.data(), text.size());
        std::size_t breaks = 0;
        for (std::size_t i = 0; i < text_.size(); ++i) {
            // A CR directly before an LF is not counted, so a CR LF pair counts once, at its LF.
            // The count only sizes the reservation: "a\r\nb" has one break and two lines.
            if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n')))
                ++breaks;
        }
        lines_.reserve(breaks + 1);
        std::size_t start = 0;
        // The index runs one past the last character so that the text after the final line end is
        // stored too. "a=1\r\n" gives the lines "a=1" and "".
        for (std::size_t i = 0; i <= text_.size(); ++i) {
            bool end = i == text_.size();
            if (!end && text_[i] != '\r' && text_[i] != '\n') continue;
            std::string_view line(text_.data() + start, i - start);
            // A zero byte ends the line's text, as in the stored C string.
            std::size_t zero = line.find('\0');
            if (zero != std::string_view::npos) line = line.substr(0, zero);
            lines_.push_back(line);
            if (end) break;
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
            if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
            start = i + 1;
        }
    } catch (...) {
        clear();
        return false;
    }
    return true;
}

void IniFile::selectSection(std::string_view name)
{
    section_ = -1;
    entries_.clear();
    sorted_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view line = lines_[i];
        // The length test comes first because it makes the index of "]" valid. For the name "Key"
        // the line needs at least 5 characters, with "]" at index 4.
        if (line.size() >= name.size() + 2 && line[0] == '[' && line[name.size() + 1] == ']' &&
            line.substr(1, name.size()) == name) {
            section_ = static_cast<long>(i);
            break;
        }
    }
    if (section_ < 0) return;
    try {
        for (std::size_t i = static_cast<std::size_t>(section_) + 1; i < lines_.size(); ++i) {
            std::string_view line = lines_[i];
            // Any line starting with "[" ends the section, even one without a closing bracket.
            if (!line.empty() && line[0] == '[') break;
            std::size_t eq = line.find('=');
            if (eq == std::string_view::npos) continue;
            // Splitting at the first "=" lets a value contain further ones: "a=b=c" gives key "a"
            // and value "b=c".
            entries_.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
        sorted_.resize(entries_.size());
        for (std::size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = static_cast<std::uint32_t>(i);
        // The sort must be stable: equal keys stay in file order, so the first of each run is the
        // one that came first in the file.
        std::stable_sort(sorted_.begin(), sorted_.end(), [this](std::uint32_t a, std::uint32_t b) {
            return entries_[a].first < entries_[b].first;
        });
        // Keep only the first occurrence of each key.
        std::vector<std::pair<std::string_view, std::string_view>> unique;
        std::vector<bool> keep(entries_.size(), false);
        for (std::size_t i = 0; i < sorted_.size(); ++i) {
            if (i == 0 || entries_[sorted_[i]].first != entries_[sorted_[i - 1]].first)
                keep[sorted_[i]] = true;
        }
        // Dropping duplicates shifts positions, so the sorted indexes must be translated. For keys
        // b, a, b the sorted order is 1, 0, 2; the last b is dropped, the entries become b, a and
        // the index becomes 1, 0.
        std::vector<std::uint32_t> newIndex(entries_.size(), 0);
        unique.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (keep[i]) {
                newIndex[i] = static_cast<std::uint32_t>(unique.size());
                unique.push_back(entries_[i]);
            }
        }
        std::vector<std::uint32_t> sorted;
        sorted.reserve(unique.size());
        for (std::uint32_t idx : sorted_) {
            if (keep[idx]) sorted.push_back(newIndex[idx]);
        }
        // Both results are complete before they are swapped in, so entries and index always match.
        entries_.swap(unique);
        sorted_.swap(sorted);
    } catch (...) {
        // Out of memory: the section yields defaults only.
        entries_.clear();
        // The section stays marked as selected here, but with an empty index every lookup misses.
        sorted_.clear();
    }
}

bool IniFile::findValue(std::string_view key, std::string_view& value) const
{
    if (section_ < 0) return false;
    // The binary search relies on the index being ordered by the same comparison that
    // selectSection sorted with.
    auto it =
        std::lower_bound(sorted_.begin(), sorted_.end(), key,
                         [this](std::uint32_t idx, std::string_view k) { return entries_[idx].first < k; });
    if (it == sorted_.end() || entries_[*it].first != key) return false;
    // The result points into the loaded text and is valid only until the next load.
    value = entries_[*it].second;
    return true;
}

std::string IniFile::getText(std::string_view key, std::string_view def) const
{
    std::string_view value;
    if (!findValue(key, value)) value = def;
    try {
        return std::string(value);
    } catch (...) {
        // When the copy cannot be allocated the result is empty, even if a default was given.
        return std::string();
    }
}

void IniFile::getTextField(std::string_view key, char* field, std::size_t fieldSize,
                           std::string_view def) const
{
    std::string_view value;
    if (!findValue(key, value)) value = def;
    copyToFieldUtf8(field, fieldSize, value);
}

std::int32_t IniFile::parseNumber(std::string_view value)
{
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\v' || value[i] == '\f' ||
                                value[i] == '\r' || value[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    // Accumulating in unsigned arithmetic makes overflow wrap instead of being undefined:
    // "4294967295" ends up as -1, and "12abc" stops at 12.
    std::uint32_t result = 0;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
        result = result * 10u + static_cast<std::uint32_t>(value[i] - '0');
        ++i;
    }
    if (negative) result = 0u - result;
    return static_cast<std::int32_t>(result);
}

std::int32_t IniFile::getNumber(std::string_view key, std::int32_t def) const
{
    std::string_view value;
    if (!findValue(key, value)) return def;
    return parseNumber(value);
}

std::int32_t IniFile::getNumbered(int index, std::int32_t def) const
{
    char key[16];
    // The longest int, "-2147483648", takes 11 characters plus the terminator, so 16 bytes are
    // enough.
    std::snprintf(key, sizeof key, "%d", index);
    return getNumber(key, def);
}

void IniWriter::append(std::string_view s)
{
    // Once an append has failed all later ones are skipped, so the text never continues after a
    // gap, and writeTo refuses it.
    if (failed_) return;
    try {
        out_.append(s.data(), s.size());
    } catch (...) {
        failed_ = true;
    }
}

void IniWriter::section(std::string_view name)
{
    append("[");
    append(name);
    append("]\r\n");
}

void IniWriter::number(std::string_view key, long long value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", value);
    append(key);
    append("=");
    append(digits);
    append("\r\n");
}

void IniWriter::text(std::string_view key, std::string_view text)
{
    // The explicit length 3 is needed because a view made from the literal alone would stop before
    // the zero byte.
    std::size_t end = text.find_first_of(std::string_view("\r\n\0", 3));
    if (end != std::string_view::npos) text = text.substr(0, end);
    append(key);
    append("=");
    append(text);
    append("\r\n");
}

bool IniWriter::writeTo(const std::string& path) const
{
    if (failed_) return false;
    return writeFileAtomically(path, out_.data(), out_.size());
}
