#pragma once
// The area and text lines of the draw command's input: the same operations as the canvas tools.
#include <string>
#include <vector>

class Document;

// The first words of the area and text lines.
bool isAreaCommand(const std::string& word);
// Runs one such line; textAfterDashes is what follows the line's "--" (null when it has none).
// False when the line is malformed; why then says what is wrong. With execute false the line is
// only checked.
bool runAreaLine(Document& doc, const std::vector<std::string>& words, const std::string* textAfterDashes,
                 std::string& why, bool execute = true);

// The line's words before a lone "--" and everything after it (one space after the "--" is
// dropped); hasDashes false when the line has none.
void splitAtDashes(const std::string& line, std::vector<std::string>& words, std::string& after,
                   bool& hasDashes);

// Help text of the lines.
extern const char kAreaLinesHelp[];
