#pragma once
// The shared work of the animation outputs: planes for composing a frame over its background and
// the Lanczos-3 reduction to the output size.
#include <cstdint>

#include "core/density_plane.h"

class FrameReducer {
public:
    // Canvas size, and output size (equal to the canvas when nothing is reduced). False when a
    // plane or the reduction cannot be prepared.
    bool prepare(int canvasW, int canvasH, int outW, int outH);
    DensityPlane& background() { return background_; }
    // The work plane becomes the background with the frame's densities united into it.
    const DensityPlane& compose(const DensityPlane& frame);
    // The plane at the output size: src itself when nothing is reduced, else the reduced copy.
    // Null when the reduction ran out of memory.
    const DensityPlane* reduce(const DensityPlane& src);

private:
    int outW_ = 0, outH_ = 0;
    bool reducing_ = false;
    DensityPlane background_, work_, out_;
};
