#include "settings/key_table.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "settings/ini_file.h"

// clang-format off
const unsigned char kDefaultKeyTableData[KeyTable::kCount * 2] = {
    // tools 0x00-0x08
    0x00, 0x00,  0x00, 0x01,  0x00, 0x02,  0x00, 0x03,  0x00, 0x04,
    0x00, 0x05,  0x00, 0x06,  0x00, 0x07,  0x00, 0x08,
    // edit 0x20-0x23
    0x00, 0x20,  0x00, 0x21,  0x00, 0x22,  0x00, 0x23,
    // view 0x40-0x4A; zoom in = Up (0x26), zoom out = Down (0x28)
    0x00, 0x40,  0x00, 0x41,  0x00, 0x42,  0x00, 0x43,  0x00, 0x44,
    0x00, 0x45,  0x26, 0x46,  0x28, 0x47,  0x00, 0x48,  0x00, 0x49,
    0x00, 0x4A,
    // key plus drag 0x60-0x6A: eraser = numpad 0, line = L, frame = B,
    // area erase = E, trimming = T, Bezier = Z, ellipse = C, fill (pen) = P
    0x60, 0x60,  0x4C, 0x61,  0x42, 0x62,  0x45, 0x63,  0x54, 0x64,
    0x5A, 0x65,  0x43, 0x66,  0x00, 0x67,  0x50, 0x68,  0x00, 0x69,
    0x00, 0x6A,
    // other 0x80-0x86
    0x00, 0x80,  0x00, 0x81,  0x00, 0x82,  0x00, 0x83,  0x00, 0x84,
    0x00, 0x85,  0x00, 0x86,
    // draw types 0xA0-0xA8
    0x00, 0xA0,  0x00, 0xA1,  0x00, 0xA2,  0x00, 0xA3,  0x00, 0xA4,
    0x00, 0xA5,  0x00, 0xA6,  0x00, 0xA7,  0x00, 0xA8,
    // layer 0xC0-0xC3
    0x00, 0xC0,  0x00, 0xC1,  0x00, 0xC2,  0x00, 0xC3,
};
// clang-format on

int KeyTable::findCommand(std::uint8_t command) const
{
    for (int i = 0; i < kCount; ++i) {
        if (commandOf(entries[i]) == command) return i;
    }
    return -1;
}

std::uint8_t KeyTable::keyForCommand(std::uint8_t command) const
{
    int i = findCommand(command);
    return i < 0 ? 0 : keyOf(entries[i]);
}

namespace {

void locateDragBlock(KeyTable& table)
{
    int pos = table.findCommand(KeyTable::kDragCommand);
    // A block that would run past the end is kept inside the table.
    if (pos < 0 || pos > KeyTable::kCount - KeyTable::kDragCount)
        pos = KeyTable::kCount - KeyTable::kDragCount;
    table.dragBlock = pos;
}

// Index of a key spelt exactly as "%d" writes a non-negative number.
bool parseIndexKey(std::string_view key, long long& index)
{
    if (key.empty() || key.size() > 10) return false;
    if (key.size() > 1 && key[0] == '0') return false;
    long long v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    index = v;
    return true;
}

}  // namespace

void loadDefaultKeyTable(KeyTable& table)
{
    for (int i = 0; i < KeyTable::kCount; ++i)
        table.entries[i] =
            static_cast<std::uint16_t>(kDefaultKeyTableData[2 * i] | (kDefaultKeyTableData[2 * i + 1] << 8));
    locateDragBlock(table);
}

void loadKeyTable(KeyTable& table, IniFile& ini)
{
    loadDefaultKeyTable(table);
    ini.selectSection("Key");
    std::int32_t n = ini.getNumber("cnt", 0);
    if (n > 0) {
        // Apply the values "0".."n-1" in index order. Only keys present in
        // the section can contribute, so walk those rather than n lookups
        // (n comes from the file and may be huge).
        struct Item {
            long long index;
            std::int32_t value;
        };
        std::vector<Item> items;
        try {
            for (const auto& [key, value] : ini.sectionEntries()) {
                long long index;
                if (parseIndexKey(key, index) && index < n)
                    items.push_back({index, IniFile::parseNumber(value)});
            }
        } catch (...) {
            items.clear();
        }
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.index < b.index; });
        for (const Item& item : items) {
            if (item.value == -1) continue;
            std::int32_t command = item.value >> 8;
            if (command < 0 || command > 0xFF) continue;
            int pos = table.findCommand(static_cast<std::uint8_t>(command));
            if (pos >= 0) table.entries[pos] = static_cast<std::uint16_t>(item.value & 0xFFFF);
        }
    }
    locateDragBlock(table);
}

void writeKeyTable(const KeyTable& table, IniWriter& out)
{
    out.section("Key");
    out.number("cnt", KeyTable::kCount);
    for (int i = 0; i < KeyTable::kCount; ++i) {
        char key[8];
        auto res = std::to_chars(key, key + sizeof key, i);
        out.number(std::string_view(key, static_cast<std::size_t>(res.ptr - key)), table.entries[i]);
    }
}
