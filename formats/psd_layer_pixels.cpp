/*
 * Turns one layer's compressed channels into a density plane plus a line colour, working row by
 * row on the part that overlaps the canvas. decodePsdLayer works out that overlap, starts a
 * decoder per channel in LayerRows and picks the conversion. With a transparency channel,
 * oneColourPass tries to keep the transparency as density; when it meets a second colour or finds
 * an opaque background, the decoders restart and picturePass derives density from lightness. Both
 * passes share the LayerRows buffers, so a row's contents last only until that slot is decoded
 * again.
 */
#include "formats/psd_layer_pixels.h"

#include <algorithm>
#include <new>
#include <vector>

#include "formats/psd_reader.h"

namespace {

constexpr size_t kCodingBytes = 2;  // the compression field in front of a channel's data
constexpr int kColours = 3;
constexpr int kOpaque = 255;

// The part of the layer on the canvas, in canvas coordinates.
struct Clip {
    int64_t x0, x1, y0, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Clip clipOf(const PsdCanvas& canvas, const PsdLayerInput& l)
{
    // Layer 50..60 on a canvas 40 wide gives x0 = 50 and x1 = 40, which empty() reports; layer
    // -10..50 gives 0..40.
    return Clip{std::max<int64_t>(l.left, 0), std::min<int64_t>(l.right, canvas.width),
                std::max<int64_t>(l.top, 0), std::min<int64_t>(l.bottom, canvas.height)};
}

bool anyNonZero(const uint8_t* p, size_t n)
{
    uint8_t any = 0;
    for (size_t i = 0; i < n; ++i) any |= p[i];
    return any != 0;
}

uint8_t lightness(int r, int g, int b)
{
    // The weights add up to 256, so a grey pixel keeps its exact value: white gives 256 * 255 >> 8
    // = 255.
    return uint8_t((77 * r + 150 * g + 29 * b) >> 8);
}

// The channels of one layer decoded together, a row at a time.
class LayerRows {
public:
    LayerRows(const PsdCanvas& canvas, const PsdLayerInput& layer, const Clip& clip)
        : canvas_(canvas), layer_(layer), clip_(clip)
    {
    }

    // Finds the channels and starts their decoders.
    int start()
    {
        for (int i = 0; i < layer_.channelCount; ++i) {
            const PsdChannelBytes& ch = layer_.channels[i];
            const int slot = slotOf(ch.id);
            // A channel too short for its compression field counts as missing, so a stub of
            // transparency makes hasAlpha() false. If an id occurs twice, the later channel wins.
            if (slot < 0 || ch.size < kCodingBytes) continue;
            if (psdChannelCoding(ch) < 0) return PsdFormatError;
            source_[slot] = &ch;
        }
        const size_t n = size_t(clip_.x1 - clip_.x0);
        try {
            for (auto& r : rows_) r.resize(n);
            out_.resize(n);
        } catch (const std::bad_alloc&) {
            return PsdFailed;
        }
        return restart();
    }

    // Starts every decoder again from the top.
    int restart()
    {
        for (int s = 0; s < kSlots; ++s) {
            const PsdChannelBytes* ch = source_[s];
            if (!ch) continue;
            const PsdCoding coding = PsdCoding(psdChannelCoding(*ch));
            // The decoder gets the layer's full size, not the clipped one, since the stored rows
            // span the whole layer. The subtraction is done in 64 bits because right - left can
            // exceed int32_t.
            if (!dec_[s].start(ch->data + kCodingBytes, ch->size - kCodingBytes, coding,
                               uint32_t(int64_t(layer_.right) - layer_.left),
                               uint32_t(int64_t(layer_.bottom) - layer_.top), canvas_.sampleBytes))
                return coding == PsdCoding::PackBits ? PsdFormatError : PsdFailed;
        }
        return PsdOk;
    }

    bool hasAlpha() const { return source_[kAlphaSlot] != nullptr; }
    // Zero until start() has sized the buffers.
    size_t width() const { return out_.size(); }

