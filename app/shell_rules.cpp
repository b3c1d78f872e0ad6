/*
 * Computes titles, palette toggles and sizing limits as plain values, leaving their use to the
 * caller. hideAllToggles returns the commands to run together with the new backup flags, while
 * clampSizing corrects the caller's rectangle in place. windowTitle relies on fileNamePart for its
 * short form.
 */
#include "app/shell_rules.h"

#include <algorithm>

#include "app/command_ids.h"
#include "platform/ui_text.h"
#include "settings/app_settings.h"

// A path that ends in a separator gives an empty string; one without a separator comes back whole.
std::string fileNamePart(const std::string& path)
{
    const size_t pos = path.find_last_of("\\/");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string windowTitle(const std::string& documentPath, bool fileNameOnly)
{
    std::string title = "Linetta - ";
    if (documentPath.empty())
        title += localisedText("新規作成");
    else if (fileNameOnly)
        title += fileNamePart(documentPath);
    else
        title += documentPath;
    return title;
}

namespace {
// The palette windows' bits of the view flags and the commands that show or hide them.
struct PaletteToggle {
    uint16_t bit;
    uint16_t command;
};
constexpr PaletteToggle kPaletteToggles[] = {
    {kViewControlWindow, cmdControlWindow}, {kViewLayerWindow, cmdLayerWindow},
    {kViewPreviewWindow, cmdPreviewWindow}, {kViewImageViewWindow, cmdImageViewWindow},
    {kViewInfoWindow, cmdInfoWindow},       {kViewSizeListWindow, cmdSizeListWindow},
};
// The low bits of the view flags that ViewBkFlag remembers while the windows are hidden.
constexpr uint16_t kViewBkFlagMask = 0x7F;
}  // namespace

HideAllResult hideAllToggles(uint16_t viewFlag, uint16_t viewBkFlag)
{
    HideAllResult r;
    r.viewBkFlag = viewBkFlag;
    // Restoring toggles the palettes whose present bit differs from the remembered one. If the
    // layer bit is remembered but now clear, its command runs; a palette that already matches is
    // left alone.
    if (viewFlag & kViewWindowsHidden) {
        for (const PaletteToggle& t : kPaletteToggles)
            if ((viewFlag & t.bit) != (viewBkFlag & t.bit)) r.toggles.push_back(t.command);
    } else {
        r.viewBkFlag = static_cast<uint16_t>(viewFlag & kViewBkFlagMask);
        for (const PaletteToggle& t : kPaletteToggles)
            if (viewFlag & t.bit) r.toggles.push_back(t.command);
    }
    return r;
}

void clampSizing(int edge, SizingRect& r, int32_t maxW, int32_t maxH, int32_t minW, int32_t minH)
{
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    // Raising the upper limit to at least the minimum keeps std::clamp's bounds in order, so the
    // minimum wins over a smaller maximum.
    const int32_t cw = std::clamp(w, minW, std::max(minW, maxW));
    const int32_t ch = std::clamp(h, minH, std::max(minH, maxH));
    if (cw != w) {
        // The edge opposite the dragged one stays put: dragging the left edge to left 100 with
        // right 250 and a minimum of 200 gives left 50.
        if (edge == kSizingLeft || edge == kSizingTopLeft || edge == kSizingBottomLeft)
            r.left = r.right - cw;
        else
            r.right = r.left + cw;
    }
    if (ch != h) {
        if (edge == kSizingTop || edge == kSizingTopLeft || edge == kSizingTopRight)
            r.top = r.bottom - ch;
        else
            r.bottom = r.top + ch;
    }
}
