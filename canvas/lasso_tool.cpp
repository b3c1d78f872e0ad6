/*
 * Collects a dragged path twice, in image coordinates for the fill and in window pixels for the
 * inverted preview, and fills it on release. The two lists grow and shrink together until hidePath
 * empties the window list. A preview segment is removed by inverting it again between the same two
 * window points, so it must be hidden before its end point is dropped. finish only takes the
 * preview away and leaves the document untouched.
 */
#include "canvas/lasso_tool.h"

#include <cmath>
#include <vector>

#include "canvas/view_geometry.h"
#include "core/document.h"
#include "paint/lasso_fill.h"

namespace {

// A point is added once the cursor has moved this far (image pixels) from the last one.
constexpr double kMinStep = 1.0;

struct WindowPoint {
    int32_t x, y;
    bool operator==(const WindowPoint&) const = default;
};

WindowPoint windowOf(const InputSample& s)
{
    // Rounding down keeps the pixels left of the window's origin apart: -0.5 becomes -1, where a
    // plain cast would give 0.
    return {int32_t(std::floor(s.windowX)), int32_t(std::floor(s.windowY))};
}

class LassoTool : public CanvasTool {
public:
    LassoTool(Document& doc, LassoUse use, CanvasPreview* preview, int density, bool eraser)
        : doc_(doc), use_(use), preview_(preview), density_(density), eraser_(eraser)
    {
    }
    InteractionState state() const override { return InteractionState::lassoPath; }
    ToolResult begin(const InputSample& s) override
    {
        add(s);
        return {};
    }
    ToolResult move(const InputSample& s) override
    {
        const bool straight = (s.modifiers & modifierShift) != 0;
        // At least two points exist here, because the move that set rubberBand_ added one after
        // the press's. The old segment is inverted away before its end is replaced.
        if (straight && rubberBand_) {
            // The straight piece follows the cursor from the point before it.
            showSegment(points_.size() - 2);
            points_.pop_back();
            windowPoints_.pop_back();
            add(s);
            return {};
        }
        // Letting go of Shift leaves the last point in place, and the free path goes on from it.
        rubberBand_ = straight;
        const LassoPoint& last = points_.back();
        // The distance is taken from the last stored point, so slow moves add up: at 0.4 and 0.8
        // pixels nothing is added, at 1.2 a point is. The first move with Shift adds one
        // regardless, as the end that follows the cursor.
        if (straight || std::hypot(s.x - last.x, s.y - last.y) >= kMinStep) add(s);
        return {};
    }
    ToolResult release(const InputSample& s) override
    {
        add(s);
        hidePath();
        ToolResult r;
        const std::optional<Rect> changed = use_ == LassoUse::enclose
                                                ? encloseFill(doc_, points_, density_)
                                                : lassoFill(doc_, points_, eraser_, density_);
        if (changed) r.changed = r.finished = *changed;
        return r;
    }
    ToolResult finish() override
    {
        hidePath();
        return {};
    }

private:
    void add(const InputSample& s)
    {
        points_.push_back({s.x, s.y});
        windowPoints_.push_back(windowOf(s));
        if (points_.size() >= 2) showSegment(points_.size() - 2);
    }
    // Inverts the segment from point i to point i + 1 (twice restores it).
    void showSegment(size_t i)
    {
        if (!preview_ || i + 1 >= windowPoints_.size()) return;
        const WindowPoint& a = windowPoints_[i];
        const WindowPoint& b = windowPoints_[i + 1];
        preview_->xorLine(a.x, a.y, b.x, b.y);
    }
    void hidePath()
    {
        for (size_t i = 0; i + 1 < windowPoints_.size(); ++i) showSegment(i);
        // The emptied list makes a second call harmless, while points_ stays for the fill.
        windowPoints_.clear();
    }

    Document& doc_;
    LassoUse use_;
    CanvasPreview* preview_;
    int density_;
    bool eraser_;
    bool rubberBand_ = false;  // the last point follows the cursor (Shift held)
    std::vector<LassoPoint> points_;
    std::vector<WindowPoint> windowPoints_;
};

}  // namespace

std::unique_ptr<CanvasTool> startLassoTool(Document& doc, LassoUse use, const ToolStart& start, int density,
                                           bool eraser)
{
    auto tool = std::make_unique<LassoTool>(doc, use, start.preview, density, eraser);
    return tool;
}
