// Clipboard round trip, tablet samples, menus and accelerators, controls' notifications, cursor files.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/image32.h"
#include "platform/clipboard.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/tablet.h"
#include "platform/window.h"

namespace {

// These tests drive the platform layer with simulated input and sent messages, then check return
// values and what reached a window procedure. The fixture opens a window whose procedure appends
// its messages to a vector through the global g_rec, and tests clear that vector just before the
// action they want to observe. Modal dialogs, message boxes and pop-up menus would wait for a
// user, so a modal hook or a preset menu choice has to be in place before the call that opens
// them. Hooks, accelerator tables and the recording pointer outlive a single call, which is why
// tests reset them at the end.
struct Recorded {
    unsigned message;
    WParam w;
    LParam l;
};
// Points at the running fixture's vector, or is null between tests. The window procedure is a
// plain function without access to the fixture, so this is its way to the record.
std::vector<Recorded>* g_rec = nullptr;

// Records first and then passes the message on, so recording does not change how the window
// behaves. Pointers inside a recorded parameter may be dead by the time a test reads the record;
// compare them, but do not follow them.
LResult recordProc(WindowHandle h, unsigned m, WParam w, LParam l)
{
    if (g_rec) g_rec->push_back({m, w, l});
    return defWindowProc(h, m, w, l);
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformInitialise());
        // The class stays registered for the whole process while the fixture is set up anew for
        // each test, so it is registered once. The flag is set after the assertion, so a failed
        // registration is tried again by the next test.
        static bool done = false;
        if (!done) {
            WindowClass wc;
            wc.name = "Recorder";
            wc.proc = recordProc;
            wc.style = CS_DBLCLKS;
            ASSERT_TRUE(registerWindowClass(wc));
            done = true;
        }
        // Set before the window is created, because creation already sends messages to the
        // procedure. Those are then dropped by the clear below, so a test starts with an empty
        // record and its counts cover its own actions.
        g_rec = &rec;
        win = createWindowEx(0, "Recorder", "r", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr,
                             nullptr, nullptr);
        ASSERT_TRUE(win);
        processPendingMessages();
        rec.clear();
    }
    void TearDown() override
    {
        // The window goes first, while the vector is still there to take its last messages. The
        // pointer is cleared before the fixture and its vector are destroyed; a window that lived
        // on would otherwise write into freed memory.
        destroyWindow(win);
        processPendingMessages();
        g_rec = nullptr;
    }
    int count(unsigned m) const
    {
        int n = 0;
        for (const auto& r : rec) n += r.message == m;
        return n;
    }
    // Finds the newest record of a message, or null if there is none. The loop tests i before
    // lowering it, so an empty record ends it at once although size_t cannot go below zero. The
    // result points into the vector and is invalid after the next recorded message or clear.
    const Recorded* last(unsigned m) const
    {
        for (size_t i = rec.size(); i-- > 0;)
            if (rec[i].message == m) return &rec[i];
        return nullptr;
    }
    std::vector<Recorded> rec;
    WindowHandle win = nullptr;
};

TEST_F(ServicesTest, ClipboardRoundTripKeepsEveryByte)
{
    Image32 img;
    ASSERT_TRUE(img.create(3, 2));
    img.fill(0);
    // The two pixels differ in their top byte, 0x80 and 0x00, so the comparisons after pasting
    // show that this byte survives the 32-bit path, zero included.
    img.putPixel(0, 0, 0x80112233);
    img.putPixel(2, 1, 0x00445566);
    std::vector<uint8_t> block;
    ASSERT_TRUE(buildDibBlock(img, true, block));
    ASSERT_TRUE(clipboardPutDib(block.data(), block.size()));
    std::vector<uint8_t> back;
    ASSERT_TRUE(clipboardGetDib(back));
    EXPECT_EQ(back, block);
    EXPECT_TRUE(systemClipboard().clipboardHas(true));
    Image32 pasted;
    ASSERT_TRUE(pasted.create(3, 2));
    ASSERT_TRUE(systemClipboard().paste32(pasted));
    EXPECT_EQ(pasted.pixelAt(0, 0), 0x80112233u);
    EXPECT_EQ(pasted.pixelAt(2, 1), 0x00445566u);
    // A 24-bit block comes back as it went and is refused where 32 bits are required.
    std::vector<uint8_t> b24;
    ASSERT_TRUE(buildDibBlock(img, false, b24));
    ASSERT_TRUE(clipboardPutDib(b24.data(), b24.size()));
    ASSERT_TRUE(clipboardGetDib(back));
    EXPECT_EQ(back, b24);
    bool warned = false;
    // Asking for 32 bits while a 24-bit block is on the clipboard opens a message box, and the
    // call returns after it is answered. The hook checks the text and presses OK; it reaches the
    // local flag through the context pointer.
    setModalHook(
        [](int kind, WindowHandle w, void* ctx) {
            if (kind != ModalMessageBox) return;
            char buf[128];
            getMessageBoxText(w, buf, sizeof buf);
            *static_cast<bool*>(ctx) = std::strcmp(buf, "ｲﾒｰｼﾞが32BITではありません") == 0;
            answerMessageBox(w, IDOK);
        },
        &warned);
    EXPECT_FALSE(systemClipboard().clipboardHas(true));
    EXPECT_TRUE(warned);
    // The hook holds the address of a local variable, so it is removed before that variable goes
    // out of scope.
    setModalHook(nullptr, nullptr);
    EXPECT_TRUE(systemClipboard().clipboardHas(false));
    Image32 bmp;
    ASSERT_TRUE(bmp.create(4, 4));
    // The clipboard picture is 3 × 2 and the target 4 × 4, so pixel (3, 3) has no source and shows
    // the fill colour. The top byte is masked off for the copied pixel, as a 24-bit block carries
    // none.
    ASSERT_TRUE(systemClipboard().pasteBitmap(bmp));
    EXPECT_EQ(bmp.pixelAt(0, 0) & 0xffffff, 0x112233u);
    EXPECT_EQ(bmp.pixelAt(3, 3), 0x00ffffffu);  // beyond the bitmap: white
    // A lying block is refused without touching the clipboard's content.
    std::vector<uint8_t> bad = block;
    // These are the low bytes of the little-endian width in the bitmap header. The width 3 becomes
    // 0xffff = 65535, for which the block holds far too few pixels.
    bad[4] = 0xff;  // absurd width
    bad[5] = 0xff;
    EXPECT_FALSE(clipboardPutDib(bad.data(), bad.size()));
    // Twenty bytes do not even hold the 40-byte bitmap header.
    EXPECT_FALSE(clipboardPutDib(block.data(), 20));
}

