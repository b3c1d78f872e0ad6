/*
 * Picks the frame layers out of a document, narrows them to a range, and turns each into packed
 * rows of one, three or four bytes per pixel. AnimFrameRenderer::prepare must succeed before
 * render, since it sets the sizes, the colour table and the reduction planes that render reads.
 * render composes a frame over its background, reduces the result, and stores the densities either
 * as they are or through the table.
 */
#include "anim/anim_frames.h"

#include <algorithm>
#include <cstring>

#include "anim/gif_output.h"
#include "core/document.h"
#include "formats/gif_writer.h"

std::vector<AnimFrame> animFrameList(const Document& doc)
{
    std::vector<AnimFrame> frames;
    // Carried along the loop from the bottom up: the stack background, frame, frame, background,
    // frame gives the pairs {1, 0}, {2, 0} and {4, 3}.
    int background = -1;
    for (int i = 0; i < doc.layerCount(); ++i) {
        const int role = doc.layers[size_t(i)]->role();
        if (role == LayerRoleBackground)
            background = i;
        else if (role == LayerRoleFrame)
            frames.push_back({i, background});
    }
    return frames;
}

bool hasFrameLayer(const Document& doc)
{
    for (const auto& layer : doc.layers)
        if (layer->role() == LayerRoleFrame) return true;
    return false;
}

std::vector<AnimFrame> animFrameRange(const std::vector<AnimFrame>& frames, int first, int last)
{
    const int count = int(frames.size());
    if (count == 0) return {};
    // The empty list has returned already, as clamp needs 1 <= count. Clamping last to a..count
    // leaves one frame of a reversed range: 5 to 2 of 8 gives frame 5.
    const int a = std::clamp(first, 1, count);
    const int b = last <= 0 ? count : std::clamp(last, a, count);
    return std::vector<AnimFrame>(frames.begin() + (a - 1), frames.begin() + b);
}

AnimFrameSize animFrameSize(int canvasW, int canvasH, const AnimPixelFormat& format)
{
    AnimFrameSize s;
    s.contentW = gifOutputSize(canvasW, format.scale);
    s.contentH = gifOutputSize(canvasH, format.scale);
    // Rounds up to even: 401 becomes 402 and 400 stays.
    s.width = format.evenSize ? (s.contentW + 1) & ~1 : s.contentW;
    s.height = format.evenSize ? (s.contentH + 1) & ~1 : s.contentH;
    s.channels = format.indexed ? 1 : format.alpha ? 4 : 3;
    return s;
}

void animPalette(const AnimPixelFormat& format, AnimPalette& out)
{
    for (int d = 0; d < 256; ++d) {
        const uint32_t c = format.alpha ? format.ink : gifRampColour(d, 0, format.ink, format.paper);
        out[d][0] = uint8_t(c >> 16);
        out[d][1] = uint8_t(c >> 8);
        out[d][2] = uint8_t(c);
        out[d][3] = format.alpha ? uint8_t(d) : uint8_t(255);
    }
}

bool AnimFrameRenderer::prepare(const Document& doc, const AnimPixelFormat& format)
{
    doc_ = &doc;
    format_ = format;
    size_ = animFrameSize(doc.width, doc.height, format);
    animPalette(format, lut_);
    // Padding shows the background: the paper colour, or nothing.
    std::memcpy(pad_, lut_[0], sizeof pad_);
    return doc.width > 0 && doc.height > 0 &&
           reducer_.prepare(doc.width, doc.height, size_.contentW, size_.contentH);
}

bool AnimFrameRenderer::render(const AnimFrame& frame, uint8_t* out)
{
    // Set anew for each frame, so one renderer can take frames in any order.
    DensityPlane& background = reducer_.background();
    if (frame.background >= 0)
        background.copyFrom(doc_->layers[size_t(frame.background)]->plane);
    else
        background.clear();
    const DensityPlane* plane = reducer_.reduce(reducer_.compose(doc_->layers[size_t(frame.layer)]->plane));
    if (!plane) return false;
    const int ch = size_.channels;
    const size_t stride = size_.stride();
    for (int y = 0; y < size_.height; ++y) {
        uint8_t* dst = out + size_t(y) * stride;
        int x = 0;
        if (y < size_.contentH) {
            const uint8_t* src = plane->row(y);
            if (ch == 1) {
                std::memcpy(dst, src, size_t(size_.contentW));
                x = size_.contentW;
                dst += x;
            } else if (ch == 3)
                for (; x < size_.contentW; ++x, dst += 3) std::memcpy(dst, lut_[src[x]], 3);
            else
                for (; x < size_.contentW; ++x, dst += 4) std::memcpy(dst, lut_[src[x]], 4);
        }
        // x counts the columns already written, so this pads the rest of the row, or the whole row
        // below the content. In indexed frames the padding is index 0, the same table entry that
        // pad_ copies.
        if (ch == 1)
            std::memset(dst, 0, size_t(size_.width - x));
        else
            for (; x < size_.width; ++x, dst += ch) std::memcpy(dst, pad_, size_t(ch));
    }
    return true;
}
