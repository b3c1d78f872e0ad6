#pragma once
// One run of the program, from a start to its exit: the settings, the application state and every
// window, made afresh by each start. The accessors (appState(), mainWindow(), the palettes, the text
// dialog, the information window) reach the current run's objects.
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/palette_shell.h"
#include "settings/app_settings.h"
#include "ui/control_window.h"
#include "ui/image_view_window.h"
#include "ui/info_window.h"
#include "ui/layer_window.h"
#include "ui/palette_context.h"
#include "ui/preview_window.h"
#include "ui/size_list_window.h"
#include "ui/text_dialog.h"

class ProgramRun {
public:
    ProgramRun();
    // Closes the windows still open, without the exit steps (nothing is written).
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    AppSettings settings;
    AppState state{settings};
    AppPaletteShell paletteShell;
    PaletteModel paletteModel{state.document, state.brushes, state.sizes, settings, state.input, state.view};
    MainWindow main;
    ControlWindow control{paletteModel, paletteShell};
    LayerWindow layers{paletteModel, paletteShell};
    SizeListWindow sizeList{paletteModel, paletteShell};
    PreviewWindow preview{paletteModel, paletteShell};
    ImageViewWindow imageView{settings, paletteShell};
    InfoWindow info;
    TextDialog text{settings, state.areaTools, state.input};
};

// The current run; the first is made on first use.
ProgramRun& programRun();
// Ends the current run (see ~ProgramRun) and makes a fresh one: each start of the program, and each
// test that builds the program's state, begins here.
void beginProgramRun();
