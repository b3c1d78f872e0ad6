#include "canvas/area_canvas_tool.h"

#include <cmath>

#include "canvas/area_tools.h"

namespace {

ViewPoint windowPointOf(const InputSample& s)
{
    return ViewPoint{int32_t(std::floor(s.windowX)), int32_t(std::floor(s.windowY))};
}

ToolKeys keysOf(const InputSample& s)
{
    return ToolKeys{(s.modifiers & modifierControl) != 0, (s.modifiers & modifierShift) != 0,
                    (s.modifiers & modifierAlt) != 0};
}

// One press-drag-release of the area tools, or the text placement that lasts until the text
// dialog closes. The press has already run when the controller asks for the state; the redraws,
// refreshes and undo records are the area tools' own.
class AreaCanvasTool : public CanvasTool {
public:
    AreaCanvasTool(AreaTools& tools, InteractionState state) : tools_(tools), state_(state) {}
    InteractionState state() const override { return state_; }
    ToolResult begin(const InputSample&) override { return {}; }
    ToolResult move(const InputSample& s) override
    {
        tools_.move(state_, windowPointOf(s), keysOf(s));
        return {};
    }
    ToolResult release(const InputSample&) override
    {
        ToolResult r;
        if (state_ == InteractionState::textPlacement)
            r.done = false;  // the dialog ends it
        else
            tools_.release(state_);
        return r;
    }
    // Further clicks while the text dialog is open move the text.
    ToolResult press(const InputSample& s) override
    {
        if (state_ == InteractionState::textPlacement) tools_.pressText(windowPointOf(s));
        return {};
    }

private:
    AreaTools& tools_;
    InteractionState state_;
};

}  // namespace

std::unique_ptr<CanvasTool> startAreaTool(AreaTools& tools, ToolOperation op, const ToolStart& start)
{
    const ViewPoint at = windowPointOf(start.sample);
    InteractionState state = InteractionState::idle;
    switch (op) {
        case ToolOperation::imageMove:
            state = tools.pressImageMove(at);
            break;
        case ToolOperation::areaMoveCopy:
            state = tools.pressAreaMove(
                at, ToolKeys{(start.sample.modifiers & modifierControl) != 0, false, start.altAtDown});
            break;
        case ToolOperation::areaErase:
            state = tools.pressAreaSelection(areaErase, at);
            break;
        case ToolOperation::trimming:
            state = tools.pressAreaSelection(areaTrim, at);
            break;
        case ToolOperation::textPlacement:
            state = tools.pressText(at);
            break;
        default:
            return nullptr;
    }
    if (state == InteractionState::idle) return nullptr;
    return std::make_unique<AreaCanvasTool>(tools, state);
}
