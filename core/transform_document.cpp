/*
 * Applies the plane transforms to a whole document together with undo and notification. Commands
 * that can change the size go through reshapeDocument(), which checks, makes room, builds all new
 * planes and rasters, records the old state, and only then swaps everything in. Flips and
 * inversion allocate no new planes here: they record first, then change the pixels in place. In
 * both paths the observer is notified last, when the document is consistent again.
 */
#include "core/transform_document.h"

#include "core/memory_room.h"

#include <new>

#include "core/document.h"
#include "core/transform.h"

namespace {

bool validSize(int32_t w, int32_t h)
{
    // reshapeDocument() relies on this check before it casts w and h to uint64_t, where a negative
    // size would become a huge one.
    return w >= 1 && h >= 1 && w <= Document::MaxSize && h <= Document::MaxSize;
}

bool layersMatchDocument(const Document& doc)
{
    // Each operation derives its result from the layer's own size, while the commit sets a single
    // size for the document. A layer of another size could therefore end up unlike the rasters
    // after a turn. A document without layers passes the loop and is refused by the last line.
    for (const auto& layer : doc.layers)
        if (layer->plane.isEmpty() || layer->plane.width != doc.width || layer->plane.height != doc.height)
            return false;
    return !doc.layers.empty();
}

// Builds the transformed plane of every layer, bottom first; stops at the first failure.
template <typename Op>
bool transformEveryLayer(const Document& doc, std::vector<DensityPlane>& planes, Op op)
{
    try {
        // planes[i] belongs to layer i, the pairing commitDocumentGeometry() depends on. Only the
        // vector itself can throw here; op reports its failure by returning false.
        planes.clear();
        planes.resize(doc.layers.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < doc.layers.size(); ++i)
        if (!op(doc.layers[i]->plane, planes[i])) return false;
    return true;
}

// Common path of the commands that give every layer a new size.
template <typename Op>
bool reshapeDocument(Document& doc, int32_t w, int32_t h, bool turn, bool clockwise, Op op)
{
    if (!validSize(w, h) || !layersMatchDocument(doc)) return false;
    // New planes for the ink, the record of the old ones, and the rasters of the new size.
    constexpr uint64_t kRasterBytesPerPixel = 4 + 1 + 1;
    // Per pixel, the composite takes 4 bytes and the stroke and backup planes 1 each, so a 2000 x
    // 1000 target asks for 12,000,000 bytes on top of twice the ink.
    if (!makeRoom(doc.history, 2 * inkBytes(doc) + uint64_t(w) * uint64_t(h) * kRasterBytesPerPixel))
        return false;
    std::vector<DensityPlane> planes;
    DocumentRasters rasters;
    if (!transformEveryLayer(doc, planes, op) || !prepareDocumentRasters(w, h, rasters))
        return false;  // everything built so far is freed here; the document is untouched
    // The record reads the layers as they still are; a record that cannot be made lets the change
    // proceed unrecorded.
    if (turn)
        doc.history.recordTurnAll(doc, clockwise);
    else
        doc.history.recordWholeDocument(doc);
    // planes and rasters now hold the old buffers, which are freed on return. The new composite is
    // still filled with 0 at this point.
    commitDocumentGeometry(doc, planes, rasters);
    doc.tidyIdleLayers();  // every layer was written anew
    doc.notify(RefreshGeometry);
    return true;
}

}  // namespace

bool prepareDocumentRasters(int32_t w, int32_t h, DocumentRasters& out)
{
    if (!validSize(w, h)) return false;
    DocumentRasters r;
    if (!r.composite.create(w, h) || !r.strokePlane.create(w, h) || !r.backupPlane.create(w, h)) return false;
    r.composite.fill(0);
    r.strokePlane.clear();
    r.backupPlane.clear();
    r.width = w;
    r.height = h;
    // out is assigned only when all three rasters exist, so a failure leaves it unchanged.
    out = std::move(r);
    return true;
}

void commitDocumentGeometry(Document& doc, std::vector<DensityPlane>& planes, DocumentRasters& rasters)
{
    // Exchanging buffers needs no new memory. The second bound only guards the index: with fewer
    // planes than layers, the upper layers would keep their old size under the new document size.
    // rasters.width and height are not swapped, so afterwards they still give the new size beside
    // the old buffers.
    for (size_t i = 0; i < doc.layers.size() && i < planes.size(); ++i) doc.layers[i]->plane.swap(planes[i]);
    doc.width = rasters.width;
    doc.height = rasters.height;
    doc.composite.swap(rasters.composite);
    doc.strokePlane.swap(rasters.strokePlane);
    doc.backupPlane.swap(rasters.backupPlane);
}

bool documentFlipLayer(Document& doc, bool vertical)
{
    // Without a current layer, or with an empty one, nothing is recorded and nobody is notified.
    if (!doc.current || doc.current->plane.isEmpty()) return false;
    doc.history.recordLayerFlip(doc, vertical);
    if (vertical)
        flipVertical(doc.current->plane);
    else
        flipHorizontal(doc.current->plane);
    doc.notify(RefreshStack);
    return true;
}

bool documentInvertLayer(Document& doc)
{
    if (!doc.current || doc.current->plane.isEmpty()) return false;
    doc.history.recordInvert(doc);
    doc.current->plane.invert();
    doc.notify(RefreshStack);
    return true;
}

bool documentFlipAll(Document& doc, bool vertical)
{
    // All layers are checked before the first is touched; the flips themselves report no failure,
    // so the command never stops halfway.
    if (!layersMatchDocument(doc)) return false;
    doc.history.recordFlipAll(doc, vertical);
    for (auto& layer : doc.layers) {
        if (vertical)
            flipVertical(layer->plane);
        else
            flipHorizontal(layer->plane);
    }
    doc.tidyIdleLayers();
    doc.notify(RefreshStack);
    return true;
}

bool documentTurnAll(Document& doc, bool clockwise)
{
    // The target size is the swapped one, 300 x 200 becoming 200 x 300, just as quarterTurned()
    // creates its planes. There is no shortcut for an equal size, because a square picture changes
    // as well.
    return reshapeDocument(
        doc, doc.height, doc.width, true, clockwise,
        [clockwise](const DensityPlane& s, DensityPlane& d) { return quarterTurned(s, clockwise, d); });
}

bool documentResizeCanvas(Document& doc, int32_t w, int32_t h, int anchorX, int anchorY)
{
    // An unchanged size returns before any record is made, though a size outside the limits still
    // yields false.
    if (w == doc.width && h == doc.height) return validSize(w, h);
    // The first false selects the whole-document record; clockwise is then not read.
    return reshapeDocument(doc, w, h, false, false, [=](const DensityPlane& s, DensityPlane& d) {
        return resizedCanvas(s, w, h, anchorX, anchorY, d);
    });
}

bool documentScale(Document& doc, int32_t w, int32_t h)
{
    if (w == doc.width && h == doc.height) return validSize(w, h);
    return reshapeDocument(doc, w, h, false, false,
                           [=](const DensityPlane& s, DensityPlane& d) { return scaled(s, w, h, d); });
}

bool documentCrop(Document& doc, const Rect& r)
{
    if (!rectInside(r, doc.width, doc.height)) return false;
    // A rectangle inside the image with the image's size can only start at (0, 0), so the origin
    // needs no test.
    if (r.w == doc.width && r.h == doc.height) return true;
    return reshapeDocument(doc, r.w, r.h, false, false,
                           [=](const DensityPlane& s, DensityPlane& d) { return cropped(s, r, d); });
}
