/*
 * Picks the interface language from the setting and the environment, then installs it for the
 * program's texts and the toolkit's dialogs together.
 */
#include "app/interface_language.h"

#include "app/english_texts.h"
#include "platform/application_look.h"
#include "platform/ui_text.h"
#include "settings/app_settings.h"

UiLanguage chooseInterfaceLanguage(const AppSettings& settings, const EnvironmentReader& environment)
{
    return chooseLanguage(parseLanguageChoice(settings.Language), environment);
}

const char* helpSection(UiLanguage language)
{
    return language == UiLanguage::English ? "en" : nullptr;
}

void installInterfaceLanguage(UiLanguage language)
{
    // Built at the first call, even for Japanese, and never freed, so the installed pointer can't
    // dangle.
    static const auto* english = new EnglishLocaliser;  // installed for the whole run
    const bool japanese = language == UiLanguage::Japanese;
    installTextLocaliser(japanese ? nullptr : english);
    applyUiLanguage(japanese);
}
