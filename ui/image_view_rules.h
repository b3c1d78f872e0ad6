#pragma once
// The image view's rules without a window: its zoom steps and presets, the scroll limits, the title
// and the stepping through the pictures of a folder.
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kImageViewMinZoom = 25;
constexpr int32_t kImageViewMaxZoom = 400;
constexpr int kImageViewPresetCount = 6;

int32_t imageViewZoomStep(int32_t z, bool out);
int32_t imageViewPresetZoom(int index);  // index 0..5
// The scroll offset held so that the picture's edges can reach the window centre, never further.
int32_t clampImageViewScroll(int32_t scroll, int32_t size, int32_t z);
// "ｲﾒｰｼﾞﾋﾞｭｰ [z%]" and, with a path, " / " and its file name.
std::string imageViewTitle(int32_t z, const std::string& path);

// The names of the files of a folder that stepping visits (bmp, png, jpg, gif, in any case), in the
// case-insensitive order.
std::vector<std::string> steppableFiles(const std::string& folder);
// The path of the neighbouring picture of path's folder; empty when there is none (the first or last
// name, or the current file is not one the steps visit).
std::string neighbourPicture(const std::string& path, bool previous);
