#pragma once
// The vertical variants a font list offers: "@" and the name of every font with Japanese glyphs
// (platform/vertical_glyphs.h draws them).
#include <string>
#include <vector>

// names (UTF-8, as fontListNames gives them) with the "@" variant of each name whose installed
// font covers Japanese, sorted together without regard to case. A variant whose Shift-JIS name
// would not fit a stored face name is left out.
std::vector<std::string> withVerticalVariants(const std::vector<std::string>& names);
