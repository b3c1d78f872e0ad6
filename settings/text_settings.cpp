/*
 * Copies the text settings across field by field and re-encodes only the font name, whose read
 * strnlen bounds to the FontName array.
 */
#include "settings/text_settings.h"

#include <cstring>

#include "core/text_codec.h"

TextSettings textSettingsFrom(const AppSettings& s)
{
    TextSettings t;
    const std::string_view name(s.FontName, strnlen(s.FontName, sizeof s.FontName));
    copySjisField(t.faceName, sizeof t.faceName, utf8ToCp932(name));
    t.charSet = s.CharSet;
    t.size = s.FontSize;
    t.charSpace = s.CharSpace;
    t.lineSpace = s.LineSpace;
    t.flags = s.Flag;
    return t;
}
