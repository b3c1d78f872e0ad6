#pragma once
// What the program looks like to the desktop: its icon on every window and in the task bar, the
// desktop entry it belongs to, and the language of the dialogs that come from the window layer itself
// (file, colour and folder choosers, standard buttons).

#include <cstddef>
#include <cstdint>
#include <string>

// One rendering of the program's icon, as PNG file bytes.
struct IconImage {
    const uint8_t* png = nullptr;
    size_t size = 0;
};

// Every window, present and future, shows this icon; the sizes are offered to the desktop as they
// are. False when no image decodes.
bool setApplicationIcon(const IconImage* images, size_t count);

// The window layer's own texts in Japanese, the language of the program. Called once by
// platformInitialise; false when the translations are not installed (the texts stay English).
bool installUiTranslations();

// The window layer's dialogs in the interface language: Japanese sets the Japanese locale (dates and
// sizes as a Japanese desktop writes them) and installs the translations; English takes them away and
// keeps an English desktop locale or takes US English. False when the translations are missing.
bool applyUiLanguage(bool japanese);

// The window layer's text for an English source text in the given context, as the dialogs show it.
std::string uiText(const char* context, const char* sourceText);
