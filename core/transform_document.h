#pragma once
// The image menu's transforms applied to the document, each with its undo record.
//
// Commands that change the size transform every layer into new planes first and commit only when
// every layer (and the document's working rasters) succeeded; a command that fails changes nothing
// and leaves no undo record. They fail also when the machine cannot give the memory they need (after
// the oldest undo records were given up for it). A floating area selection must be dropped into place
// by the caller before any of these runs. On success the document tells its observer: of a change of
// the canvas and the layer window, or of the new size.
#include <cstdint>
#include <vector>

#include "core/density_plane.h"
#include "core/image32.h"
#include "core/rect.h"

class Document;

// Flip the current layer (undo kind 13 or 14).
bool documentFlipLayer(Document& doc, bool vertical);
// Invert the current layer (undo kind 15).
bool documentInvertLayer(Document& doc);
// Flip every layer (undo kind 2 or 3).
bool documentFlipAll(Document& doc, bool vertical);
// Quarter-turn every layer; the size swaps (undo kind 4 after a right turn, 5 after a left turn).
bool documentTurnAll(Document& doc, bool clockwise);
// New canvas size with the nine anchors (undo kind 1). True without a record when unchanged.
bool documentResizeCanvas(Document& doc, int32_t w, int32_t h, int anchorX, int anchorY);
// Lanczos-3 scale of every layer (undo kind 1). True without a record when unchanged.
bool documentScale(Document& doc, int32_t w, int32_t h);
// Crop every layer to r, which must lie inside the image (undo kind 1).
bool documentCrop(Document& doc, const Rect& r);

// The working rasters of a document of a new size, made before anything is changed.
struct DocumentRasters {
    int32_t width = 0;
    int32_t height = 0;
    Image32 composite;
    DensityPlane strokePlane;
    DensityPlane backupPlane;
};

// Allocates the rasters for w x h (1..9000 each); false when refused or memory is short.
bool prepareDocumentRasters(int32_t w, int32_t h, DocumentRasters& out);

// Installs planes (bottom layer first, one per layer, all of the rasters' size) and the rasters into
// the document; cannot fail. The composite is left to be recomposited by the caller.
void commitDocumentGeometry(Document& doc, std::vector<DensityPlane>& planes, DocumentRasters& rasters);
