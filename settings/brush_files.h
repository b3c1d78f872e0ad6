#pragma once

#include <string>

#include "paint/brush_entry.h"
#include "paint/brush_shape.h"

// blist.dat: "LNTBL", version 0, count (0..32), then count 28-byte brush
// records. bstyle.dat: "LNTBS", version 0, count (0..16), count 16-byte tip
// names, a 32-bit little-endian length C and one zlib stream of C bytes that
// inflates to count * 10000 texels.

// Reads the brush list. Entries from the count onwards keep what they held.
// A missing, unrecognised or short file installs the built-in list instead
// (and gives false). Names without a terminator inside their 16 bytes are cut
// to 15 bytes without splitting a double-byte character.
bool loadBrushList(const std::string& path, BrushList& list);
// Writes the magic, version 0, count 32 and all 32 entries (903 bytes).
bool saveBrushList(const std::string& path, const BrushList& list);

// Reads the tip set; a successful read clears the modified mark. Any failure
// (missing file, wrong magic, version or count, a damaged or short texel
// stream) installs the built-in set instead, which sets the mark, and gives
// false.
bool loadTipSet(const std::string& path, TipSet& set);
// Writes the set only when its modified mark is set (all 16 tips, texels
// deflated at level 6) and clears the mark on success. True when written or
// when there was nothing to write.
bool saveTipSet(const std::string& path, TipSet& set);
