#pragma once
// The area and text tools on the canvas: image move, area selection (move/copy, erase, trim), the
// floating selection and text placement. Turns pointer positions (window pixels) through the view
// into the engines of paint/area_ops.h and paint/text_placement.h and asks the canvas to redraw.
// The selection and the text outlive one press-drag-release, so this object lives as long as the
// document; the canvas controller reaches it through the tools of startAreaTool
// (canvas/area_canvas_tool.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "canvas/canvas_tool.h"
#include "canvas/view_geometry.h"
#include "paint/area_ops.h"
#include "paint/text_placement.h"

class Document;
class GlyphSource;
struct AppSettings;

// What the tools ask of the canvas and the windows around it.
class AreaToolHost {
public:
    virtual ~AreaToolHost() = default;
    // The inverted selection outline (inclusive image corners); null when none is shown. Drawing
    // the same outline twice removes it.
    virtual void xorImageRect(const ViewCorners& corners) = 0;
    // The outline every full redraw draws again; null when there is none.
    virtual void setPersistentOutline(const ViewCorners* corners) = 0;
    // Recomposite and redraw an image rectangle (inside the image) while a tool runs; a finished
    // change of the layer goes through the document's observer.
    virtual void redrawImageRect(const Rect& r) = 0;
    // Recomposite and redraw everything; quality or fast.
    virtual void redrawWhole(bool quality) = 0;
    virtual void repaintNow() = 0;
    virtual void waitCursor(bool on) = 0;
    // The cursor while a selection is dragged (moving) or can be dragged.
    virtual void dragCursor(bool moving) = 0;
    // Shows the text dialog with its text selected and the focus in it.
    virtual void showTextDialog() = 0;
};

// Area selection variants.
enum AreaSubMode : int32_t { areaMoveCopy = 0, areaErase = 1, areaTrim = 2 };

struct ToolKeys {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

class AreaTools {
public:
    AreaTools(Document& doc, const ViewGeometry& view, AreaToolHost& host, const AppSettings& settings,
              GlyphSource& glyphs);
    ~AreaTools();
    AreaTools(const AreaTools&) = delete;
    AreaTools& operator=(const AreaTools&) = delete;

    // Presses at a window point; each returns the interaction state that follows (idle when nothing
    // started).
    InteractionState pressImageMove(ViewPoint client);
    InteractionState pressAreaSelection(AreaSubMode mode, ViewPoint client);
    // The area move/copy tool: a press inside the selection drags it, elsewhere a new one begins.
    InteractionState pressAreaMove(ViewPoint client, ToolKeys keys);
    // The text tool: the first press shows the dialog, later ones move the text.
    InteractionState pressText(ViewPoint client);

    // Move and release steps of the interaction that a press started.
    void move(InteractionState state, ViewPoint client, ToolKeys keys);
    void release(InteractionState state);

    // A floating selection exists (its contents have been dragged): the layer commands and layer
    // selection of the other windows are refused while this holds.
    bool selectionFloating() const { return selection_.floating(); }
    bool selectionExists() const { return selection_.exists(); }
    // Drops a selection into place as one undo step. Called before undo, redo, whole-layer and
    // whole-document commands and when the tool changes.
    void commitSelection();
    // Esc: puts the layer back as it was before the first drag, without an undo step.
    void cancelSelection();
    // The document was replaced or resized from outside: forget the selection and the text.
    void documentReplaced();
    const AreaSelection& selection() const { return selection_; }

    // The text buffer (Shift-JIS, at most kTextCapacity - 1 bytes); the dialog writes it.
    static constexpr size_t kTextCapacity = 2048;
    void setText(std::string_view sjis);
    const std::string& text() const { return text_; }
    bool placingText() const { return textPlacement_.active(); }
    // Preview with the dialog's settings (newFont: face, size or style changed).
    void previewText(bool newFont);
    // The dialog closed: draw the text with one undo step, or only take the preview away.
    void finishText(bool draw);
    ViewPoint textPoint() const { return textPoint_; }

private:
    ViewCorners selectionCorners() const;
    void showOutline(const ViewCorners& c);
    void hideOutline();
    void releaseAreaSelection();
    GlyphFont* font(bool renew);

    Document& doc_;
    const ViewGeometry& view_;
    AreaToolHost& host_;
    const AppSettings& settings_;
    GlyphSource& glyphs_;

    AreaSubMode subMode_ = areaMoveCopy;
    ViewPoint anchor_;      // press point (image pixels)
    ViewCorners rubber_;    // the rectangle being chosen (inclusive image corners)
    ViewPoint lastWindow_;  // previous window position of a drag
    ViewPoint dragWindow_;  // accumulated window-pixel offset of a drag
    std::optional<ViewCorners> outline_;
    ImageMove imageMove_;
    AreaSelection selection_;
    TextPlacement textPlacement_;
    std::string text_;
    ViewPoint textPoint_;
    std::unique_ptr<GlyphFont> font_;
};

// The rectangle spanned by an anchor and a cursor (inclusive corners, normalised); square makes it
// square by growing the shorter side toward the cursor.
