/*
 * Does the number work of the image dialogs on plain values, without touching a window. Sizes are
 * packed two to an int32_t for the recent list, field text is read digit by digit and clamped, and
 * the scale fields are recomputed in whole numbers that drop fractions.
 */
#include "app/image_dialog_rules.h"

#include <algorithm>

void pushRecentSize(int32_t (&recent)[5], int32_t width, int32_t height)
{
    const int32_t v =
        static_cast<int32_t>((static_cast<uint32_t>(width) << 16) | (static_cast<uint32_t>(height) & 0xFFFF));
    int found = -1;
    for (int i = 0; i < 5; ++i)
        if (recent[i] == v) {
            found = i;
            break;
        }
    if (found == 0) return;
    // A size already listed gives up its old place, a new one pushes out the last: C into A B C D
    // E gives C A B D E.
    const int last = found > 0 ? found : 4;
    for (int i = last; i > 0; --i) recent[i] = recent[i - 1];
    recent[0] = v;
}

int64_t readUnsignedField(const char* text)
{
    if (!text) return 0;
    int64_t v = 0;
    const char* p = text;
    while (*p == ' ') ++p;
    bool any = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        any = true;
        v = v * 10 + (*p - '0');
        // Capped after each digit, so a long run of digits cannot overflow the sum.
        if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
    }
    return any ? v : 0;
}

int32_t clampField(const char* text, int32_t min, int32_t max)
{
    const int64_t v = readUnsignedField(text);
    return static_cast<int32_t>(std::clamp<int64_t>(v, min, max));
}

void scaleLinkage(ScaleFields& f, ScaleField changed, int32_t value, int32_t w0, int32_t h0, bool keepAspect)
{
    // The current size is never 0 (documents are at least 1 pixel); guard the divisions anyway.
    const int64_t W0 = std::max(1, w0);
    const int64_t H0 = std::max(1, h0);
    switch (changed) {
        case ScaleField::width:
            f.w = value;
            f.pw = static_cast<int32_t>(f.w * 100LL / W0);
            if (keepAspect) {
                // Taken from the width, not from the rounded percentage: 800x600 set to width 333
                // gives 41 percent and height 249, where 41 percent would give 246.
                f.h = static_cast<int32_t>(H0 * f.w / W0);
                f.ph = f.pw;
            }
            break;
        case ScaleField::height:
            f.h = value;
            f.ph = static_cast<int32_t>(f.h * 100LL / H0);
            if (keepAspect) {
                f.w = static_cast<int32_t>(f.h * W0 / H0);
                f.pw = f.ph;
            }
            break;
        case ScaleField::widthPercent:
            f.pw = value;
            f.w = static_cast<int32_t>(f.pw * W0 / 100);
            if (keepAspect) {
                f.ph = f.pw;
                f.h = static_cast<int32_t>(f.pw * H0 / 100);
            }
            break;
        case ScaleField::heightPercent:
            f.ph = value;
            f.h = static_cast<int32_t>(H0 * f.ph / 100);
            if (keepAspect) {
                f.pw = f.ph;
                f.w = static_cast<int32_t>(f.ph * W0 / 100);
            }
            break;
    }
}
