#pragma once
// The [Text] settings in the form the text renderer takes them.
#include "paint/text_render.h"
#include "settings/app_settings.h"

// FontName (UTF-8) becomes the Shift-JIS face name, cut on a character boundary.
TextSettings textSettingsFrom(const AppSettings& settings);
