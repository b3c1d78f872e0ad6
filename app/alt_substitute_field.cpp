#include "app/alt_substitute_field.h"

#include "app/settings_dialog_rules.h"
#include "app/strings.h"

std::vector<std::string> altSubstituteItems()
{
    // None, Super, Ctrl+Shift, then the suffix that names a letter key.
    std::vector<std::string> items = stringListItems(kStrAltSubstituteChoices);
    const std::string keySuffix = items.size() > 3 ? items[3] : std::string();
    items.resize(3);
    for (int32_t c = kAltSubstituteFirstLetter; c <= kAltSubstituteLastLetter; ++c)
        items.push_back(std::string(1, static_cast<char>(c)) + keySuffix);
    return items;
}