// The time a test may take to hand its first event over.
constexpr uint32_t kHandOverMs = 200;

TEST_F(ServicesTest, TabletEventsBecomeSamplesThatMapToScreen)
{
    std::vector<PointerSample> samples;
    // The callback appends to a local vector, so the context has to be closed before the vector
    // ends. A zero return means that no context was opened.
    uintptr_t ctx = tabletOpen(win, [&](const PointerSample& s) { samples.push_back(s); });
    ASSERT_NE(ctx, 0u);
    TabletContextInfo info;
    ASSERT_TRUE(tabletGetInfo(ctx, &info));
    EXPECT_GT(info.maxPressure, 0);
    // The pen comes near now; the events after it happened a while ago (a busy interface thread).
    const uint32_t now = getTickCount();
    ASSERT_TRUE(simulateTablet(win, 1, 5, 5, 0.0, 0, false, now));
    // Drops the sample of the approach, so that index 0 below is the press.
    samples.clear();
    // In these calls type 0 is a press, 1 a move and 2 a release. The tip stays down through the
    // move, so the second sample must report the left button together with the side button, though
    // the event names the side button alone.
    ASSERT_TRUE(simulateTablet(win, 0, 10.5, 20.25, 0.5, 0, false, now - 2000));
    ASSERT_TRUE(simulateTablet(win, 1, 12, 22, 0.75, buttonSidePen, false, now - 1993));
    ASSERT_TRUE(simulateTablet(win, 2, 12, 22, 0.0, 0, true, now - 1991));
    // Handed over while the events were delivered, not when the loop runs.
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].buttons, uint32_t(buttonLeft));
    EXPECT_EQ(samples[0].device, PointerDevice::penTip);
    // The expected value is an integer division: a maximum of 1023 would give 511, not 512.
    EXPECT_EQ(samples[0].rawPressure, info.maxPressure / 2);
    EXPECT_EQ(samples[0].maxPressure, info.maxPressure);
    EXPECT_FLOAT_EQ(samples[0].pressure, 0.5f);
    EXPECT_EQ(samples[1].buttons, uint32_t(buttonLeft | buttonSidePen));
    EXPECT_EQ(samples[2].buttons, 0u);
    EXPECT_EQ(samples[2].device, PointerDevice::penEraser);
    // Each keeps its event's own time, on the tick count's clock (give or take the moment it took to
    // hand the first event over).
    EXPECT_LE(samples[0].time - (now - 2000), kHandOverMs);
    // The events were stamped 2000, 1993 and 1991 ms before now, so the gaps are 2000 - 1993 = 7
    // and 2000 - 1991 = 9. Subtracting unsigned tick counts gives the right gap even when the
    // counter wraps around between two events.
    EXPECT_EQ(samples[1].time - samples[0].time, 7u);
    EXPECT_EQ(samples[2].time - samples[0].time, 9u);
    // The packet-to-screen rule with this context gives the sub-pixel screen position.
    auto toScreen = [&](const PointerSample& p, double* sx, double* sy) {
        // The position is scaled twice, from the input extent to the output extent and from there
        // to the system extent. With extents of 1000, 500 and 2000 and origins at zero, x = 250
        // becomes 125 and then 500. Extents can be negative, where the sign gives the direction,
        // so sizes use the magnitudes.
        int absInX = std::abs(info.inExtX), absInY = std::abs(info.inExtY);
        int absOutX = std::abs(info.outExtX), absOutY = std::abs(info.outExtY);
        double a = p.x - info.inOrgX;
        // Signs that differ mean that the two x axes run opposite ways, so the distance is counted
        // from the far edge: 200 of 1000 becomes 800.
        if ((info.outExtX >= 0) != (info.inExtX >= 0)) a = absInX - a;
        double b = p.y - info.inOrgY;
        // The condition is the reverse of the one for x: equal signs flip the axis. Packet y then
        // counts upwards, while screen y counts downwards.
        if ((info.outExtY >= 0) == (info.inExtY >= 0)) b = absInY - b;
        *sx = (a * absOutX / absInX + info.outOrgX) * (static_cast<double>(info.sysExtX) / absOutX) +
              info.sysOrgX;
        *sy = (b * absOutY / absInY + info.outOrgY) * (static_cast<double>(info.sysExtY) / absOutY) +
              info.sysOrgY;
    };
    // The simulated events use client coordinates, so the expected screen position is the client
    // origin plus 10.5 and 20.25. The fractions must come through, which is why the rule above
    // calculates in doubles.
    Point origin{0, 0};
    clientToScreen(win, &origin);
    double sx, sy;
    toScreen(samples[0], &sx, &sy);
    EXPECT_DOUBLE_EQ(sx, origin.x + 10.5);
    EXPECT_DOUBLE_EQ(sy, origin.y + 20.25);
    // The pen's own events never became mouse messages.
    processPendingMessages();
    // Counted after the message loop has run, so that a mouse message queued for the pen's press
    // would have been recorded.
    EXPECT_EQ(count(WM_LBUTTONDOWN), 0);
    tabletClose(ctx);
    // The event is still accepted once the context is closed, but the callback must not see it;
    // the count stays at the three earlier samples.
    EXPECT_TRUE(simulateTablet(win, 1, 12, 22, 0.5, 0, false));
    EXPECT_EQ(samples.size(), 3u);  // a closed context hands nothing over
}

