#pragma once

#include <cstdint>

// The union of two densities: entry [a][b] = a + b - (a * b + 127) / 255 (integer division).
// [a][0] = a, [255][b] = 255, symmetric. The table is computed at compile time, so it is valid
// before any code runs; build() exists for the start-up sequence and does nothing else.
class UnionTable {
public:
    static void build() {}
    static uint8_t at(uint8_t a, uint8_t b) { return table_.v[a][b]; }
    // Row a of the table: row(a)[b] = at(a, b).
    static const uint8_t* row(uint8_t a) { return table_.v[a]; }
    // The formula itself, for checking and for code that cannot use the table.
    static constexpr uint8_t compute(unsigned a, unsigned b)
    {
        return static_cast<uint8_t>(a + b - (a * b + 127) / 255);
    }

    struct Table {
        uint8_t v[256][256];
    };

private:
    static const Table table_;
};
