#pragma once
// The English interface: beside every Japanese text of the program, keyed by the resource that shows
// it (a menu or dialog template number, a string number, or kAnyTextScope for texts that windows,
// menus and messages give in code), the English shown in its place. The Japanese stays where it is
// written; these tables only look it up. Lists of the string table keep their separators, file
// filters their patterns and formats their conversions.
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui_text.h"

struct EnglishText {
    int scope;
    const char* japanese;
    const char* english;
};

std::span<const EnglishText> englishMenuTexts();
std::span<const EnglishText> englishDialogTexts();
std::span<const EnglishText> englishStringTexts();
std::span<const EnglishText> englishWindowTexts();  // titles, pop-up menus, messages, tooltips
std::vector<std::span<const EnglishText>> englishTextTables();

class EnglishLocaliser final : public TextLocaliser {
public:
    EnglishLocaliser();
    const char* find(int scope, const char* text) const override;

private:
    std::unordered_map<std::string, const char*> texts_;
};