TEST_F(ServicesTest, ABurstOfTabletEventsArrivesWholeAndInOrder)
{
    // A busy interface thread: a thousand events are delivered before the loop runs again.
    constexpr int kEvents = 1000;
    std::vector<PointerSample> samples;
    uintptr_t ctx = tabletOpen(win, [&](const PointerSample& s) { samples.push_back(s); });
    ASSERT_NE(ctx, 0u);
    const uint32_t now = getTickCount();
    ASSERT_TRUE(simulateTablet(win, 1, 5, 5, 0.0, 0, false, now));  // the pen comes near
    samples.clear();
    // The stamps run from 1500 to 501 ms before now, so even the last of the thousand lies in the
    // past.
    const uint32_t kStart = now - 1500;
    for (int i = 0; i < kEvents; ++i) {
        // The first event presses, the last releases and those between move. Each x is 0.125
        // further than the one before, from 10 to 134.875, so a merged, lost or swapped event
        // shows as a wrong count or a position that does not grow.
        const int type = i == 0 ? 0 : i == kEvents - 1 ? 2 : 1;
        ASSERT_TRUE(simulateTablet(win, type, 10 + i * 0.125, 20, 0.5, 0, false, kStart + uint32_t(i)));
    }
    processPendingMessages();
    ASSERT_EQ(samples.size(), size_t(kEvents));
    // The subtraction is unsigned, so a time before kStart would wrap to a huge number and fail
    // too; one comparison bounds the time on both sides.
    EXPECT_LE(samples[0].time - kStart, kHandOverMs);
    EXPECT_EQ(samples.front().buttons, uint32_t(buttonLeft));  // the press
    EXPECT_EQ(samples.back().buttons, 0u);                     // the release
    for (int i = 0; i < kEvents; ++i) {
        // The events are stamped 1 ms apart, so the gap to the first sample equals the index.
        // Comparing with the first sample leaves out the moment spent on handing it over.
        ASSERT_EQ(samples[size_t(i)].time - samples[0].time, uint32_t(i)) << i;
        if (i > 0) {
            ASSERT_GT(samples[size_t(i)].x, samples[size_t(i) - 1].x) << i;
        }
    }
    tabletClose(ctx);
}

// A flat list that describes a tree: an MF_POPUP entry opens a level, and an entry whose last
// field is true closes the current one. The three closing entries at the end finish the 倍率 pop-up,
// the 表示 pop-up and the bar, in that order. The counts checked below, two items on the bar and
// three in the first pop-up, show that entries which only close add no item.
const MenuTemplateItem kMenu[] = {
    {"ファイル(&F)", 0, MF_POPUP, false},
    {"新規作成(&N)\tCtrl+N", 40001, 0, false},
    {nullptr, 0, MF_SEPARATOR, false},
    {"終了(&X)", 40010, 0, false},
    {nullptr, 0, 0, true},
    {"表示(&V)", 0, MF_POPUP, false},
    {"グリッド(&G)", 40100, MF_CHECKED, false},
    {"倍率", 0, MF_POPUP, false},
    {"100%", 40105, 0, false},
    {nullptr, 0, 0, true},
    {nullptr, 0, 0, true},
    {nullptr, 0, 0, true},
};

