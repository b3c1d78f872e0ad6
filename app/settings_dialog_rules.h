#pragma once
// The arithmetic and tables behind the settings and brush dialogs, free of windows: tenths fields,
// density percentages, the assignable keys and the rows of the key list.
#include <cstdint>
#include <string>
#include <vector>

struct KeyTable;

// A number typed in tenths ("2.35"): t = trunc(v * 10 + 0.05) at single precision, clamped to
// lo..hi. Used by the shift step (1..500) and the brush size (5..1000).
int32_t tenthsFromNumber(float v, int32_t lo, int32_t hi);
// "%d.%d" of a value in tenths.
std::string tenthsText(int32_t tenths);

// Density byte 0..128 shown as percent, and the byte stored for a percent (clamped to 0..100).
int32_t densityToPercent(uint32_t byte);
uint32_t percentToDensity(int32_t percent);

// Keys that can be given to a command or a brush: virtual keys 33..45, 47..143 and 146..225.
bool isAssignableKey(unsigned vk);
// Whether any entry of the key table holds the key.
bool keyTableUses(const KeyTable& table, uint8_t key);

// The items of a string-table list split at sep (the trailing separator ends the last item).
std::vector<std::string> stringListItems(int stringId, char sep = '/');

// The smoothing levels "0" to "25" of the smoothing lists.
std::vector<std::string> smoothingLevelItems();

// One row of the key settings list: a heading ("■ ﾂｰﾙ"), an empty separator row, or a command
// with the position of its key-table entry.
struct KeyListRow {
    std::string text;
    int entry = -1;  // -1 for heading and empty rows
};
// The list's rows group by group, each group a heading, its commands in table order and an empty
// row (none after the last group).
std::vector<KeyListRow> keyListRows(const KeyTable& table);
