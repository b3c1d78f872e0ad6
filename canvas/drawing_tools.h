#pragma once
// The application's tool provider: it knows the document, the brushes and the settings, and makes
// the tool for each operation the controller starts. A new tool is one more case in startTool.
#include "canvas/canvas_tool.h"
#include "paint/fill_options.h"
#include "paint/ruler.h"
#include "paint/symmetry.h"

class AreaTools;
class Document;
struct AppSettings;
struct BrushState;

class DrawingTools : public ToolProvider {
public:
    DrawingTools(Document& document, BrushState& brushes, AppSettings& settings)
        : document_(document), brushes_(brushes), settings_(settings)
    {
    }

    // The ruler chosen in the information window (RulerType) and the guides set on the canvas;
    // neither is saved.
    int32_t selectedRuler = rulerOff;
    RulerGeometry rulers;
    // The area and text tools; without them those tools are unavailable.
    AreaTools* areaTools = nullptr;

    // The line-art options as the settings hold them ([LineArt]); an unplaced axis lies at the
    // document's centre.
    Symmetry symmetry() const;
    FillOptions fillOptions() const;
    // Places the axes or the radial centre through the centre of image pixel (x, y).
    void placeSymmetryCentre(int32_t x, int32_t y);
    // The guides to draw for the current symmetry (none when off).
    std::vector<GuideLine> symmetryGuideLines() const;

    std::unique_ptr<CanvasTool> startTool(ToolOperation op, const ToolStart& start) override;
    bool toolAvailable(int32_t tool) override;
    int32_t rulerType() override { return selectedRuler; }
    InputSample constrainByRuler(const InputSample& s) override;
    void prepareRulerStroke(const InputSample& s) override;

private:
    RulerStroke rulerStroke_;
    Document& document_;
    BrushState& brushes_;
    AppSettings& settings_;
};
