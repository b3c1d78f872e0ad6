#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/density_plane.h"
#include "core/history.h"
#include "core/image32.h"
#include "core/layer.h"
#include "core/rect.h"

class ClipboardSource;

// What a document operation changed, as the bits its viewers refresh by.
enum DocumentRefresh : unsigned {
    RefreshCanvas = 1u,         // full recomposite and redraw of the canvas
    RefreshLayerWindow = 2u,    // redraw of the whole layer window
    RefreshLayerRow = 4u,       // redraw of the layer window entry of one index
    RefreshSelection = 8u,      // the current layer changed through selectAndShow (the canvas refreshes
                                // only in animation edit mode, where the onion colours follow it)
    RefreshArea = 16u,          // the pixels of one layer changed inside an area
    RefreshGeometry = 32u,      // the size changed: every view is laid out anew around the picture
    RefreshPicture = 64u,       // another picture (opened or new): what belonged to the old one goes
    RefreshShowCurrent = 128u,  // the layer window scrolls the current layer into view
    // A stack operation: the canvas, and the layer window around the current layer.
    RefreshStack = RefreshCanvas | RefreshLayerWindow | RefreshShowCurrent,
};

struct DocumentChange {
    unsigned flags = 0;  // DocumentRefresh bits
    int index = -1;      // the layer of RefreshLayerRow and RefreshArea, else -1
    Rect area{};         // the image rectangle of RefreshArea
};

// The one channel through which the document tells its viewers (the windows, the composite) what
// changed: pixels, the layer stack, layer properties, the size or the whole picture. Optional.
class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    virtual void documentChanged(const DocumentChange& change) = 0;
};

// The one open picture: its size, the layer stack, the current layer and the working rasters.
// Layer indices count from the top (0 = top layer); `layers` itself runs bottom to top, which is the
// compositing order and the order in files.
class Document {
public:
    static constexpr int32_t MaxSize = 9000;
    static constexpr int MaxLayers = 200;

    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::unique_ptr<Layer>> layers;  // first = bottom, last = top
    int32_t nextLayerNumber = 0;
    int32_t currentIndex = 0;  // from the top
    Layer* current = nullptr;  // the layer at currentIndex
    Image32 composite;         // width x height, the display composite
    DensityPlane strokePlane;  // width x height, the stroke being drawn
    DensityPlane backupPlane;  // width x height, the current layer before the stroke or tool
    History history;
    DocumentObserver* observer = nullptr;

    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    int layerCount() const { return static_cast<int>(layers.size()); }
    // The layer at an index counted from the top; null when out of range.
    Layer* layerAt(int index) const;
    // The layer at a position counted from the bottom (0 = bottom); null when out of range.
    Layer* layerFromBottom(int position) const;
    // Index from the top of a layer of this document, or -1.
    int indexOf(const Layer* layer) const;

    // Refuses w or h outside 1..9000. Otherwise sets the size, re-creates the working rasters, removes
    // every layer, nextLayerNumber = 0, and with withLayer appends one new layer (numbered 0); selects
    // index 0 and empties the history. False when memory is short; the document then stays as it was.
    bool create(int32_t w, int32_t h, bool withLayer);
    // Exchanges the pictures of two documents: size, layers, numbering, current layer and working
    // rasters. Each keeps its observer and its undo limit; both histories are emptied, since their
    // records belong to the other picture now. Opening reads a file into a fresh document and takes
    // its picture only when the whole read succeeded.
    void swapPicture(Document& other) noexcept;
    // Sets the size and re-creates composite, strokePlane and backupPlane; the layers' planes are
    // resized by the caller. False (document unchanged) when the size is refused or memory is short.
    bool resize(int32_t w, int32_t h);
    // A new cleared layer "ﾚｲﾔ<nextLayerNumber>" on top; null at 200 layers or when memory is short.
    // Does not change the current layer.
    Layer* appendLayer(bool advanceNumber);
    // The stack operations below tell the observer of a change of the canvas and the layer window.
    // New layer (or duplicate of the current one) directly above the current layer, made current.
    bool newLayer(bool duplicate, bool recordUndo);
    // Deletes the current layer unless it is the only one. True when a layer was deleted.
    bool deleteLayer(bool recordUndo);
    // Unites the current layer, weakened by its opacity, into the layer below and deletes it.
    // False, changing nothing, also when the machine cannot give the memory (after the oldest undo
    // records were given up for it).
    bool mergeDownDelete(bool recordUndo = true);
    // The same, but the current layer is cleared and stays.
    bool mergeDownClear(bool recordUndo = true);
    bool moveUp(bool recordUndo);
    bool moveDown(bool recordUndo);
    bool moveTo(int index, bool recordUndo);
    // The idle hook: every layer but the current one goes where LayerMemoryPolicy puts it (packed,
    // or its dense parts on huge pages within the idle budget): after work that read or wrote many
    // layers. Not while another thread reads the layers.
    void tidyIdleLayers();
    void select(int index);
    void selectAndShow(int index);
    void selectNeighbour(bool down);
    void toggleVisible(int index);
    void setOpacity(int index, int value, bool refresh);
    void stepOpacity(bool down);
    // 0: hide every layer; 1: show every layer; 2: show only the current layer.
    void showLayers(int mode);
    // Records the whole current layer and clears it.
    void clearLayer();
    // Pastes the clipboard's picture as a new layer above the current one: the 32-bit bitmap's spare
    // byte as density (from32), or any bitmap's luminance. False when nothing was pasted.
    bool pasteAsLayer(bool from32, ClipboardSource& clipboard);
    // Undoes (or redoes) one step and tells the observer what it changed: an area of a layer, the
    // stack, or the size (the working rasters follow). False when there was nothing to do.
    bool undoStep(bool redo);

    // Tells the observer of a change made outside these operations (a transform, another picture
    // read in, the properties of a layer edited in a dialog). Nothing while QuietSteps holds.
    void notify(unsigned flags, int index = -1, const Rect& area = Rect{});

    // While one lives, the steps of a compound operation stay silent; the operation tells the
    // observer once when it is done.
    class QuietSteps {
    public:
        explicit QuietSteps(Document& d) : doc_(d) { ++doc_.quiet_; }
        ~QuietSteps() { --doc_.quiet_; }
        QuietSteps(const QuietSteps&) = delete;
        QuietSteps& operator=(const QuietSteps&) = delete;

    private:
        Document& doc_;
    };

private:
    int quiet_ = 0;  // the QuietSteps alive
    // Whether the machine can give what merging the current layer into below takes.
    bool roomToMerge(const Layer& below);
    // Moves the layer at bottom position `from` to bottom position `to`, keeping the others in order.
    void relocate(int from, int to);
};
