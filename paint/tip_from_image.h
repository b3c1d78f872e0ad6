#pragma once
// A brush tip made from a loaded picture (the shape dialog's "画像から読み込み").
#include "core/image32.h"
#include "paint/brush_shape.h"

enum class TipImageResult {
    Done,
    WrongSize,  // show kTipImageSizeMessage
    OutOfMemory,
};

// Shown by the dialog when the picture cannot be loaded, and when it is not 100 x 100.
inline constexpr const char* kTipImageLoadMessage = "画像の読み込みに失敗";
inline constexpr const char* kTipImageSizeMessage = "画像ｻｲｽﾞは100x100にしてください";

// Converts a 100 x 100 picture into tip index of the set: its alpha byte as density when
// hasAlpha, else 255 - luminance. Any other size (or index) changes nothing.
TipImageResult tipFromImage(TipSet& set, int index, const Image32& image, bool hasAlpha);
