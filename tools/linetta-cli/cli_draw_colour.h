#pragma once
// The colouring lines of the draw command's input: colour from hints, enclose and fill, lasso fill.
#include <string>
#include <vector>

class Document;

// The first words of the colouring lines.
bool isColourCommand(const std::string& word);
// Runs one such line; density is the brush's, eraser whether the eraser is the brush (lasso only).
// False when the line is malformed or the colouring cannot run; why then says what is wrong.
bool runColourLine(Document& doc, const std::vector<std::string>& words, int density, bool eraser,
                   std::string& why);

// Help text of the lines.
extern const char kColourLinesHelp[];
