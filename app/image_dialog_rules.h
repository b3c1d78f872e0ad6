#pragma once
// The arithmetic behind the image dialogs: the recent-size list, the anchor of the image-size
// dialog and the linkage of the scale dialog's four fields.
#include <cstdint>

// Moves or inserts (w, h) at the front of the five recent sizes (width << 16 | height).
void pushRecentSize(int32_t (&recent)[5], int32_t width, int32_t height);

// Clamped numeric field: digits only, unreadable reads 0, then clamped.
int32_t clampField(const char* text, int32_t min, int32_t max);
// The field's number before clamping (0 when unreadable), saturated to the 32-bit range.
int64_t readUnsignedField(const char* text);

struct ScaleFields {
    int32_t w = 0, h = 0, pw = 100, ph = 100;
};

enum class ScaleField { width, height, widthPercent, heightPercent };

// Recomputes the other fields after one changed (its clamped value given), as the dialog does.
void scaleLinkage(ScaleFields& f, ScaleField changed, int32_t value, int32_t w0, int32_t h0, bool keepAspect);
