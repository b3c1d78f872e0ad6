/*
 * Unites a frame with its background at canvas size and scales the result to the output size.
 * prepare must succeed first, and a plane returned by compose or reduce has to be used before the
 * next call overwrites it.
 */
#include "anim/gif_output_frames.h"

#include "core/lanczos.h"

bool FrameReducer::prepare(int canvasW, int canvasH, int outW, int outH)
{
    outW_ = outW;
    outH_ = outH;
    reducing_ = outW != canvasW || outH != canvasH;
    if (!background_.create(canvasW, canvasH) || !work_.create(canvasW, canvasH)) return false;
    background_.clear();
    if (reducing_) {
        // The axes are not used afterwards; building them lets prepare fail before output starts.
        LanczosAxis x, y;
        if (!out_.create(outW, outH) || !lanczosAxis(canvasW, outW, x) || !lanczosAxis(canvasH, outH, y))
            return false;
        out_.clear();
    }
    return true;
}

const DensityPlane& FrameReducer::compose(const DensityPlane& frame)
{
    work_.copyFrom(background_);
    work_.unionRectAligned(frame, 0, 0, work_.width, work_.height);
    return work_;
}

const DensityPlane* FrameReducer::reduce(const DensityPlane& src)
{
    if (!reducing_) return &src;
    if (!lanczosScale(src.data, src.width, src.height, src.stride, out_.data, outW_, outH_, out_.stride))
        return nullptr;
    return &out_;
}
