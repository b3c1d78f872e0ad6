/*
 * Writes the chosen layers as numbered picture files, one after another. For each layer the type
 * decides which plane goes out, if any; that plane is reduced, named by sequenceFileName and
 * passed to the writer of the format. When composing, a background layer yields no file but
 * replaces the background for the frames that follow it, so the layer order matters.
 */
#include "anim/sequence_output.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "anim/gif_output_frames.h"
#include "anim/gif_output.h"
#include "core/document.h"
#include "formats/bmp_writer.h"
#include "formats/png_export.h"

std::string sequenceFileName(const SequenceOutputSettings& s, int64_t number)
{
    char num[32];
    const int digits = std::clamp(s.digits, 0, 8);
    if (digits == 0)
        std::snprintf(num, sizeof num, "%" PRId64, number);
    else
        std::snprintf(num, sizeof num, "%0*" PRId64, digits, number);
    std::string name = s.dir;
    name += '/';
    name += s.prefix;
    name += num;
    name += s.format == SequenceBmp8 ? ".bmp" : ".png";
    return name;
}

namespace {

bool writeOne(const std::string& path, const DensityPlane& plane, uint32_t colour,
              const SequenceOutputSettings& s)
{
    switch (s.format) {
        case SequencePng8:
            return writeLayerIndexedPng(path, plane, colour, s.imageBkCol);
        case SequencePng32:
            return writeLayerRgbaPng(path, plane, colour);
        default:
            return writeLayerBmpFile(path, plane, colour, s.imageBkCol);
    }
}

}  // namespace

bool writeLayerSequence(const Document& doc, const SequenceOutputSettings& in,
                        const std::function<void()>& progressStep, SequenceOutputResult* result,
                        const std::atomic<bool>* stop)
{
    SequenceOutputResult local;
    // Counting goes to a local when the caller passes no result, which saves null tests below.
    SequenceOutputResult& res = result ? *result : local;
    res = SequenceOutputResult{};
    if (doc.width <= 0 || doc.height <= 0) return false;
    SequenceOutputSettings s = in;
    s.scale = std::clamp(s.scale, 1, 100);
    // For a value outside 0..2, sequenceFileName would choose ".png" and writeOne BMP; the clamp
    // keeps name and content together.
    s.format = std::clamp(s.format, 0, 2);
    s.type = std::clamp(s.type, 0, 3);
    const int w = gifOutputSize(doc.width, s.scale), h = gifOutputSize(doc.height, s.scale);
    FrameReducer reducer;
    if (!reducer.prepare(doc.width, doc.height, w, h)) return false;
    int64_t counter = s.firstNumber;
    for (const auto& layer : doc.layers) {
        // A stop still ends in true, so the caller has to tell it from its own flag or the counts.
        if (stop && stop->load()) break;
        const int role = layer->role();
        const DensityPlane* chosen = nullptr;
        switch (s.type) {
            case SequenceComposed:
                if (role == LayerRoleBackground)
                    reducer.background().copyFrom(layer->plane);
                else if (role == LayerRoleFrame)
                    chosen = &reducer.compose(layer->plane);
                else
                    chosen = &layer->plane;
                break;
            case SequenceFramesOnly:
                if (role == LayerRoleFrame) chosen = &layer->plane;
                break;
            case SequenceBackgroundsOnly:
                if (role == LayerRoleBackground) chosen = &layer->plane;
                break;
            default:
                chosen = &layer->plane;
                break;
        }
        if (chosen) {
            const DensityPlane* out = reducer.reduce(*chosen);
            // A composed picture shows the background's lines in the frame layer's colour too. A
            // reduction without memory counts as one failed file and does not end the output.
            if (out && writeOne(sequenceFileName(s, counter), *out, layer->colour, s))
                ++res.written;
            else
                ++res.failed;
            // The number moves on after a failure as well: starting at 1 with the second file
            // failing leaves 1 and 3. Layers that are not chosen use no number.
            ++counter;
        }
        if (progressStep) progressStep();
    }
    return true;
}
