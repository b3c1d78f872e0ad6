#pragma once
// The interface language, chosen once at start-up from [Env] Language and the desktop's language,
// and installed for the program's own texts and Qt's dialogs.
#include "settings/ui_language.h"

struct AppSettings;

UiLanguage chooseInterfaceLanguage(const AppSettings& settings, const EnvironmentReader& environment);
// Japanese shows the texts as written; English installs the English table. Either way Qt's dialogs
// follow.
void installInterfaceLanguage(UiLanguage language);

// The section of the help page written in the language (its anchor), or null for the page's top.
const char* helpSection(UiLanguage language);
