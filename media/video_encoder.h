#pragma once
// The video encoder of the animation outputs, through FFmpeg's libraries: MP4 with H.264 (yuv420p,
// the index moved to the front) or WebM with VP9, at a constant frame rate of fps, in constant
// quality mode with a rate factor. The frames must be RGB of even width and height.
#include <memory>
#include <string>

#include "anim/anim_output.h"

class VideoEncoder final : public AnimEncoder {
public:
    // Writes the file at path (created anew; the caller removes it when the output fails).
    VideoEncoder(const std::string& path, const AnimOutputSettings& settings);
    ~VideoEncoder() override;
    AnimStatus begin(const AnimFrameSize& size, int frameCount, int slots) override;
    // Converts the frame to the codec's YUV 4:2:0 in its slot.
    bool prepare(int slot, const uint8_t* pixels) override;
    AnimStatus frames(const uint8_t* const* pixels, int firstSlot, int count) override;
    AnimStatus finish() override;

private:
    struct State;
    AnimStatus drain();
    std::string path_;
    AnimOutputSettings settings_;
    std::unique_ptr<State> state_;
};
