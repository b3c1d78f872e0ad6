#pragma once
// The window-side implementation of the open/save flow's questions, dialogs and messages.
#include <memory>

#include "app/document_commands.h"

struct AppSettings;

// The dialogs over the main window; the file dialogs' panes keep their options in the settings.
std::unique_ptr<DocumentUi> makeShellUi(AppSettings& settings);
