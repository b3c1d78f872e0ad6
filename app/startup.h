#pragma once
// The program's spine: start-up, the message loop and the exit sequence.
#include <string>

#include "platform/win_types.h"

struct StartupOptions {
    // The program's folder; empty: the folder of the executable.
    std::string programDir;
};

// The program entry: returns the process exit code (0 in every case).
int runApplication(const std::string& commandLine, const StartupOptions& options = {});
// Start-up step 4 (settings, data, document, windows, tablet, back buffer, command line, placement).
bool initialiseApplication(const std::string& commandLine, const StartupOptions& options = {});
// The main window's destroy handler: settings and data files written, history discarded, layers
// freed, quit posted. Runs once.
void shutDownOnDestroy();
// The window placement has finished (size handlers act from then on).
bool placementDone();
