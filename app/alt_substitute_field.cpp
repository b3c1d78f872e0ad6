#include "app/alt_substitute_field.h"

std::vector<std::string> altSubstituteItems()
{
    std::vector<std::string> items = {"なし", "Superｷｰ", "Ctrl+Shift"};
    for (int32_t c = kAltSubstituteFirstLetter; c <= kAltSubstituteLastLetter; ++c)
        items.push_back(std::string(1, static_cast<char>(c)) + "ｷｰ");
    return items;
}
