#pragma once
// What a file holds, told from its first bytes: for files whose name does not say it (no extension,
// or a copy a file manager's sandbox made under a name of its own).
#include <string>

// "lnt", "tnr", "psd", "png", "bmp", "jpg" or "gif"; empty for anything else or an unreadable file.
std::string contentKindOfFile(const std::string& path);
// The same for the first bytes of a file (at least 8 for a sure answer).
std::string contentKind(const unsigned char* head, size_t n);