TEST_F(ServicesTest, MenusFromTemplatesAndTheirEdits)
{
    MenuHandle bar = loadMenuTemplate(kMenu, static_cast<int>(std::size(kMenu)), true);
    ASSERT_TRUE(setMenu(win, bar));
    EXPECT_EQ(getMenuItemCount(bar), 2);
    MenuHandle file = getSubMenu(bar, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(getMenuItemCount(file), 3);
    EXPECT_EQ(getMenuItemId(file, 0), 40001);
    // The separator takes up a position but has no command, which is reported as -1.
    EXPECT_EQ(getMenuItemId(file, 1), -1);
    // The item sits inside a pop-up of the bar; looking it up by command from the bar searches the
    // pop-ups as well.
    EXPECT_EQ(getMenuState(bar, 40100, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    checkMenuItem(bar, 40100, MF_UNCHECKED);
    EXPECT_EQ(getMenuState(bar, 40100, MF_BYCOMMAND) & MF_CHECKED, 0u);
    enableMenuItem(bar, 40105, MF_GRAYED);
    EXPECT_EQ(getMenuState(bar, 40105, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // By command, the new item goes in front of the named one. 40011 takes position 2 and the item
    // 40010 moves on to 3, until the deletion restores three items.
    insertMenu(file, 40010, MF_BYCOMMAND, 40011, "最近のファイル");
    EXPECT_EQ(getMenuItemId(file, 2), 40011);
    deleteMenu(file, 40011, MF_BYCOMMAND);
    EXPECT_EQ(getMenuItemCount(file), 3);
    // The menu bar takes room from the client area.
    WinRect c, w;
    getClientRect(win, &c);
    getWindowRect(win, &w);
    EXPECT_LT(c.height(), w.height());
    // A tracked pop-up asks its owner first and reports the choice.
    MenuHandle pop = createPopupMenu();
    appendMenu(pop, 0, 500, "a");
    appendMenu(pop, MF_CHECKED, 501, "b");
    // Presets the choice for the menu tracked next, since there is no user to click. It has to be
    // set before the call, which returns when the menu has closed.
    setMenuAutoChoice(501);
    EXPECT_EQ(trackPopupMenu(pop, TPM_RETURNCMD, 0, 0, win), 501);
    EXPECT_EQ(count(WM_INITMENU), 1);
    EXPECT_EQ(count(WM_INITMENUPOPUP), 1);
    ASSERT_NE(last(WM_MENUSELECT), nullptr);  // the menu has closed
    EXPECT_EQ(hiWord(last(WM_MENUSELECT)->w), 0xFFFF);
    EXPECT_EQ(last(WM_MENUSELECT)->l, 0);
    // A command standing on the bar itself reports itself as well.
    appendMenu(bar, 0, 40200, "閉じる(&C)");
    rec.clear();
    ASSERT_TRUE(clickMenuBarCommand(win, 40200));
    processPendingMessages();
    ASSERT_NE(last(WM_COMMAND), nullptr);
    EXPECT_EQ(loWord(last(WM_COMMAND)->w), 40200);
    setMenuAutoChoice(500);
    rec.clear();
    // Without TPM_RETURNCMD the result merely says that the call succeeded, and the chosen command
    // reaches the owner as WM_COMMAND. The loop has to run before the record is read.
    EXPECT_EQ(trackPopupMenu(pop, 0, 0, 0, win), 1);
    processPendingMessages();
    ASSERT_NE(last(WM_COMMAND), nullptr);
    EXPECT_EQ(loWord(last(WM_COMMAND)->w), 500);
    destroyMenu(pop);
}

TEST_F(ServicesTest, AcceleratorsBecomeCommandsExceptInModalDialogsOrWhenOff)
{
    const Accelerator table[] = {{FVIRTKEY | FCONTROL, 'Z', 40200}, {FVIRTKEY, VK_DELETE, 40201}};
    setAcceleratorTable(table, 2, win);
    setFocus(win);
    simulateKey(win, 'Z', true, false, true, false, nullptr);
    ASSERT_NE(last(WM_COMMAND), nullptr);
    EXPECT_EQ(loWord(last(WM_COMMAND)->w), 40200);
    // A high word of 1 marks a command that came from an accelerator; a menu choice has 0 there.
    EXPECT_EQ(hiWord(last(WM_COMMAND)->w), 1);
    EXPECT_EQ(count(WM_KEYDOWN), 0);  // consumed
    simulateKey(win, 'Z', false, false, true, false, nullptr);
    rec.clear();
    simulateKey(win, 'Z', true, false, false, false, "z");  // without Ctrl: an ordinary key
    EXPECT_EQ(count(WM_COMMAND), 0);
    EXPECT_EQ(count(WM_KEYDOWN), 1);
    simulateKey(win, 'Z', false, false, false, false, "z");
    // With accelerators switched off, a key that is in the table must arrive as an ordinary key
    // press. The switch is turned on again below, because later tests rely on it.
    enableAccelerators(false);
    rec.clear();
    simulateKey(win, VK_DELETE, true, false, false, false, nullptr);
    EXPECT_EQ(count(WM_COMMAND), 0);
    EXPECT_EQ(count(WM_KEYDOWN), 1);
    simulateKey(win, VK_DELETE, false, false, false, false, nullptr);
    enableAccelerators(true);
    // The table sends its commands to this test's window, so it is taken away before TearDown
    // destroys that window.
    setAcceleratorTable(nullptr, 0, nullptr);
}

TEST_F(ServicesTest, ControlsNotifyTheirParent)
{
    auto make = [&](const char* cls, uint32_t style, int id, const char* text = "") {
        return createWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, win,
                              reinterpret_cast<MenuHandle>(static_cast<intptr_t>(id)), nullptr);
    };
    WindowHandle button = make("BUTTON", BS_PUSHBUTTON, 11, "OK");
    WindowHandle check = make("BUTTON", BS_AUTOCHECKBOX, 12, "c");
    WindowHandle edit = make("EDIT", ES_NUMBER, 13);
    WindowHandle combo = make("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT, 14);
    WindowHandle list = make("LISTBOX", LBS_NOTIFY, 15);
    ASSERT_TRUE(button && check && edit && combo && list);
    simulateClick(button);
    ASSERT_NE(last(WM_COMMAND), nullptr);
    // The low word is the control's id and the high word the notification code, while the other
    // parameter carries the control's handle.
    EXPECT_EQ(last(WM_COMMAND)->w, makeWParam(11, BN_CLICKED));
    EXPECT_EQ(last(WM_COMMAND)->l, reinterpret_cast<LParam>(button));
    simulateClick(check);
    EXPECT_EQ(sendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    rec.clear();
    setWindowText(edit, "12");
    EXPECT_EQ(last(WM_COMMAND)->w, makeWParam(13, EN_CHANGE));
    // Digits only.
    setFocus(edit);
    // The field holds "12" from the call above. The letter is refused because of ES_NUMBER and the
    // digit goes in at the end, which gives "123".
    simulateKey(edit, 'A', true, false, false, false, "a");
    simulateKey(edit, '3', true, false, false, false, "3");
    char buf[16];
    getWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "123");
    // Sorted combo with item data; programmatic selection sends nothing.
    sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>("b"));
    sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>("a"));
    // Sorting puts "a" at 0 and "b" at 1 although "b" was added first. Searching for "B" finds
    // "b", so an exact match means the whole text but ignores case; -1 starts the search at the
    // first item.
    EXPECT_EQ(sendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WParam>(-1), reinterpret_cast<LParam>("B")),
              1);
    sendMessage(combo, CB_SETITEMDATA, 1, 99);
    EXPECT_EQ(sendMessage(combo, CB_GETITEMDATA, 1, 0), 99);
    rec.clear();
    sendMessage(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(count(WM_COMMAND), 0);
    EXPECT_EQ(sendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    // List box.
    for (const char* s : {"x", "y", "z"}) sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(s));
    EXPECT_EQ(sendMessage(list, LB_GETCOUNT, 0, 0), 3);
    sendMessage(list, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 2);
    sendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LParam>(buf));
    EXPECT_STREQ(buf, "z");
    // Nothing has cleared the record since the combo's selection, so this covers the list box
    // calls too: selecting by message does not notify the parent.
    EXPECT_EQ(count(WM_COMMAND), 0);
}

TEST(Cursors, CursorFileParsesAndRejectsGarbage)
{
    ASSERT_TRUE(platformInitialise());
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    fs::path p = fs::temp_directory_path() / ("linetta_cur_" + std::to_string(::getpid()) + ".cur");
    // A 2 × 2 1-bit cursor: directory, entry, header, palette, XOR rows, AND rows.
    std::vector<uint8_t> f = {0, 0, 2, 0, 1, 0, 2, 2, 2, 0, 1, 0, 1, 0};
    // The size is a 40-byte header, 8 bytes of palette and two rows each for the XOR and AND
    // masks. A row takes 4 bytes although two pixels need 2 bits, because rows are padded to 32
    // bits; together that is 64. The data starts at 22, after the 6-byte directory and its one
    // 16-byte entry.
    uint32_t size = 40 + 8 + 4 * 2 + 4 * 2, offset = 22;
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(size >> (8 * i)));
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(offset >> (8 * i)));
    uint8_t hdr[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 1, 0};
    f.insert(f.end(), hdr, hdr + 40);
    uint8_t pal[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    f.insert(f.end(), pal, pal + 8);
    for (int i = 0; i < 4; ++i) f.insert(f.end(), {0x40, 0, 0, 0});
    {
        // The block closes the stream, and so flushes it, before the file is loaded by name.
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
    CursorHandle c = loadCursorFile(p.string().c_str());
    EXPECT_NE(c, nullptr);
    destroyCursor(c);
    // Truncated file.
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        // Thirty bytes hold the directory and the entry, 22 bytes, but just 8 of the header's 40,
        // so the entry points at data that is cut short.
        out.write(reinterpret_cast<const char*>(f.data()), 30);
    }
    EXPECT_EQ(loadCursorFile(p.string().c_str()), nullptr);
    EXPECT_EQ(loadCursorFile("/nonexistent/draw.cur"), nullptr);
    fs::remove(p);
}

}  // namespace

