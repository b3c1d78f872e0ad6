/*
 * Converts between stored settings and the text, percentages and list rows that the dialogs show.
 * Tenths and densities have a function for each direction, and keyListRows joins command names
 * from the string table to the entries of a key table. The functions keep no state between calls.
 */
#include "app/settings_dialog_rules.h"

#include <cmath>

#include "core/layer.h"
#include "platform/ui_text.h"
#include "settings/key_table.h"
#include "toolkit/dialog_helpers.h"

// For 2.35 with limits 5 and 1000, t is 23.55 and the result 23. NaN fails the first comparison
// and gives lo; positive infinity gives hi.
int32_t tenthsFromNumber(float v, int32_t lo, int32_t hi)
{
    const float t = v * 10.0f + 0.05f;
    // Compared as floats first, so that huge or non-finite numbers never reach the conversion.
    if (!(t >= static_cast<float>(lo))) return lo;
    if (t > static_cast<float>(hi)) return hi;
    const int32_t cut = static_cast<int32_t>(t);
    return cut < lo ? lo : cut;
}

std::string tenthsText(int32_t tenths)
{
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

int32_t densityToPercent(uint32_t byte)
{
    return opacityToPercent(static_cast<int>(byte));
}

uint32_t percentToDensity(int32_t percent)
{
    const int32_t p = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    return static_cast<uint32_t>(percentToOpacity(p));
}

// The gaps leave out Delete (46), Num Lock (144) and Scroll Lock (145); Tab, Enter, Escape and
// Space lie below 33.
bool isAssignableKey(unsigned vk)
{
    return (vk >= 33 && vk <= 45) || (vk >= 47 && vk <= 143) || (vk >= 146 && vk <= 225);
}

bool keyTableUses(const KeyTable& table, uint8_t key)
{
    // Key 0 stands for no key and is what a cleared entry holds, so it must not count as in use.
    if (key == 0) return false;
    for (uint16_t e : table.entries)
        if (KeyTable::keyOf(e) == key) return true;
    return false;
}

// Both "a/b/" and "a/b" give a and b, while "a//b" keeps an empty item between them. An empty text
// gives no items.
std::vector<std::string> stringListItems(int stringId, char sep)
{
    std::vector<std::string> items;
    const std::string text = loadString(stringId);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::vector<std::string> smoothingLevelItems()
{
    constexpr int kLevels = 26;
    std::vector<std::string> items;
    for (int i = 0; i < kLevels; ++i) items.push_back(std::to_string(i));
    return items;
}

namespace {
// The groups of the key list in their order on screen (which differs from the table's order).
struct KeyGroup {
    const char* heading;
    int namesString;
    uint8_t firstCommand;
};
constexpr KeyGroup kKeyGroups[] = {
    {"■ ﾂｰﾙ", 20049, 0x00},    {"■ 描画ﾀｲﾌﾟ", 20002, 0xA0}, {"■ 編集", 20050, 0x20},
    {"■ 表示", 20051, 0x40},   {"■ ﾚｲﾔ操作", 20054, 0xC0},  {"■ ｷｰ＋ﾄﾞﾗｯｸﾞ動作", 20052, 0x60},
    {"■ その他", 20053, 0x80},
};
}  // namespace

// A name's place in its list gives the command code: the third name of the group starting at 0x20
// is 0x22, so the names must stay in code order. A command held by two table entries gets two
// rows, and one held by none gets no row.
std::vector<KeyListRow> keyListRows(const KeyTable& table)
{
    std::vector<KeyListRow> rows;
    for (const KeyGroup& g : kKeyGroups) {
        if (!rows.empty()) rows.push_back(KeyListRow{});
        rows.push_back(KeyListRow{localisedText(g.heading), -1});
        const std::vector<std::string> names = stringListItems(g.namesString);
        for (size_t k = 0; k < names.size(); ++k) {
            const auto command = static_cast<uint8_t>(g.firstCommand + k);
            for (int i = 0; i < KeyTable::kCount; ++i)
                if (KeyTable::commandOf(table.entries[i]) == command) rows.push_back(KeyListRow{names[k], i});
        }
    }
    return rows;
}
