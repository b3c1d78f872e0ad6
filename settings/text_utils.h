#pragma once
// Text and path helpers shared by the file-handling code. Paths are UTF-8;
// both "/" and "\" count as folder separators. UTF-8 never uses the bytes of
// "/", "\", "." or the other ASCII marks inside a multi-byte character, so a
// byte search finds only real separators.
#include <cstddef>
#include <string>
#include <string_view>

// Full path of `name` inside the folder of the running executable; with an
// empty name the folder itself, without a trailing separator. Empty when the
// executable's location cannot be found.
std::string programFolderPath(std::string_view name = {});

// The part after the last separator; the whole path when there is none.
std::string fileNameOfPath(std::string_view path);
// The path cut at its last separator; empty when there is none.
std::string folderOfPath(std::string_view path);
// The part of the file name after its last "."; empty when the file name has
// no ".". A "." in a folder name does not count.
std::string extensionOfPath(std::string_view path);
// The file name up to its last "."; the whole file name when it has no ".".
std::string baseNameOfPath(std::string_view path);
// When the path is at least three characters long and begins with a double
// quote, its first and last characters are removed.
std::string stripQuotes(std::string_view path);

// The message shown when checkFileName refuses a name.
extern const char kFileNameErrorText[];
extern const char kFileNameErrorCaption[];

// Shows a warning message box; supplied by the user interface.
using WarningMessageFn = void (*)(const char* text, const char* caption);

// True when `name` contains none of \ / : , ; * ? " < > |. When it does and
// `showMessage` is given, it is called with kFileNameErrorText and
// kFileNameErrorCaption.
bool checkFileName(std::string_view name, WarningMessageFn showMessage = nullptr);

// Length of the longest prefix of `text` of at most `maxBytes` bytes that
// does not end inside a UTF-8 character.
std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes);

// Stores `text` in a fixed field of `fieldSize` bytes: at most fieldSize - 1
// bytes, cut on a UTF-8 character boundary, always zero-terminated (the rest
// of the field is zero-filled).
void copyToFieldUtf8(char* field, std::size_t fieldSize, std::string_view text);
