#pragma once
// The application's tool provider: it knows the document, the brushes and the settings, and makes
// the tool for each operation the controller starts. A new tool is one more case in startTool.
#include "canvas/canvas_tool.h"

class Document;
struct AppSettings;
struct BrushState;

class DrawingTools : public ToolProvider {
public:
    DrawingTools(Document& document, BrushState& brushes, const AppSettings& settings)
        : document_(document), brushes_(brushes), settings_(settings)
    {
    }

    std::unique_ptr<CanvasTool> startTool(ToolOperation op, const ToolStart& start) override;
    bool toolAvailable(int32_t tool) override;

private:
    Document& document_;
    BrushState& brushes_;
    const AppSettings& settings_;
};
