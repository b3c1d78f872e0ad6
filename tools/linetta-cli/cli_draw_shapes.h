#pragma once
// The shape, curve, taper and ruler lines of a strokes file: the same engines as the canvas tools.
#include <string>
#include <vector>

#include "core/document.h"
#include "paint/ruler.h"
#include "paint/shape_draw.h"
#include "paint/shape_geometry.h"
#include "paint/symmetry.h"

struct ShapeLineState {
    Taper line;    // LineInLen / LineOutLen
    Taper bezier;  // BezInLen / BezOutLen
    int32_t rulerType = rulerOff;
    RulerGeometry ruler;
    Symmetry symmetry;  // copies of the following strokes, dot lines and shapes
};

// The line's first word is one of these commands.
bool isShapeLine(const std::string& command);

enum class ShapeLineResult { notShapeLine, done, bad };

// Runs the line split into words when its first word is one of the commands; bad with error set
// when the arguments are wrong. With execute false the line is only checked (the state still
// follows it) and nothing is drawn.
ShapeLineResult runShapeLine(const std::vector<std::string>& words, Document& doc, const ShapeBrush& brush,
                             ShapeLineState& state, std::string& error, bool execute = true);

// The help text of these lines.
extern const char kShapeLinesHelp[];
