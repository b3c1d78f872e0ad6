#pragma once
// Colour from hints: the whole picture cut into flat colours from a few hint strokes. Each hint layer
// carries the strokes of one colour (the layer's colour); every region of the line art takes the
// colour of the hints in it, and each hint layer's content is replaced by its flats, filled as the
// ink fill fills a region from a click in it: density 255 inside, climbing the rising side of the
// lines' soft edges, without a seam against the lines or between neighbouring flats. See
// paint/hint_flood.h for how regions and colours are found.
#include <cstdint>
#include <vector>

#include "core/density_plane.h"
#include "core/document.h"
#include "paint/hint_flood.h"

constexpr int kDefaultColorizeGap = 8;  // gaps in the lines up to this many pixels count as closed
constexpr int kMaxColorizeGap = 20;
constexpr uint8_t kClosedGapCost = 160;  // crossing a closed gap: cheaper than a dark line

struct ColorizeOptions {
    int gap = kDefaultColorizeGap;  // 0..kMaxColorizeGap
    bool borderIsNone = true;       // a region at the picture's edge without a hint stays empty
};

enum class ColorizeStatus { Done, Cancelled, OutOfMemory, BadInput };

// The flats of hints (all of lines' size; later hints lie above earlier ones where they overlap)
// over the line art lines, into flats (one plane per hint). Planes are read only, from this thread;
// the work runs on the machine pool.
ColorizeStatus colorizePlanes(const DensityPlane& lines, const std::vector<const DensityPlane*>& hints,
                              const ColorizeOptions& options, std::vector<DensityPlane>& flats,
                              const ColorizeProgress& progress = {});

// The layers' choice for colouring from hints (indices from the top).
struct ColorizeLayers {
    std::vector<int> lines;
    std::vector<int> hints;
};

// The default choice: hint layers are the visible layers that carry some ink but on fewer than 2 %
// of their pixels; line art the other visible layers that carry ink.
ColorizeLayers defaultColorizeLayers(const Document& doc);

// The flats of the document's hint layers (one per entry of layers.hints, in that order) over the
// union of its line layers. Reads the document only, so it may run on a worker thread while the
// document is left alone. BadInput when a list is empty, an index is out of range or a layer is in
// both lists.
ColorizeStatus prepareColorize(const Document& doc, const ColorizeLayers& layers, const ColorizeOptions& options,
                               std::vector<DensityPlane>& flats, const ColorizeProgress& progress = {});
// Replaces each hint layer's plane by its flat (from prepareColorize with the same layers), as one
// undo step.
void applyColorize(Document& doc, const ColorizeLayers& layers, std::vector<DensityPlane>& flats);

// Both: the document is coloured, or on failure or cancel left unchanged.
ColorizeStatus colorizeDocument(Document& doc, const ColorizeLayers& layers, const ColorizeOptions& options,
                                const ColorizeProgress& progress = {});
