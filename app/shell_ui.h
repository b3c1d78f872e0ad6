#pragma once
// The window-side implementation of the open/save flow's questions, dialogs and messages.
#include "app/document_commands.h"

DocumentUi& shellUi();
