#pragma once
// The application's tool provider: it knows the document, the brushes and the settings, and makes
// the tool for each operation the controller starts. A new tool is one more case in startTool.
#include "canvas/canvas_tool.h"
#include "paint/fill_options.h"
#include "paint/ruler.h"
#include "paint/symmetry.h"

// The half size of the perspective ruler's handle crosses, in window pixels.
constexpr double kPerspectiveHandleHalf = 8.0;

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

    // The ruler chosen in the information window or the line-art menu (RulerType) and the guides
    // set on the canvas; neither is saved, but the perspective ruler keeps its points in the settings.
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
    // The perspective ruler ([LineArt] Persp*, vanishing_point_guides.cpp): its points in image pixels,
    // unplaced ones where the document's size puts them, two or three of them.
    std::vector<RulerPoint> perspectivePoints() const;
    void placePerspectivePoint(int index, int32_t x, int32_t y);
    PerspectiveGuide perspectiveGuide() const;
    // The horizon and a cross on each point while the perspective ruler is chosen; handleHalf is
    // the crosses' half size in image pixels.
    std::vector<GuideLine> perspectiveGuideLines(double handleHalf) const;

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
