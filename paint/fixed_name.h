#pragma once
// Copies Shift-JIS text into a fixed zero-terminated field.
#include <cstddef>

// Copies at most size - 1 bytes of sjis into field, never splitting a double-byte character,
// and zero-fills the rest of the field.
void copyFixedName(char* field, size_t size, const char* sjis);
