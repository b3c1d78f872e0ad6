#pragma once
// Counting the inked pixels of planes without putting packed rows back: only the tiles that may
// hold ink are read, where they lie.
#include <cstdint>
#include <vector>

class DensityPlane;

// Pixels with a density above 0.
uint64_t inkedPixelCount(const DensityPlane& plane);
// The same for many planes at once, on the machine's threads (one plane to a thread at a time).
std::vector<uint64_t> inkedPixelCounts(const std::vector<const DensityPlane*>& planes);
