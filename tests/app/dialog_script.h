#pragma once
// Drives the program's modal dialogs in tests: when a dialog runs, `fill` works its controls
// through real events, then `button` ends it. Message boxes shown meanwhile are counted and closed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/system.h"
#include "platform/window.h"

struct DialogScript {
    std::function<void(WindowHandle)> fill;
    int button = IDOK;
    int runs = 0;
    int messageBoxes = 0;
    std::string lastMessage;
    // Answers the open-file dialog (empty: cancel).
    std::string openPath;
    // Answers the colour dialogs in turn (0x00RRGGBB; -1 cancels, and so does running out).
    std::vector<int64_t> colours;
    size_t coloursAnswered = 0;
};

inline void runDialogScript(int kind, WindowHandle window, void* ctx)
{
    auto* s = static_cast<DialogScript*>(ctx);
    if (kind == ModalMessageBox) {
        ++s->messageBoxes;
        char text[256] = {};
        getMessageBoxText(window, text, sizeof text);
        s->lastMessage = text;
        answerMessageBox(window, IDOK);
        return;
    }
    if (kind == ModalOpenFile) {
        if (s->openPath.empty() || !fileDialogAccept(window, s->openPath.c_str())) cancelCommonDialog(window);
        return;
    }
    if (kind == ModalColour) {
        const int64_t c = s->coloursAnswered < s->colours.size() ? s->colours[s->coloursAnswered] : -1;
        ++s->coloursAnswered;
        if (c < 0 || !colourDialogAccept(window, static_cast<uint32_t>(c))) cancelCommonDialog(window);
        return;
    }
    if (kind != ModalDialog) return;
    ++s->runs;
    if (s->fill) s->fill(window);
    sendMessage(window, WM_COMMAND, static_cast<WParam>(s->button), 0);
}

// A key press and release through the Qt event path, with the control focused.
inline void pressKey(WindowHandle control, unsigned vk)
{
    setFocus(control);
    simulateKey(control, vk, true, false, false, false, nullptr);
    simulateKey(control, vk, false, false, false, false, nullptr);
}

// A click on a row of a list box.
inline void clickListRow(WindowHandle list, int row)
{
    WinRect r;
    sendMessage(list, LB_GETITEMRECT, static_cast<WParam>(row), reinterpret_cast<LParam>(&r));
    const int x = r.left + 4, y = (r.top + r.bottom) / 2;
    simulateMouse(list, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    simulateMouse(list, WM_LBUTTONUP, x, y, 0);
}

inline std::string itemText(WindowHandle dialog, int id)
{
    char text[256] = {};
    getDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The child dialogs of a dialog (tabbed pages) in creation order.
inline std::vector<WindowHandle> childDialogs(WindowHandle dialog)
{
    std::vector<WindowHandle> pages;
    for (int i = 0; i < getChildCount(dialog); ++i)
        if (isDialog(getChildAt(dialog, i))) pages.push_back(getChildAt(dialog, i));
    return pages;
}

// Selects a row of a list view (and makes it the focused one).
inline void selectListViewRow(WindowHandle list, int row)
{
    ListViewItem it;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    sendMessage(list, LVM_SETITEMSTATE, static_cast<WParam>(row), reinterpret_cast<LParam>(&it));
}
