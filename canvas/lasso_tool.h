#pragma once
// The lasso tools: a path dragged on the canvas (with Shift held, the path runs straight from the
// last point to the cursor), shown inverted while it is drawn, and on release either enclose and
// fill or lasso fill on the current layer. Esc while dragging drops the path.
#include <memory>

#include "canvas/canvas_tool.h"

class Document;

enum class LassoUse { enclose, fill };

// density: the brush's (1..255); eraser: the lasso fill erases.
std::unique_ptr<CanvasTool> startLassoTool(Document& doc, LassoUse use, const ToolStart& start, int density,
                                           bool eraser);