    // Decodes row y (canvas coordinates) of a slot; a missing channel gives zeros (transparency:
    // opaque). False when its data broke.
    bool decode(int slot, int64_t y)
    {
        uint8_t* dst = rows_[slot].data();
        if (!source_[slot]) {
            std::fill(rows_[slot].begin(), rows_[slot].end(), uint8_t(slot == kAlphaSlot ? kOpaque : 0));
            return true;
        }
        // Canvas to layer coordinates: with left = -10, canvas column 0 is layer column 10.
        return dec_[slot].row(uint32_t(y - layer_.top), uint32_t(clip_.x0 - layer_.left),
                              uint32_t(clip_.x1 - layer_.left), dst);
    }
    const uint8_t* rowOf(int slot) const { return rows_[slot].data(); }
    uint8_t* out() { return out_.data(); }
    // The slot of colour k: greyscale files have only the first.
    int colourSlot(int k) const { return canvas_.grey ? 0 : k; }
    int colourCount() const { return canvas_.grey ? 1 : kColours; }

    static constexpr int kAlphaSlot = kColours;

private:
    static constexpr int kSlots = kColours + 1;
    int slotOf(int16_t id) const
    {
        if (id == kPsdChannelAlpha) return kAlphaSlot;
        // In a greyscale file ids 1 and 2 are ignored, not refused.
        if (id == 0 || (!canvas_.grey && (id == 1 || id == 2))) return id;
        return -1;
    }

