#include "platform/ui_text.h"

namespace {
const TextLocaliser* gLocaliser = nullptr;
}  // namespace

void installTextLocaliser(const TextLocaliser* localiser)
{
    gLocaliser = localiser;
}

const TextLocaliser* installedTextLocaliser()
{
    return gLocaliser;
}

const char* localisedText(int scope, const char* text)
{
    if (!gLocaliser || !text || !*text) return text;
    if (const char* shown = gLocaliser->find(scope, text)) return shown;
    if (scope != kAnyTextScope)
        if (const char* shown = gLocaliser->find(kAnyTextScope, text)) return shown;
    return text;
}
