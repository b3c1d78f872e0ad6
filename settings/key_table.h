#pragma once

#include <cstddef>
#include <cstdint>

class IniFile;
class IniWriter;

// Key assignments: 55 entries of (command byte << 8) | virtual key, in a
// fixed order. The command byte is category * 32 + index; key 0 means no key.
//
// Table positions and command bytes by category:
//   0-8   0x00-0x08  tools
//   9-12  0x20-0x23  edit
//   13-23 0x40-0x4A  view
//   24-34 0x60-0x6A  key plus drag
//   35-41 0x80-0x86  other (brush list, current layer, pen/eraser)
//   42-50 0xA0-0xA8  draw types
//   51-54 0xC0-0xC3  layer
struct KeyTable {
    static constexpr int kCount = 55;
    static constexpr int kDragCount = 11;
    static constexpr std::uint8_t kDragCommand = 0x60;

    std::uint16_t entries[kCount] = {};
    // Position of the first entry whose command byte is 0x60; the key-plus-
    // drag queries look at the kDragCount entries from there.
    int dragBlock = 24;

    static std::uint8_t commandOf(std::uint16_t entry) { return static_cast<std::uint8_t>(entry >> 8); }
    static std::uint8_t keyOf(std::uint16_t entry) { return static_cast<std::uint8_t>(entry & 0xFF); }

    // Position of the first entry with this command byte, or -1.
    int findCommand(std::uint8_t command) const;
    // Key assigned to a command byte (0 when none or unknown).
    std::uint8_t keyForCommand(std::uint8_t command) const;
};

// The built-in defaults: 110 bytes, the 55 entries as 16-bit little-endian
// values in table order.
extern const unsigned char kDefaultKeyTableData[KeyTable::kCount * 2];

// Fills the table from the built-in defaults.
void loadDefaultKeyTable(KeyTable& table);

// Builds the table: the defaults, overlaid with the [Key] section of the
// settings file (`cnt`, then "0".."cnt-1"). Each value replaces the first
// entry with the same command byte; values whose command byte matches no
// entry are ignored; when two values carry the same command byte the later
// one wins. Selects the [Key] section of `ini`.
void loadKeyTable(KeyTable& table, IniFile& ini);

// Writes "[Key]", cnt=55 and "0".."54" as unsigned decimal values.
void writeKeyTable(const KeyTable& table, IniWriter& out);
