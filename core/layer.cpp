#include "core/layer.h"

#include <cstring>

#include "core/text_codec.h"

void Layer::setName(const char* sjis)
{
    copySjisField(name, sizeof name, sjis ? std::string_view(sjis) : std::string_view());
}

void Layer::setNameField(const char* field32)
{
    // A field from outside may lack its terminator; take at most 31 bytes on a character boundary.
    size_t n = 0;
    while (n < sizeof name && field32[n] != 0) ++n;
    copySjisField(name, sizeof name, std::string_view(field32, n));
}

void Layer::copySettingsFrom(const Layer& other)
{
    std::memcpy(name, other.name, sizeof name);
    name[sizeof name - 1] = 0;
    colour = other.colour;
    opacity = other.opacity;
    flags = other.flags;
}

int opacityToPercent(int opacity)
{
    return static_cast<int>(opacity * 0.78125 + 0.5);
}

int percentToOpacity(int percent)
{
    return static_cast<int>(percent * 1.28 + 0.5);
}
