#pragma once
// The parts of start-up and shutdown that touch files and the document but no window: settings,
// data files, brush slots, the start-up document, and their writing at exit.
#include <cstddef>
#include <string>

#include "settings/window_placement_record.h"

class Document;
class History;
class SizeList;
struct AppSettings;
struct BrushState;

// What the data files fill at start-up and are written from at exit.
struct ApplicationData {
    AppSettings& settings;
    WindowPlacementRecord& placement;
    Document& document;
    BrushState& brushes;
    SizeList& sizes;
};

// Loads config.ini, bstyle.dat, blist.dat and slist.dat from programDir, sets up the brush slots
// and creates the document at DefImgW x DefImgH with one layer. False when the document cannot be
// created (a size above 9000, or memory).
bool loadApplicationData(const std::string& programDir, const ApplicationData& data);

// Writes config.ini with the given geometry, discards the undo history, stores the working brush
// (unless the manual-save option is set or the tool is neither pen nor eraser) and writes the
// three data files. Failures are silent.
void saveApplicationData(const std::string& programDir, const ApplicationData& data, int currentTool);

std::string programFile(const std::string& programDir, const char* name);

// The undo step count and byte budget of the settings (UndoMB 0: the machine's default).
size_t undoBudgetBytes(const AppSettings& settings);
void applyUndoSettings(const AppSettings& settings, History& history);
