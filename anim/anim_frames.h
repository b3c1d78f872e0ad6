#pragma once
// The frames of the animation outputs: the frame layers from the bottom up, each with the
// background layer it is drawn over, a range of them, and each frame as full-colour pixels in the
// line colour over the background colour (or over nothing, the density as alpha), optionally
// shrunk and padded.
#include <cstdint>
#include <vector>

#include "anim/gif_output_frames.h"

class Document;

struct AnimFrame {
    int layer = 0;        // index in Document::layers (0 = bottom)
    int background = -1;  // the background layer below it, or -1 (an empty background)
};

// Every frame layer with its background: a background layer replaces the one before it, layers
// not shown in animation are skipped.
std::vector<AnimFrame> animFrameList(const Document& doc);

// True when some layer's role is frame: the animation outputs refuse a document without one.
bool hasFrameLayer(const Document& doc);

// Frames first .. last (1 = the bottom frame; last 0 = the top frame), clamped to the list.
std::vector<AnimFrame> animFrameRange(const std::vector<AnimFrame>& frames, int first, int last);

// How a frame becomes pixels.
struct AnimPixelFormat {
    int scale = 100;            // 1..100 percent of the canvas
    uint32_t ink = 0x000000;    // line colour 0x00RRGGBB
    uint32_t paper = 0xffffff;  // background colour
    bool alpha = false;         // RGBA: the line colour with the density as alpha, else RGB over paper
    bool evenSize = false;      // pad (with the background colour) to even width and height
    bool indexed = false;       // one byte per pixel, the density: an index into animPalette
};

// The colour of each density: RGBA bytes, the ramp from the paper colour (0) to the line colour
// (255) with alpha 255, or with alpha the line colour and the density as alpha.
using AnimPalette = uint8_t[256][4];
void animPalette(const AnimPixelFormat& format, AnimPalette& out);

// Sizes from the canvas: the shrunk picture, and the padded size that the frames have.
struct AnimFrameSize {
    int contentW = 0, contentH = 0;
    int width = 0, height = 0;
    int channels = 3;  // 1 (indexed), 3 (RGB) or 4 (RGBA)
    size_t stride() const { return size_t(width) * size_t(channels); }
    size_t bytes() const { return stride() * size_t(height); }
};
AnimFrameSize animFrameSize(int canvasW, int canvasH, const AnimPixelFormat& format);

// Renders frames; one per thread (the layers are only read).
class AnimFrameRenderer {
public:
    // False when the planes or the reduction cannot be made.
    bool prepare(const Document& doc, const AnimPixelFormat& format);
    const AnimFrameSize& size() const { return size_; }
    // The frame into out (size().bytes() bytes, rows top-down). False when the reduction ran out
    // of memory.
    bool render(const AnimFrame& frame, uint8_t* out);

private:
    const Document* doc_ = nullptr;
    AnimPixelFormat format_;
    AnimFrameSize size_;
    FrameReducer reducer_;
    AnimPalette lut_ = {};
    uint8_t pad_[4] = {};
};