namespace {

TEST_F(ServicesTest, CommonControlsAnswerTheirMessages)
{
    auto make = [&](const char* cls, uint32_t style, int id, int w = 200, int h = 100) {
        return createWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, win,
                              reinterpret_cast<MenuHandle>(static_cast<intptr_t>(id)), nullptr);
    };
    // List view in report mode with check boxes.
    WindowHandle lv = make("SysListView32", LVS_REPORT | LVS_SINGLESEL, 21);
    ASSERT_TRUE(lv);
    sendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    ListViewColumn c0{"名前", 80, 0}, c1{"キー", 60, 0};
    EXPECT_EQ(sendMessage(lv, LVM_INSERTCOLUMN, 0, reinterpret_cast<LParam>(&c0)), 0);
    EXPECT_EQ(sendMessage(lv, LVM_INSERTCOLUMN, 1, reinterpret_cast<LParam>(&c1)), 1);
    for (int i = 0; i < 3; ++i) {
        ListViewItem it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.item = i;
        it.text = "row";
        it.lParam = 100 + i;
        EXPECT_EQ(sendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LParam>(&it)), i);
    }
    ListViewItem sub;
    // The row comes from the message's first argument and the column from the item. Row 1, column
    // 1 gets the text, which is then read back with both numbers in the item.
    sub.subItem = 1;
    sub.text = "Ctrl+A";
    EXPECT_EQ(sendMessage(lv, LVM_SETITEMTEXT, 1, reinterpret_cast<LParam>(&sub)), 1);
    ListViewItem get;
    char buf[32];
    get.mask = LVIF_TEXT | LVIF_PARAM;
    get.item = 1;
    get.subItem = 1;
    get.textOut = buf;
    get.textCapacity = sizeof buf;
    ASSERT_EQ(sendMessage(lv, LVM_GETITEM, 0, reinterpret_cast<LParam>(&get)), 1);
    EXPECT_STREQ(buf, "Ctrl+A");
    // The value belongs to the row, not to the column: asking for column 1 of row 1 still returns
    // 100 + 1.
    EXPECT_EQ(get.lParam, 101);
    ListViewItem sel;
    sel.stateMask = LVIS_SELECTED | LVIS_STATEIMAGEMASK;
    // The check box is a state image number kept in bits 12 to 15, where 1 is unchecked and 2
    // checked. Setting 2 << 12 ticks the row, and reading shifts the number back down. Bits
    // outside stateMask are left alone.
    sel.state = LVIS_SELECTED | (2u << 12);
    sendMessage(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LParam>(&sel));
    // Starting at -1 lets the search include row 0; a start index is itself left out of the
    // search.
    EXPECT_EQ(sendMessage(lv, LVM_GETNEXTITEM, static_cast<WParam>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ((sendMessage(lv, LVM_GETITEMSTATE, 2, LVIS_STATEIMAGEMASK) >> 12) & 0xF, 2);
    EXPECT_EQ(count(WM_NOTIFY), 0);  // programmatic changes do not notify
    // Tab control.
    WindowHandle tab = make("SysTabControl32", 0, 22);
    ASSERT_TRUE(tab);
    TabItem t1{"一般", 0}, t2{"表示", 0};
    sendMessage(tab, TCM_INSERTITEM, 0, reinterpret_cast<LParam>(&t1));
    sendMessage(tab, TCM_INSERTITEM, 1, reinterpret_cast<LParam>(&t2));
    EXPECT_EQ(sendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    sendMessage(tab, TCM_SETCURSEL, 1, 0);
    EXPECT_EQ(sendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
    WinRect area{0, 0, 200, 100};
    // With a first argument of 0 the rectangle of the whole control is reduced to the area for the
    // page, so the top moves below the tabs.
    sendMessage(tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LParam>(&area));
    EXPECT_GT(area.top, 0);
    EXPECT_LT(area.bottom, 100);
    // Up-down with a buddy: a step notifies and updates the buddy.
    WindowHandle buddy = make("EDIT", ES_NUMBER, 23, 40, 20);
    // UDS_AUTOBUDDY takes the control created just before as buddy, so the edit field must be made
    // immediately before the spin control. Another control in between would become the buddy
    // instead.
    WindowHandle spin = make("msctls_updown32", UDS_AUTOBUDDY | UDS_SETBUDDYINT, 24, 12, 20);
    ASSERT_TRUE(buddy && spin);
    EXPECT_EQ(reinterpret_cast<WindowHandle>(sendMessage(spin, UDM_GETBUDDY, 0, 0)), buddy);
    sendMessage(spin, UDM_SETRANGE32, 0, 5);
    sendMessage(spin, UDM_SETPOS32, 0, 4);
    rec.clear();
    // Steps from 4 to 5, the top of the range, so the next step up has nowhere to go and must not
    // send a scroll message.
    ASSERT_TRUE(simulateSpinStep(spin, +1));
    char num[16];
    getWindowText(buddy, num, sizeof num);
    EXPECT_STREQ(num, "5");
    ASSERT_NE(last(WM_VSCROLL), nullptr);
    EXPECT_EQ(loWord(last(WM_VSCROLL)->w), SB_THUMBPOSITION);
    EXPECT_EQ(hiWord(last(WM_VSCROLL)->w), 5);
    EXPECT_EQ(last(WM_VSCROLL)->l, reinterpret_cast<LParam>(spin));
    EXPECT_EQ(count(WM_NOTIFY), 1);  // UDN_DELTAPOS first
    rec.clear();
    simulateSpinStep(spin, +1);  // at the top of the range: nothing moves
    EXPECT_EQ(count(WM_VSCROLL), 0);
    setWindowText(buddy, "2");  // the position follows what the user typed
    simulateSpinStep(spin, -1);
    getWindowText(buddy, num, sizeof num);
    EXPECT_STREQ(num, "1");
    // A horizontal spin: right half steps up, left half down, across the 32-bit range.
    WindowHandle hbuddy = make("EDIT", ES_NUMBER, 60, 40, 20);
    WindowHandle hspin = make("msctls_updown32", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_HORZ, 61, 24, 12);
    ASSERT_TRUE(hbuddy && hspin);
    // The limits and the position do not fit in 16 bits. The high word of the scroll message could
    // not carry 70001, so the position is read with UDM_GETPOS32. One step up and two down lead
    // from 70000 to 70001 and then to 69999.
    sendMessage(hspin, UDM_SETRANGE32, static_cast<WParam>(-100000), 100000);
    sendMessage(hspin, UDM_SETPOS32, 0, 70000);
    rec.clear();
    ASSERT_TRUE(simulateSpinStep(hspin, +1));
    EXPECT_EQ(sendMessage(hspin, UDM_GETPOS32, 0, 0), 70001);
    ASSERT_NE(last(WM_HSCROLL), nullptr);
    EXPECT_EQ(last(WM_HSCROLL)->l, reinterpret_cast<LParam>(hspin));
    ASSERT_TRUE(simulateSpinStep(hspin, -1));
    ASSERT_TRUE(simulateSpinStep(hspin, -1));
    EXPECT_EQ(sendMessage(hspin, UDM_GETPOS32, 0, 0), 69999);
    // Progress bar.
    WindowHandle prog = make("msctls_progress32", 0, 25, 100, 10);
    sendMessage(prog, PBM_SETRANGE32, 0, 50);
    sendMessage(prog, PBM_SETPOS, 60, 0);
    // A position past the end is clamped: 60 in a range of 0 to 50 gives 50. Setting a position
    // does not wrap around.
    EXPECT_EQ(sendMessage(prog, PBM_GETPOS, 0, 0), 50);
    // Toolbar with a check group.
    WindowHandle tb = make("ToolbarWindow32", 0, 26, 200, 24);
    ASSERT_TRUE(tb);
    sendMessage(tb, TB_SETBITMAPSIZE, 0, makeLParam(4, 4));
    // The strip is 8 pixels wide and the bitmap size 4 × 4, so it yields two images, numbers 0 and
    // 1, which the two buttons use. The returned 0 is the index of the first image added.
    std::vector<uint32_t> strip(8 * 4, 0x00ff00);
    EXPECT_EQ(toolbarAddBitmap(tb, strip.data(), 8, 4, 0x00ff00), 0);
    ToolbarButton buttons[2];
    buttons[0].bitmap = 0;
    buttons[0].command = 700;
    buttons[0].style = TBSTYLE_CHECKGROUP;
    buttons[1].bitmap = 1;
    buttons[1].command = 701;
    buttons[1].style = TBSTYLE_CHECKGROUP;
    sendMessage(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LParam>(buttons));
    sendMessage(tb, TB_CHECKBUTTON, 700, 1);
    // Neighbouring buttons of the check group style exclude one another, so checking 701 must
    // release 700 without a message for it.
    sendMessage(tb, TB_CHECKBUTTON, 701, 1);
    EXPECT_EQ(sendMessage(tb, TB_ISBUTTONCHECKED, 700, 0), 0);
    EXPECT_EQ(sendMessage(tb, TB_ISBUTTONCHECKED, 701, 0), 1);
    WinRect r0, r1;
    sendMessage(tb, TB_GETITEMRECT, 0, reinterpret_cast<LParam>(&r0));
    sendMessage(tb, TB_GETITEMRECT, 1, reinterpret_cast<LParam>(&r1));
    EXPECT_EQ(r1.left, r0.right);
}

// Answers the height question itself and passes everything else to recordProc, so that the drawing
// messages still end up in the record. A result of 1 says that the message was handled.
LResult measureProc(WindowHandle h, unsigned m, WParam w, LParam l)
{
    if (m == WM_MEASUREITEM) {
        reinterpret_cast<MeasureItemStruct*>(l)->itemHeight = 35;
        return 1;
    }
    return recordProc(h, m, w, l);
}

TEST_F(ServicesTest, OwnerDrawnListAsksForItsHeightAndDrawsThroughTheParent)
{
    WindowClass wc;
    wc.name = "MeasureHost";
    wc.proc = measureProc;
    registerWindowClass(wc);
    WindowHandle host = createWindowEx(0, "MeasureHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                       nullptr, nullptr);
    ASSERT_TRUE(host);
    // The parent is asked for the item height while the list is being created. Its procedure must
    // therefore answer from the start, and the height of 35 can be read before any item exists.
    WindowHandle list =
        createWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, 0, 0, 150,
                       150, host, reinterpret_cast<MenuHandle>(static_cast<intptr_t>(9)), nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(sendMessage(list, LB_GETITEMHEIGHT, 0, 0), 35);
    sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>("a"));
    sendMessage(list, LB_SETITEMDATA, 0, 1234);
    rec.clear();
    std::vector<uint32_t> px;
    int w, h;
    // Fetching the pixels makes the list paint, which sends WM_DRAWITEM to the parent for its
    // item. The record was cleared just before, so a match comes from this painting or later.
    grabClientPixels(list, &px, &w, &h);
    bool drew = false;
    for (const auto& r : rec)
        if (r.message == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<const DrawItemStruct*>(r.l);
            (void)dis;  // the record lives only during the message
            drew = true;
        }
    EXPECT_TRUE(drew);
    destroyWindow(host);
}

TEST_F(ServicesTest, OwnedPopupsHideWhileTheOwnerIsMinimised)
{
    WindowHandle popup = createWindowEx(WS_EX_TOOLWINDOW, "Recorder", "p", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                        0, 0, 80, 60, win, nullptr, nullptr);
    ASSERT_TRUE(popup);
    EXPECT_EQ(getOwner(popup), win);
    EXPECT_TRUE(isWindowVisible(popup));
    showWindow(win, SW_MINIMIZE);
    processPendingMessages();
    EXPECT_FALSE(isWindowVisible(popup));
    showWindow(win, SW_RESTORE);
    processPendingMessages();
    EXPECT_TRUE(isWindowVisible(popup));
    // Destroying the owner takes its pop-ups along.
    destroyWindow(win);
    EXPECT_FALSE(isWindow(popup));
    // The test has destroyed the fixture's window, so a new one takes its place for TearDown to
    // destroy.
    win =
        createWindowEx(0, "Recorder", "r", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200, nullptr, nullptr, nullptr);
}

}  // namespace

namespace {

// The dialog closes on OK or Cancel, and the command's id becomes the result of dialogBoxParam. A
// result of 0 leaves a message to the default handling.
intptr_t endOnCancel(WindowHandle d, unsigned m, WParam w, LParam)
{
    if (m == WM_INITDIALOG) return 1;
    if (m == WM_COMMAND && (loWord(w) == IDCANCEL || loWord(w) == IDOK)) {
        endDialog(d, loWord(w));
        return 1;
    }
    return 0;
}

const DialogControl kModalControls[] = {{"EDIT", "", 100, 4, 4, 60, 12, WS_TABSTOP, 0, false}};
const DialogTemplate kModal{9400, "m", 0, 0, 80, 30, WS_POPUP | WS_CAPTION, 0, nullptr, 9, kModalControls, 1};

TEST_F(ServicesTest, ModalDialogsRunWithoutAccelerators)
{
    const Accelerator table[] = {{FVIRTKEY | FCONTROL, 'Z', 40200}};
    setAcceleratorTable(table, 1, win);
    registerDialogTemplate(&kModal);
    // The hook is called while the dialog runs and types into its edit field. Escape has to come
    // last: it turns into IDCANCEL, which ends the dialog and lets dialogBoxParam return.
    setModalHook(
        [](int kind, WindowHandle d, void*) {
            if (kind != ModalDialog) return;
            WindowHandle edit = getDlgItem(d, 100);
            simulateKey(edit, 'Z', true, false, true, false, nullptr);
            simulateKey(edit, 'Z', false, false, true, false, nullptr);
            simulateKey(edit, VK_ESCAPE, true, false, false, false, nullptr);
        },
        nullptr);
    EXPECT_EQ(dialogBoxParam(9400, win, endOnCancel, 0), IDCANCEL);
    // The Cancel command went to the dialog's own procedure, which does not record. A command
    // counted here would be the accelerator firing in the owner during the dialog.
    EXPECT_EQ(count(WM_COMMAND), 0);
    setModalHook(nullptr, nullptr);
    // Outside the dialog the table works again.
    setFocus(win);
    simulateKey(win, 'Z', true, false, true, false, nullptr);
    EXPECT_EQ(count(WM_COMMAND), 1);
    simulateKey(win, 'Z', false, false, true, false, nullptr);
    setAcceleratorTable(nullptr, 0, nullptr);
    EXPECT_EQ(dialogBoxParam(12345, win, endOnCancel, 0), -1);  // no such template
}

TEST_F(ServicesTest, KeyStateFollowsEveryDialogAndIsRefreshedWhenOneCloses)
{
    auto down = [](unsigned vk) { return (getAsyncKeyState(vk) & kKeyDownBit) != 0; };
    // Ctrl goes down in a program window and comes up inside the file dialog it opened.
    setFocus(win);
    simulateKey(win, VK_CONTROL, true, false, true, false, nullptr);
    ASSERT_TRUE(down(VK_CONTROL));
    // Static because the hook captures nothing and yet has to write to it. The separate assignment
    // resets it when the test runs more than once in a process, as the initialiser runs just once.
    static bool upInsideDialog = false;
    upInsideDialog = false;
    setModalHook(
        [](int kind, WindowHandle d, void*) {
            if (kind != ModalOpenFile) return;
            simulateKey(d, VK_CONTROL, false, false, false, false, nullptr);
            upInsideDialog = (getAsyncKeyState(VK_CONTROL) & kKeyDownBit) == 0;
            // Cancelling is what lets getOpenFileName return, with false. The key state was read
            // before that, so it shows the release seen inside the dialog and not a refresh on
            // closing.
            cancelCommonDialog(d);
        },
        nullptr);
    FileDialogParams params;
    params.owner = win;
    char path[256] = "";
    EXPECT_FALSE(getOpenFileName(&params, path, sizeof path));
    EXPECT_TRUE(upInsideDialog);
    EXPECT_FALSE(down(VK_CONTROL));
    // Keys whose release never reached the program (it went elsewhere while a dialog ran) are up
    // again once the dialog closes, for every kind of dialog; whether Shift, Ctrl or Alt is still
    // held is the system's answer (here that of the last key press, the Space without Ctrl).
    const int kinds[] = {ModalColour, ModalDialog};
    for (int kind : kinds) {
        setFocus(win);
        // Ctrl and Space go down and no release follows for either. The Space press reports Ctrl
        // as not held, yet the table of keys still has both down until a dialog closes.
        simulateKey(win, VK_CONTROL, true, false, true, false, nullptr);
        simulateKey(win, VK_SPACE, true, false, false, false, " ");
        ASSERT_TRUE(down(VK_CONTROL) && down(VK_SPACE));
        setModalHook(
            [](int k, WindowHandle d, void*) {
                // One hook serves both kinds of dialog; each is ended in its own way, the colour
                // chooser by cancelling and the template dialog by Escape.
                if (k == ModalColour) cancelCommonDialog(d);
                if (k == ModalDialog) simulateKey(d, VK_ESCAPE, true, false, false, false, nullptr);
            },
            nullptr);
        if (kind == ModalColour) {
            uint32_t colour = 0x123456;
            EXPECT_FALSE(chooseColor(win, &colour, nullptr));
        } else {
            registerDialogTemplate(&kModal);
            EXPECT_EQ(dialogBoxParam(9400, win, endOnCancel, 0), IDCANCEL);
        }
        EXPECT_FALSE(down(VK_CONTROL)) << kind;
        EXPECT_FALSE(down(VK_SPACE)) << kind;
    }
    setModalHook(nullptr, nullptr);
}

}  // namespace

namespace {

int g_measured = 0;
// Measures menu items alone. A request from another kind of control falls through to recordProc
// like any other message.
LResult paletteProc(WindowHandle h, unsigned m, WParam w, LParam l)
{
    if (m == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MeasureItemStruct*>(l);
        if (mis->ctlType == ODT_MENU) {
            ++g_measured;
            mis->itemWidth = 30;
            mis->itemHeight = 17;
            return 1;
        }
    }
    return recordProc(h, m, w, l);
}

// Passed to the modal hook as its context: the command goes in, and whether it was found in the
// menu comes back.
struct MenuPick {
    int command;
    bool found = false;
};

TEST_F(ServicesTest, TrackedPopupWithSubmenusAndOwnerDrawnColumns)
{
    WindowClass wc;
    wc.name = "PaletteHost";
    wc.proc = paletteProc;
    registerWindowClass(wc);
    WindowHandle host = createWindowEx(0, "PaletteHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                       nullptr, nullptr);
    ASSERT_TRUE(host);
    MenuHandle root = createPopupMenu();
    MenuHandle palette = createPopupMenu();
    // Sixteen items with a column break before the ninth give two columns of eight. Command 909 is
    // the second item of the second column, so choosing it tests an item beyond the break.
    for (int i = 0; i < 16; ++i)
        appendMenu(palette, MF_OWNERDRAW | (i == 8 ? MF_MENUBARBREAK : 0), 900 + i, nullptr);
    MenuHandle roles = createPopupMenu();
    appendMenu(roles, 0, 950, "フレーム（コマ）");
    appendMenu(roles, 0, 951, "背景");
    appendMenu(root, MF_POPUP, reinterpret_cast<uintptr_t>(palette), "パレット");
    appendMenu(root, MF_POPUP, reinterpret_cast<uintptr_t>(roles), "アニメ時の扱い");
    // The commands lie in the first submenu, in the second, and in none. For the unknown 12345 the
    // hook finds nothing and the tracking call returns 0, the value for no choice.
    for (int command : {909, 951, 12345}) {
        MenuPick pick{command};
        setModalHook(
            [](int kind, WindowHandle w, void* ctx) {
                if (kind != ModalMenu) return;
                auto* p = static_cast<MenuPick*>(ctx);
                p->found = chooseMenuCommand(w, p->command);
            },
            &pick);
        int r = trackPopupMenu(root, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, host);
        EXPECT_EQ(r, command == 12345 ? 0 : command);
        EXPECT_EQ(pick.found, command != 12345);
    }
    EXPECT_GT(g_measured, 0);
    setModalHook(nullptr, nullptr);
    destroyMenu(root);
    destroyWindow(host);
}

TEST(FileDialogs, NameWithoutExtensionTakesTheChosenFileType)
{
    ASSERT_TRUE(platformInitialise());
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("linetta_ftype_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Each type is a description and a pattern, both ended by a zero byte. The list ends with an
    // empty string, formed by the last written zero and the one the compiler adds to a literal.
    static const char kFilter[] = "Doc (*.lnt)\0*.lnt\0PNG (*.png)\0*.png;*.x\0All\0*.*\0";
    const std::string target = (dir / "picture").string();
    // Type index → the extension appended: the type's own, the default one for "*.*".
    for (auto [index, ext] : {std::pair{1, ".lnt"}, std::pair{2, ".png"}, std::pair{3, ".lnt"}}) {
        FileDialogParams prm;
        prm.filter = kFilter;
        prm.filterIndex = index;
        prm.defaultExtension = "lnt";
        prm.initialDir = dir.c_str();
        setModalHook(
            [](int kind, WindowHandle w, void* ctx) {
                // The hook enters the full path and accepts the dialog, as a user would by typing
                // the name; the path reaches it through the context pointer.
                if (kind == ModalSaveFile) fileDialogAccept(w, static_cast<const std::string*>(ctx)->c_str());
            },
            const_cast<std::string*>(&target));
        char path[1024];
        ASSERT_TRUE(getSaveFileName(&prm, path, sizeof path)) << index;
        EXPECT_EQ(std::string(path), target + ext) << index;
        EXPECT_EQ(prm.filterIndex, index);
    }
    setModalHook(nullptr, nullptr);
    fs::remove_all(dir);
}

}  // namespace

TEST_F(ServicesTest, EveryKeyOfAPcKeyboardArrivesWithItsOwnName)
{
    setFocus(win);
    // Keys of the ranges that shortcuts can use, as a PC keyboard under Linux produces them.
    const unsigned keyboard[] = {VK_PRIOR,
                                 VK_NEXT,
                                 VK_END,
                                 VK_HOME,
                                 VK_LEFT,
                                 VK_UP,
                                 VK_RIGHT,
                                 VK_DOWN,
                                 VK_SNAPSHOT,
                                 VK_INSERT,
                                 VK_HELP,
                                 '0',
                                 '9',
                                 'A',
                                 'Z',
                                 VK_LWIN,
                                 VK_RWIN,
                                 VK_APPS,
                                 VK_SLEEP,
                                 VK_NUMPAD0,
                                 VK_NUMPAD0 + 9,
                                 VK_MULTIPLY,
                                 VK_ADD,
                                 VK_SUBTRACT,
                                 VK_DECIMAL,
                                 VK_DIVIDE,
                                 VK_F1,
                                 VK_F24,
                                 VK_VOLUME_UP,
                                 VK_MEDIA_PLAY_PAUSE,
                                 VK_BROWSER_BACK,
                                 VK_LAUNCH_APP2,
                                 VK_OEM_1,
                                 VK_OEM_PLUS,
                                 VK_OEM_3,
                                 VK_OEM_4,
                                 VK_OEM_7};
    // Collects the names seen so far. Inserting a name that is already there reports false, so two
    // keys that share a name fail the test; a user could not tell their shortcuts apart.
    std::set<std::string> names;
    for (unsigned vk : keyboard) {
        rec.clear();
        simulateKey(win, vk, true, false, false, false, nullptr);
        simulateKey(win, vk, false, false, false, false, nullptr);
        ASSERT_NE(last(WM_KEYDOWN), nullptr) << vk;
        EXPECT_EQ(last(WM_KEYDOWN)->w, vk);
        char name[64] = {};
        EXPECT_GT(getKeyNameText(vk, name, sizeof name), 0) << vk;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    // Every other code that reaches a window has a name as well.
    for (unsigned vk = 1; vk < 256; ++vk) {
        rec.clear();
        simulateKey(win, vk, true, false, false, false, nullptr);
        simulateKey(win, vk, false, false, false, false, nullptr);
        const Recorded* down = last(WM_KEYDOWN);
        // Some keys, Alt for one, arrive as a system key message instead. Codes that produce
        // neither message are skipped, as no window can receive them.
        if (!down) down = last(WM_SYSKEYDOWN);
        if (!down) continue;
        char name[64] = {};
        // The name is asked for the code that arrived rather than the one simulated, since the two
        // may differ.
        EXPECT_GT(getKeyNameText(static_cast<unsigned>(down->w), name, sizeof name), 0) << down->w;
    }
    char name[64];
    getKeyNameText(VK_PRIOR, name, sizeof name);
    EXPECT_STREQ(name, "Page Up");
    getKeyNameText(VK_NUMPAD0 + 3, name, sizeof name);
    EXPECT_STREQ(name, "Num 3");
    getKeyNameText(VK_APPS, name, sizeof name);
    EXPECT_STREQ(name, "Menu");
    // A return of 0 means that the code has no name, so callers can tell such a code from a named
    // key.
    EXPECT_EQ(getKeyNameText(0xE8, name, sizeof name), 0);  // no key of that code
}
