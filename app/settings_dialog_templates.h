#pragma once
// Registers the templates of the settings dialogs (environment 120 with its pages 133, 134, 135 and
// 137, keys 122, line and Bezier 130) and the brush dialogs (brush list 113, brush shapes 112).
// Idempotent.
#include "platform/win_types.h"

void registerSettingsDialogTemplates();

class DialogObject;
// Runs one of these dialogs modally (registering the templates first); true when confirmed.
bool runSettingsDialog(DialogObject& dialog, int templateNumber, WindowHandle owner);
