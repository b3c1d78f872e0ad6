#pragma once
// The area tools on the current layer of a document: image move, area erase, trimming and the
// floating area selection (move or copy a rectangle). Each finished operation leaves one undo
// record; the returned rectangles (image pixels, clipped to the image) are what the caller redraws.
// Image move and the floating selection use the document's stroke plane as the layer as it was
// before the operation (the undo source) and, for the selection, the backup plane as the
// background the floating pixels hover over.
#include <cstdint>
#include <optional>

#include "core/rect.h"

class Document;

// Clears r (clipped) in the current layer after recording it. Nothing when r misses the image.
std::optional<Rect> eraseArea(Document& doc, const Rect& r);

// Crops the document to r (clipped) with a whole-document undo record. False, changing nothing,
// when r misses the image, covers all of it or memory is short. The caller re-centres the view.
bool trimDocument(Document& doc, const Rect& r);

// The whole current layer shifted by an image offset; one undo record at the end.
class ImageMove {
public:
    // Saves the current layer; false when the document has no current layer.
    bool begin(Document& doc);
    // The layer becomes the saved copy at offset (dx, dy); uncovered pixels are empty.
    void moveTo(Document& doc, int32_t dx, int32_t dy);
    // Records the whole layer; nothing is recorded when it never moved. True when it moved.
    bool finish(Document& doc);
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool moved_ = false;
    int32_t dx_ = 0, dy_ = 0;
};

enum class SelectionState : int32_t {
    none = 0,      // no selection
    chosen = 1,    // a rectangle is chosen but its contents have not moved yet
    floating = 2,  // its contents hover over the layer and follow the drags
};

// A rectangle chosen on the current layer whose contents can be dragged around. The pixels in the
// layer are always the result as it would be committed; committing only closes the undo step.
class AreaSelection {
public:
    SelectionState state() const { return state_; }
    bool exists() const { return state_ != SelectionState::none; }
    bool floating() const { return state_ == SelectionState::floating; }
    // The rectangle as first chosen and where it is now (same size).
    Rect chosen() const { return chosen_; }
    Rect current() const { return Rect{chosen_.x + dx_, chosen_.y + dy_, chosen_.w, chosen_.h}; }
    // Offset of the current position from the chosen one.
    int32_t offsetX() const { return dx_; }
    int32_t offsetY() const { return dy_; }
    bool contains(int32_t x, int32_t y) const { return exists() && rectContains(current(), x, y); }

    // Chooses r clipped to the image (replacing a selection that was only chosen). False, with no
    // selection, when it misses the image or is a single pixel. A floating selection must be
    // committed or cancelled first.
    bool choose(const Document& doc, const Rect& r);
    // First drag of a chosen selection: keep the layer as the source and build the background,
    // which keeps the source pixels when copying. blend unites the moved pixels with what lies
    // beneath; otherwise they replace it. Nothing unless the state is chosen.
    void lift(Document& doc, bool blend, bool copy);
    // Moves a floating selection to the offset (dx, dy) from where it was chosen. Returns the
    // rectangle to redraw (old and new position), empty when nothing changed.
    Rect moveTo(Document& doc, int32_t dx, int32_t dy);
    // Ends the selection. A floating one is recorded as one undo step; the returned rectangle (the
    // chosen and the current position) is what changed, empty when nothing was recorded.
    Rect commit(Document& doc);
    // Ends the selection and puts the layer back as it was before the first drag, unrecorded.
    // Returns the rectangle to redraw.
    Rect cancel(Document& doc);
    // Forgets the selection without touching the layer (the document was replaced).
    void reset() { *this = AreaSelection(); }

private:
    Rect touched(const Document& doc) const;

    SelectionState state_ = SelectionState::none;
    Rect chosen_;
    int32_t dx_ = 0, dy_ = 0;
    bool blend_ = true;
};
