#pragma once
// The format of a file told by its first bytes, for data that comes without a name (standard input)
// or under a name that does not say.
#include <cstddef>
#include <cstdint>
#include <string>

// Bytes enough to tell every kind.
constexpr size_t kContentKindBytes = 8;

// The extension that names the format of data starting with head (n bytes): lnt, tnr, psd, png, jpg,
// gif or bmp; empty when the bytes are none of them.
std::string extensionFromContent(const uint8_t* head, size_t n);
// The same for the start of a file; empty when it cannot be read.
std::string extensionFromFileContent(const std::string& path);
