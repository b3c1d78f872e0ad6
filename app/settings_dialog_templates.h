#pragma once
// Registers the templates of the settings dialogs (environment 120 with its pages 133, 134, 135 and
// 137, keys 122, line and Bezier 130) and the brush dialogs (brush list 113, brush shapes 112).
// Idempotent.
void registerSettingsDialogTemplates();
