/*
 * Joins the text tables into one map, filled by the constructor and only read by find, with scope
 * and exact Japanese text as the key.
 */
#include "app/english_texts.h"

#include <string_view>

namespace {
std::string keyOf(int scope, std::string_view text)
{
    std::string key = std::to_string(scope);
    // Without a separator, scope 10 with "2a" and scope 102 with "a" would both give "102a".
    key += '\x1f';
    key += text;
    return key;
}
}  // namespace

std::vector<std::span<const EnglishText>> englishTextTables()
{
    return {englishMenuTexts(), englishDialogTexts(), englishStringTexts(), englishWindowTexts()};
}

EnglishLocaliser::EnglishLocaliser()
{
    for (std::span<const EnglishText> table : englishTextTables())
        for (const EnglishText& t : table) texts_.emplace(keyOf(t.scope, t.japanese), t.english);
}

const char* EnglishLocaliser::find(int scope, const char* text) const
{
    const auto it = texts_.find(keyOf(scope, text));
    // Null tells the caller that no English is known for this text in this scope.
    return it == texts_.end() ? nullptr : it->second;
}
