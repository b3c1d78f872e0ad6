#include "app/shell_rules.h"

#include <algorithm>

#include "app/command_ids.h"

std::string fileNamePart(const std::string& path)
{
    const size_t pos = path.find_last_of("\\/");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string windowTitle(const std::string& documentPath, bool fileNameOnly)
{
    std::string title = "Linetta - ";
    if (documentPath.empty())
        title += "新規作成";
    else if (fileNameOnly)
        title += fileNamePart(documentPath);
    else
        title += documentPath;
    return title;
}

HideAllResult hideAllToggles(uint16_t viewFlag, uint16_t viewBkFlag)
{
    static const uint16_t commands[6] = {cmdControlWindow,   cmdLayerWindow, cmdPreviewWindow,
                                         cmdImageViewWindow, cmdInfoWindow,  cmdSizeListWindow};
    HideAllResult r;
    r.viewBkFlag = viewBkFlag;
    if (viewFlag & 0x0400) {
        for (int i = 0; i < 6; ++i) {
            const uint16_t bit = static_cast<uint16_t>(1u << i);
            if ((viewFlag & bit) != (viewBkFlag & bit)) r.toggles.push_back(commands[i]);
        }
    } else {
        r.viewBkFlag = static_cast<uint16_t>(viewFlag & 0x7F);
        for (int i = 0; i < 6; ++i)
            if (viewFlag & (1u << i)) r.toggles.push_back(commands[i]);
    }
    return r;
}

void clampSizing(int edge, SizingRect& r, int32_t maxW, int32_t maxH, int32_t minW, int32_t minH)
{
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    const int32_t cw = std::clamp(w, minW, std::max(minW, maxW));
    const int32_t ch = std::clamp(h, minH, std::max(minH, maxH));
    if (cw != w) {
        if (edge == 1 || edge == 4 || edge == 7)
            r.left = r.right - cw;
        else
            r.right = r.left + cw;
    }
    if (ch != h) {
        if (edge == 3 || edge == 4 || edge == 5)
            r.top = r.bottom - ch;
        else
            r.bottom = r.top + ch;
    }
}
