#pragma once
// Integer HSV of the layer colour picker: H 0..359, S and V 0..255; colours 0x00RRGGBB.
#include <cstdint>

struct Hsv {
    int h = 0, s = 0, v = 0;
};

uint32_t hsvToRgb(int h, int s, int v);
// V = max, S = (max - min) * 255 / max (0 for black), H by the six-sector rule in whole degrees.
Hsv rgbToHsv(uint32_t rgb);
