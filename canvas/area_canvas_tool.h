#pragma once
// The area and text tools as the canvas controller runs them: one press-drag-release of image move,
// area selection or area drag, or the text placement that lasts until the text dialog closes.
#include <memory>

#include "canvas/canvas_tool.h"

class AreaTools;

// Null when op is not one of them or nothing starts (no current layer).
std::unique_ptr<CanvasTool> startAreaTool(AreaTools& tools, ToolOperation op, const ToolStart& start);
