#pragma once
// The two extended file dialogs: save with the options pane (template 116: JPEG quality, PNG
// compression, the no-preview box) and open with the picture preview pane (template 117). Both are
// resizable and centred in the work area; the panes read and write the settings they are given.

#include <string>

#include "platform/win_types.h"

struct AppSettings;

constexpr int kSaveOptionsPaneTemplate = 116;
constexpr int kPreviewPaneTemplate = 117;

// Stores PNGComp (field 1003 clamped 0..9), JPEGQua (field 1001 clamped 1..100) and SaveFlag (1 when
// box 1005 is checked, else 0) when the user confirms a name; a cancelled dialog stores nothing.
bool saveFileWithOptions(WindowHandle owner, AppSettings& settings, const std::string& filterTabs,
                         const char* defaultExtension, const std::string& initialFolder,
                         const std::string& proposedPath, std::string* path);
// Shows the selected file in the image box while ViewFlag bit 0x0200 is set; box 1002 toggles the bit.
bool openFileWithPreview(WindowHandle owner, AppSettings& settings, const std::string& filterTabs,
                         const char* defaultExtension, const std::string& initialFolder, std::string* path);
// Registers the two pane templates (done by the functions above on first use).
void registerFilePaneTemplates();
