// Alt+letter opens the menu bar's pop-up of that letter, from the window itself and from the windows
// it owns, also when opening the pop-up changes the bar's items.
#include <gtest/gtest.h>

#include "platform/menu.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

constexpr int kItem = 100;

// Opening a pop-up marks an item through the bar's handle, as the program's menu updates do.
LResult barOwnerProc(WindowHandle w, unsigned m, WParam wp, LParam lp)
{
    if (m == WM_INITMENUPOPUP) checkMenuItem(getMenu(w), kItem, MF_CHECKED);
    return defWindowProc(w, m, wp, lp);
}

TEST(MenuMnemonic, AltLetterOpensThePopupOfItsLetterFromTheWindowAndItsPalettes)
{
    ASSERT_TRUE(platformInitialise());
    WindowClass wc;
    wc.name = "MnemonicHost";
    wc.proc = barOwnerProc;
    ASSERT_TRUE(registerWindowClass(wc));
    const MenuTemplateItem items[] = {
        {"ファイル(&F)", 0, MF_POPUP},
        {"開く(&O)", kItem, 0, true},
        {"表示(&V)", 0, MF_POPUP},
        {"グリッド(&G)", kItem + 1, 0, true},
    };
    MenuHandle bar = loadMenuTemplate(items, 4, true);
    WindowHandle main = createWindowEx(0, "MnemonicHost", "m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                       300, nullptr, bar, nullptr);
    WindowHandle palette =
        createWindowEx(WS_EX_TOOLWINDOW, "MnemonicHost", "p", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                       420, 0, 150, 150, main, nullptr, nullptr);
    ASSERT_TRUE(main && palette);
    processMessagesFor(20);
    struct Case {
        WindowHandle from;
        unsigned letter;
        bool opens;
    };
    // Letters without a menu first: once a pop-up is open, the next chord replaces it.
    for (const Case c : {Case{main, 'Q', false}, Case{palette, 'Q', false}, Case{main, 'F', true},
                         Case{main, 'V', true}, Case{palette, 'F', true}, Case{palette, 'V', true}}) {
        simulateKey(c.from, c.letter, true, false, false, true, nullptr);
        processMessagesFor(20);
        EXPECT_EQ(menuBarPopupShowing(main), c.opens)
            << (c.from == main ? "main " : "palette ") << char(c.letter);
        simulateKey(c.from, c.letter, false, false, false, true, nullptr);
    }
    // The open pop-up survives changes to the bar's items while it shows.
    checkMenuItem(bar, kItem + 1, MF_CHECKED);
    enableMenuItem(bar, kItem, MF_GRAYED);
    drawMenuBar(main);
    processMessagesFor(20);
    EXPECT_TRUE(menuBarPopupShowing(main));
    destroyWindow(palette);
    destroyWindow(main);
}

}  // namespace
