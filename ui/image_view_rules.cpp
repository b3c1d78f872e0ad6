/*
 * Computes the image view's zoom, scroll limits, title text and file stepping from the arguments
 * alone, so nothing is remembered between calls. Zooms are whole percentages, and scroll offsets
 * are screen pixels at that zoom. Stepping lists and sorts the folder again on every call, then
 * looks up the current picture by name, so files added or deleted in between are taken into
 * account.
 */
#include "ui/image_view_rules.h"

#include <algorithm>
#include <filesystem>

#include "platform/ui_text.h"
#include "settings/text_utils.h"

namespace {

constexpr int32_t kPresetZooms[kImageViewPresetCount] = {25, 50, 75, 100, 200, 400};
const char* const kSteppedExtensions[] = {"bmp", "png", "jpg", "gif"};

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCopy(const std::string& s)
{
    std::string r = s;
    std::transform(r.begin(), r.end(), r.begin(), lowerAscii);
    return r;
}

bool steppedExtension(const std::string& name)
{
    const std::string ext = lowerCopy(extensionOfPath(name));
    return std::any_of(std::begin(kSteppedExtensions), std::end(kSteppedExtensions),
                       [&](const char* e) { return ext == e; });
}

}  // namespace

int32_t imageViewZoomStep(int32_t z, bool out)
{
    // The two tests differ at exactly 100: a step out gives 75, a step in gives 200. At the ends
    // the limits hold, so 25 stays 25 and 400 stays 400.
    if (out) return std::max(kImageViewMinZoom, z - (z <= 100 ? 25 : 100));
    return std::min(kImageViewMaxZoom, z + (z < 100 ? 25 : 100));
}

int32_t imageViewPresetZoom(int index)
{
    return kPresetZooms[std::clamp(index, 0, kImageViewPresetCount - 1)];
}

int32_t clampImageViewScroll(int32_t scroll, int32_t size, int32_t z)
{
    // Offset 0 centres pixel size / 2, so an even size has one pixel fewer on the high side. At
    // 100 %, size 4 gives -2..1 and size 5 gives -2..2.
    const int32_t low = -(z * (size / 2)) / 100;
    const int32_t high = (z * (size - size / 2 - 1)) / 100;
    if (scroll < low) return low;
    if (scroll > high) return high;
    return scroll;
}

std::string imageViewTitle(int32_t z, const std::string& path)
{
    std::string t = localisedText("ｲﾒｰｼﾞﾋﾞｭｰ [") + std::to_string(z) + "%]";
    if (!path.empty()) t += " / " + fileNameOfPath(path);
    return t;
}

std::vector<std::string> steppableFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened sets ec, which skips the loop and gives an empty list.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        std::string name = it->path().filename().string();
        if (steppedExtension(name)) names.push_back(std::move(name));
    }
    // Case-insensitive, and for names equal but for case the byte order, so the order is total.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lowerCopy(a), lb = lowerCopy(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

std::string neighbourPicture(const std::string& path, bool previous)
{
    if (path.empty()) return std::string();
    const std::string folder = folderOfPath(path);
    const std::string current = lowerCopy(fileNameOfPath(path));
    const std::vector<std::string> names = steppableFiles(folder);
    const auto at = std::find_if(names.begin(), names.end(),
                                 [&](const std::string& n) { return lowerCopy(n) == current; });
    if (at == names.end()) return std::string();
    const size_t i = static_cast<size_t>(at - names.begin());
    // There is no wrapping round: the first name has no previous picture and the last no next one.
    if (previous ? i == 0 : i + 1 >= names.size()) return std::string();
    const std::string& taken = names[previous ? i - 1 : i + 1];
    return folder.empty() ? taken : folder + "/" + taken;
}
