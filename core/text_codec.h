#pragma once
// The one Shift-JIS (CP932) codec of the program. Text in document and data files is CP932; paths,
// settings files and the user interface use UTF-8. Characters that the target cannot represent, and
// malformed input, become "?". Never throws; false only when memory is short (out is then empty).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

bool cp932ToUtf8(std::string_view sjis, std::string& out);
bool utf8ToCp932(std::string_view utf8, std::string& out);

// Convenience forms; empty on failure.
std::string cp932ToUtf8(std::string_view sjis);
std::string utf8ToCp932(std::string_view utf8);

// First byte of a double-byte CP932 character: 0x81..0x9F or 0xE0..0xFC.
constexpr bool isLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length of the longest prefix of at most maxBytes bytes that does not split a character.
size_t cutSjisLength(std::string_view sjis, size_t maxBytes);
size_t cutUtf8Length(std::string_view utf8, size_t maxBytes);

// Copies a Shift-JIS string into a fixed field of fieldSize bytes (fieldSize >= 1), cut on a
// character boundary to at most fieldSize - 1 bytes, zero-terminated, the rest zero-filled.
void copySjisField(char* field, size_t fieldSize, std::string_view sjis);
