/*
 * Turns the language setting and the desktop's locale variables into one of two interface
 * languages. An explicit setting is final; Auto hands over to desktopLanguage, which reads the
 * variables through a caller-supplied reader, so it can run without the real process environment.
 */
#include "settings/ui_language.h"

#include <cctype>
#include <cstdlib>

namespace {
// The order is the priority: desktopLanguage stops at the first variable that yields an entry.
constexpr const char* kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// The casts matter because std::tolower is undefined for negative char values other than EOF.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "ja_JP.UTF-8@mod" names the language "ja"; "C.UTF-8" names "C".
std::string_view languagePart(std::string_view locale)
{
    const size_t end = locale.find_first_of("_.@");
    return end == std::string_view::npos ? locale : locale.substr(0, end);
}

// The first entry of a colon-separated list that is not empty.
std::string_view firstEntry(std::string_view list)
{
    while (!list.empty()) {
        const size_t colon = list.find(':');
        // Without a colon, substr takes the whole rest. For ":ja:en" the first pass finds an empty
        // entry and drops the colon, and the second returns "ja".
        const std::string_view entry = list.substr(0, colon);
        if (!entry.empty()) return entry;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return {};
}
}  // namespace

// The whole text must match, so "JA" gives Japanese but "ja_JP" gives Auto.
LanguageChoice parseLanguageChoice(std::string_view text)
{
    if (equalsIgnoringCase(text, "ja")) return LanguageChoice::Japanese;
    if (equalsIgnoringCase(text, "en")) return LanguageChoice::English;
    return LanguageChoice::Auto;
}

const char* languageChoiceText(LanguageChoice choice)
{
    switch (choice) {
        case LanguageChoice::Japanese:
            return "ja";
        case LanguageChoice::English:
            return "en";
        case LanguageChoice::Auto:
            break;
    }
    return "auto";
}

EnvironmentReader processEnvironment()
{
    return [](const char* name) -> const char* { return std::getenv(name); };
}

UiLanguage desktopLanguage(const EnvironmentReader& environment)
{
    for (const char* name : kLanguageVariables) {
        const char* value = environment(name);
        // A null value becomes "" because a string_view must not be built from a null pointer. A
        // value of just ":" also counts as unset.
        const std::string_view locale = firstEntry(value ? value : "");
        if (locale.empty()) continue;
        const std::string_view language = languagePart(locale);
        if (equalsIgnoringCase(language, "ja") || language == "C" || language == "POSIX")
            return UiLanguage::Japanese;
        // The first usable entry decides: LANGUAGE="en:ja" gives English even when LANG is
        // "ja_JP.UTF-8".
        return UiLanguage::English;
    }
    return UiLanguage::Japanese;
}

UiLanguage chooseLanguage(LanguageChoice choice, const EnvironmentReader& environment)
{
    switch (choice) {
        case LanguageChoice::Japanese:
            return UiLanguage::Japanese;
        case LanguageChoice::English:
            return UiLanguage::English;
        case LanguageChoice::Auto:
            break;
    }
    return desktopLanguage(environment);
}
