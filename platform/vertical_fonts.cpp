#include "platform/vertical_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <set>
#include <strings.h>

#include "core/text_codec.h"
#include "platform/font_mapping.h"
#include "platform/vertical_glyphs.h"

namespace {
constexpr size_t kMaxFaceNameBytes = 31;  // a stored face name holds 32 bytes with its end

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

template <auto Free>
struct Freer {
    template <class T>
    void operator()(T* p) const
    {
        Free(p);
    }
};

// Every family name of the installed fonts with Japanese glyphs.
std::set<std::string, CaseLess> japaneseFamilies()
{
    std::set<std::string, CaseLess> out;
    if (!startFontconfig()) return out;
    std::unique_ptr<FcPattern, Freer<FcPatternDestroy>> pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, Freer<FcObjectSetDestroy>> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !objects) return out;
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    std::unique_ptr<FcFontSet, Freer<FcFontSetDestroy>> set(
        FcFontList(nullptr, pattern.get(), objects.get()));
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            if (family) out.insert(reinterpret_cast<const char*>(family));
    }
    return out;
}
}  // namespace

std::vector<std::string> withVerticalVariants(const std::vector<std::string>& names)
{
    const std::set<std::string, CaseLess> japanese = japaneseFamilies();
    std::vector<std::string> out = names;
    for (const std::string& name : names) {
        if (!name.empty() && name[0] == kVerticalFontMark) continue;
        const std::string variant = kVerticalFontMark + name;
        std::string sjis;
        if (!utf8ToCp932(variant, sjis) || sjis.size() > kMaxFaceNameBytes) continue;
        if (japanese.count(installedFontFor(name))) out.push_back(variant);
    }
    std::stable_sort(out.begin(), out.end(), CaseLess{});
    return out;
}
