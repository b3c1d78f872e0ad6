/*
 * Reads and writes test planes as binary PGM, one row at a time.
 */
#include "paint_test_util.h"

#include <cstdio>

bool readPgm(const std::string& path, DensityPlane& plane)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    int w = 0, h = 0, maxv = 0;
    // The single fgetc takes the one whitespace byte that ends the header; the pixels start right
    // after it. The size is checked before the plane is created.
    bool ok = std::fscanf(f, "P5 %d %d %d", &w, &h, &maxv) == 3 && maxv == 255 && w > 0 && h > 0 &&
              w <= 4096 && h <= 4096 && std::fgetc(f) != EOF && plane.create(w, h);
    if (ok) {
        std::memset(plane.data, 0, plane.byteSize());
        for (int y = 0; y < h && ok; ++y) ok = std::fread(plane.row(y), 1, size_t(w), f) == size_t(w);
    }
    std::fclose(f);
    return ok;
}

bool writePgm(const std::string& path, const DensityPlane& plane)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", plane.width, plane.height);
    bool ok = true;
    for (int y = 0; y < plane.height; ++y)
        ok = ok && std::fwrite(plane.row(y), 1, size_t(plane.width), f) == size_t(plane.width);
    return std::fclose(f) == 0 && ok;
}
