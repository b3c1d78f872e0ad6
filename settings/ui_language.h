#pragma once
// The interface language: the [Env] Language setting and the desktop's language it may follow.
#include <functional>
#include <string>
#include <string_view>

enum class UiLanguage { Japanese, English };

// The setting as config.ini holds it: "auto" (follow the desktop), "ja" or "en".
enum class LanguageChoice { Auto, Japanese, English };
// Unknown or empty values read as Auto; letter case does not matter.
LanguageChoice parseLanguageChoice(std::string_view text);
const char* languageChoiceText(LanguageChoice choice);

// Reads one environment variable; null when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;
EnvironmentReader processEnvironment();

// The desktop's language from the first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG
// that is set and not empty: Japanese when it names Japanese, "C" or "POSIX", or nothing is set;
// English for any other language.
UiLanguage desktopLanguage(const EnvironmentReader& environment);

UiLanguage chooseLanguage(LanguageChoice choice, const EnvironmentReader& environment);
