#include "platform/font_mapping.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <set>
#include <strings.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct WindowsFont {
    std::string_view windowsName;
    std::string_view installed;
};

// The Windows names of the program's defaults and documents, and the fonts that stand in for them.
constexpr WindowsFont kWindowsFonts[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},        {"Arial", "Liberation Sans"},
};

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetFree {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

const FcChar8* fc(const std::string& s)
{
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The first family name of fontconfig's best match for a pattern.
std::string bestMatch(FcPattern* pattern)
{
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern, &result));
    FcChar8* family = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch || !family)
        return {};
    return reinterpret_cast<const char*>(family);
}

// Whether some installed font has this family name (any of its names, without regard to case).
bool familyInstalled(const std::string& family)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern) return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, fc(family));
    std::unique_ptr<FcObjectSet, ObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!objects) return false;
    std::unique_ptr<FcFontSet, FontSetFree> set(FcFontList(nullptr, pattern.get(), objects.get()));
    return set && set->nfont > 0;
}

const WindowsFont* windowsFont(std::string_view name)
{
    for (const WindowsFont& w : kWindowsFonts)
        if (sameName(w.windowsName, name)) return &w;
    return nullptr;
}

}  // namespace

bool startFontconfig()
{
    static const bool ready = [] {
    // Fontconfig keeps a few bytes of its parsed configuration for the whole run; they are not
    // ours to free, so the leak checker is told to ignore them.
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        const bool ok = FcInit() == FcTrue;
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        return ok;
    }();
    return ready;
}

std::string installedFontFor(std::string_view name)
{
    if (!startFontconfig()) return {};
    if (const WindowsFont* w = windowsFont(name)) {
        const std::string stand(w->installed);
        if (familyInstalled(stand)) return stand;
    }
    const std::string family(name);
    if (!family.empty() && familyInstalled(family)) return family;
    Pattern pattern(FcPatternCreate());
    if (!pattern) return {};
    if (!family.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, fc(family));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    return bestMatch(pattern.get());
}

std::vector<std::string> fontListNames()
{
    std::vector<std::string> names;
    if (!startFontconfig()) return names;
    Pattern pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr));
    if (!pattern || !objects) return names;
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    std::unique_ptr<FcFontSet, FontSetFree> set(FcFontList(nullptr, pattern.get(), objects.get()));
    auto less = [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    };
    std::set<std::string, decltype(less)> unique(less);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        // The first name of a family is its primary one (often the Latin spelling).
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
            unique.insert(reinterpret_cast<const char*>(family));
    }
    for (const WindowsFont& w : kWindowsFonts)
        if (familyInstalled(std::string(w.installed))) unique.insert(std::string(w.windowsName));
    names.assign(unique.begin(), unique.end());
    return names;
}