    const PsdCanvas& canvas_;
    const PsdLayerInput& layer_;
    const Clip& clip_;
    // These point into the caller's channel array, and the decoders run over its bytes, so both
    // must outlive this object.
    const PsdChannelBytes* source_[kSlots] = {};
    PsdChannelRows dec_[kSlots];
    std::vector<uint8_t> rows_[kSlots];
    std::vector<uint8_t> out_;
};

enum class Pass { Varied, OneColour, Broken };

bool allOpaque(const uint8_t* p, size_t n)
{
    uint8_t all = kOpaque;
    for (size_t i = 0; i < n; ++i) all &= p[i];
    return all == kOpaque;
}

// Transparency as density while every visible pixel has the colour of the first one; stops at the
// first that differs. A layer of one colour that is opaque over the whole canvas is paper (a
// background), not ink: it converts as a picture too.
Pass oneColourPass(const PsdCanvas& canvas, LayerRows& rows, const Clip& clip, DensityPlane& plane,
                   uint32_t& colour)
{
    const size_t n = rows.width();
    // -1 means no visible pixel has been seen yet.
    int ref[kColours] = {-1, -1, -1};
    bool paper = clip.x0 == 0 && clip.y0 == 0 && clip.x1 == canvas.width && clip.y1 == canvas.height;
    for (int64_t y = clip.y0; y < clip.y1; ++y) {
        if (!rows.decode(LayerRows::kAlphaSlot, y)) return Pass::Broken;
        const uint8_t* a = rows.rowOf(LayerRows::kAlphaSlot);
        // This must come before the skip of blank rows: a fully transparent row has to clear
        // paper, or a canvas with gaps would pass for a background.
        paper = paper && allOpaque(a, n);
        if (!anyNonZero(a, n)) continue;
        for (int k = 0; k < rows.colourCount(); ++k) {
            if (!rows.decode(k, y)) return Pass::Broken;
            const uint8_t* c = rows.rowOf(k);
            for (size_t x = 0; x < n; ++x) {
                if (!a[x]) continue;
                if (ref[k] < 0) ref[k] = c[x];
                if (c[x] != ref[k]) return Pass::Varied;
            }
        }
        plane.storeSpan(int32_t(y), int32_t(clip.x0), int32_t(n), a);
    }
    if (paper) return Pass::Varied;
    int rgb[kColours];
    // A layer without a visible pixel still has -1 here and becomes black. In greyscale all three
    // read slot 0, so grey 90 gives 0x5A5A5A.
    for (int k = 0; k < kColours; ++k) rgb[k] = std::max(ref[rows.colourSlot(k)], 0);
    colour = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
    return Pass::OneColour;
}

// The density from the lightness of every pixel, times its transparency.
bool picturePass(LayerRows& rows, const Clip& clip, DensityPlane& plane, bool& lostColour)
{
    const size_t n = rows.width();
    for (int64_t y = clip.y0; y < clip.y1; ++y) {
        if (!rows.decode(LayerRows::kAlphaSlot, y)) return false;
        const uint8_t* a = rows.rowOf(LayerRows::kAlphaSlot);
        if (rows.hasAlpha() && !anyNonZero(a, n)) continue;
        for (int k = 0; k < rows.colourCount(); ++k)
            if (!rows.decode(k, y)) return false;
        // For greyscale these are three pointers to one row, so lightness returns the grey level
        // itself and lostColour stays unset.
        const uint8_t* r = rows.rowOf(rows.colourSlot(0));
        const uint8_t* g = rows.rowOf(rows.colourSlot(1));
        const uint8_t* b = rows.rowOf(rows.colourSlot(2));
        uint8_t* d = rows.out();
        for (size_t x = 0; x < n; ++x) {
            // Pure red has lightness 77 * 255 >> 8 = 76, so ink is 179; at transparency 128 the
            // density is (179 * 128 + 127) / 255 = 90.
            const int ink = 255 - lightness(r[x], g[x], b[x]);
            d[x] = uint8_t((ink * a[x] + 127) / 255);
            if (a[x] && (r[x] != g[x] || g[x] != b[x])) lostColour = true;
        }
        plane.storeSpan(int32_t(y), int32_t(clip.x0), int32_t(n), d);
    }
    return true;
}

}  // namespace

int psdChannelCoding(const PsdChannelBytes& ch)
{
    if (ch.size < kCodingBytes) return -1;
    // The field is big-endian.
    const unsigned coding = unsigned(ch.data[0]) << 8 | ch.data[1];
    return coding <= unsigned(PsdCoding::ZipPredicted) ? int(coding) : -1;
}

uint64_t psdZipWaste(const PsdCanvas& canvas, const PsdLayerInput& layer)
{
    const Clip clip = clipOf(canvas, layer);
    if (clip.empty()) return 0;
    const uint64_t rowSize = uint64_t(int64_t(layer.right) - layer.left) * uint64_t(canvas.sampleBytes);
    // Rows below the canvas are not counted. Layer -10..90 by -20..80 on a 50 x 50 canvas with
    // one-byte samples: 70 rows of 100 = 7000 inflated, 2500 kept, 4500 wasted.
    const uint64_t inflated = uint64_t(clip.y1 - layer.top) * rowSize;
    const uint64_t kept =
        uint64_t(clip.y1 - clip.y0) * uint64_t(clip.x1 - clip.x0) * uint64_t(canvas.sampleBytes);
    return inflated - kept;
}

int decodePsdLayer(const PsdCanvas& canvas, const PsdLayerInput& layer, PsdLayerPixels& out)
{
    if (!out.density.create(canvas.width, canvas.height)) return PsdFailed;
    // Set before the early return, so a layer wholly off the canvas succeeds with a plane of
    // canvas size and black as its colour.
    out.colour = 0;
    out.convertedAsPicture = false;
    out.lostColour = false;
    const Clip clip = clipOf(canvas, layer);
    if (clip.empty()) return PsdOk;
    LayerRows rows(canvas, layer, clip);
    int code = rows.start();
    if (code != PsdOk) return code;
    if (rows.hasAlpha()) {
        const Pass pass = oneColourPass(canvas, rows, clip, out.density, out.colour);
        if (pass == Pass::Broken) return PsdFormatError;
        if (pass == Pass::OneColour) return PsdOk;
        // The first pass may already have stored transparency as density, so the picture pass gets
        // a new plane, and the decoders go back to the top because it begins again at the first
        // clipped row. The colour is still black, as oneColourPass sets it only on success.
        if (!out.density.create(canvas.width, canvas.height)) return PsdFailed;
        code = rows.restart();
        if (code != PsdOk) return code;
    }
    out.convertedAsPicture = true;
    return picturePass(rows, clip, out.density, out.lostColour) ? PsdOk : PsdFormatError;
}
