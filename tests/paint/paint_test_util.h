#pragma once
// Helpers shared by the painting tests.
#include <cstring>
#include <string>
#include <vector>

#include "core/density_plane.h"
#include "core/document.h"
#include "paint/paint_observer.h"

struct RecordingObserver : PaintObserver {
    std::vector<Rect> changed;
    std::vector<Rect> finished;
    void layerAreaChanged(const Rect& area) override { changed.push_back(area); }
    void layerChangeFinished(const Rect& area) override { finished.push_back(area); }
};

inline bool planesEqual(const DensityPlane& a, const DensityPlane& b)
{
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.width)) != 0) return false;
    return true;
}

inline int countNonZero(const DensityPlane& p)
{
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += p.at(x, y) != 0;
    return n;
}

// Reads a binary PGM (P5, maxval 255) into plane; false when missing or malformed.
bool readPgm(const std::string& path, DensityPlane& plane);
// Writes plane as a binary PGM.
bool writePgm(const std::string& path, const DensityPlane& plane);
