// Window objects: dispatch rules, the three finishing rules, binding, subclassing and dialogs.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/controls.h"
#include "platform/system.h"
#include "toolkit/window_object.h"

namespace {

// Creates real windows and dialogs and checks how messages reach the handlers of the object bound
// to each. A handler returns nonzero for handled and 0 for not handled; what the sender then
// receives differs between plain windows, subclassed controls and dialogs. Recorder logs messages
// in preFilter, whose 0 lets dispatch go on to the typed handlers that do the counting. The
// window's user data holds the object's raw address, so the tests destroy a window while its
// object is still in scope. The fixture must have registered "TkGeneral" before any window of that
// class is made.
struct Recorder : WindowObject {
    std::vector<unsigned> seen;
    int created = 0, sized = 0, userMsgs = 0, destroyed = 0;
    int lastW = 0, lastH = 0;
    unsigned lastUser = 0;
    std::thread::id userThread;
    int preFilter(unsigned m, WParam, LParam, LResult*) override
    {
        seen.push_back(m);
        return 0;
    }
    int onCreate(CreateStruct*) override
    {
        ++created;
        return 1;
    }
    int onSize(unsigned, int w, int h) override
    {
        ++sized;
        lastW = w;
        lastH = h;
        return 1;
    }
    int onUserMessage(unsigned m, WParam, LParam) override
    {
        ++userMsgs;
        lastUser = m;
        userThread = std::this_thread::get_id();
        return 1;
    }
    // Counts the call, then hands over to the base handler so that the default treatment of
    // destruction, including its handled answer, stays in force.
    int onDestroy() override
    {
        ++destroyed;
        return WindowObject::onDestroy();
    }
};

class ToolkitTest : public ::testing::Test {
protected:
    // Runs before each test, but the class is registered once per process, hence the static flag.
    // The flag is set after the assertion, so a failed registration is tried again by the next
    // test.
    void SetUp() override
    {
        ASSERT_TRUE(platformInitialise());
        static bool done = false;
        if (!done) {
            ASSERT_TRUE(
                registerWindowClass("TkGeneral", nullptr, nullptr, nullptr, 0xffffff, nullptr, CS_DBLCLKS));
            done = true;
        }
    }
};

TEST_F(ToolkitTest, MessagesBeforeNcCreateGetTheDefaultAnswer)
{
    Recorder r;
    ASSERT_TRUE(
        createWindowFor(&r, 0, "TkGeneral", "x", WS_OVERLAPPEDWINDOW, 0, 0, 120, 90, nullptr, nullptr));
    // The size-limit query came before the object was known: it never reached the object.
    ASSERT_FALSE(r.seen.empty());
    // The object first hears of its window at WM_NCCREATE, which is the point where binding takes
    // place. A message sent earlier has no object to go to.
    EXPECT_EQ(r.seen.front(), WM_NCCREATE);
    EXPECT_EQ(std::count(r.seen.begin(), r.seen.end(), WM_GETMINMAXINFO) > 0, true);  // later queries do
    EXPECT_EQ(r.created, 1);
    EXPECT_EQ(getWindowUserData(r.hwnd), reinterpret_cast<intptr_t>(&r));
    // The destroy handler runs inside this call, so the count can be checked at once without
    // processing pending messages.
    destroyWindow(r.hwnd);
    EXPECT_EQ(r.destroyed, 1);
}

TEST_F(ToolkitTest, DispatchSplitsParametersAndRoutesUserRange)
{
    Recorder r;
    ASSERT_TRUE(createWindowFor(&r, 0, "TkGeneral", "x", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
    // The width travels in the low word and the height in the high word: 321 is 0x141 and 123 is
    // 0x7B, giving 0x007B0141. onSize returns 1, yet the caller gets 0, because for a plain window
    // a handled message has the result 0.
    EXPECT_EQ(r.dispatchMessage(WM_SIZE, SIZE_RESTORED, makeLParam(321, 123)), 0);
    EXPECT_EQ(r.lastW, 321);
    EXPECT_EQ(r.lastH, 123);
    // Covers both ends of the user range, 0x400 and 0x7FFF, and a value near the top. The counter
    // is reset on each pass, so exactly one handler call per message is required.
    for (unsigned m : {0x400u, 0x7FF0u, 0x7FFFu}) {
        r.userMsgs = 0;
        EXPECT_EQ(r.dispatchMessage(m, 1, 2), 0);
        EXPECT_EQ(r.userMsgs, 1) << m;
    }
    r.userMsgs = 0;
    r.dispatchMessage(0x8000, 0, 0);  // beyond the user range: no handler slot
    EXPECT_EQ(r.userMsgs, 0);
    destroyWindow(r.hwnd);
}

// A window refused during creation leaves its object unbound.
struct RefusesCreation : WindowObject {
    // Lets one object first refuse and then accept. When this is false the handler returns 0,
    // meaning not handled, and the default treatment lets creation go on.
    bool atNc = true;
    int onNcCreate(CreateStruct*) override { return atNc ? 1 : 0; }  // handled with result 0: refused
};

TEST_F(ToolkitTest, RefusedCreationLeavesTheObjectUnbound)
{
    RefusesCreation r;
    EXPECT_FALSE(createWindowFor(&r, 0, "TkGeneral", "x", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
    // A null hwnd is what makes the object reusable: the second creation below binds the very same
    // object.
    EXPECT_EQ(r.hwnd, nullptr);
    r.atNc = false;
    ASSERT_TRUE(createWindowFor(&r, 0, "TkGeneral", "x", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
    EXPECT_TRUE(isWindow(r.hwnd));
    destroyWindow(r.hwnd);
}

struct PlainDestroy : WindowObject {};

// A procedure standing in for a control's own behaviour.
std::vector<unsigned>* g_ownProcSeen = nullptr;
// Logs before answering, so finding a message in the log proves that it got past the subclassing
// object. The answer 77 to WM_USER + 1 is a marker by which a sender can recognise this procedure.
// With a null log pointer it answers without recording.
LResult ownProc(WindowHandle w, unsigned m, WParam wp, LParam lp)
{
    if (g_ownProcSeen) g_ownProcSeen->push_back(m);
    if (m == WM_USER + 1) return 77;
    return defWindowProc(w, m, wp, lp);
}

// Counts key presses and, through eat, decides whether each one stops here or goes on to the
// control's own procedure. The count rises in both cases.
struct KeyEater : SubclassedControl {
    bool eat = true;
    int keys = 0;
    int onKeyDown(unsigned, LParam) override
    {
        ++keys;
        return eat ? 1 : 0;
    }
};

TEST_F(ToolkitTest, SubclassedControlPassesOnlyUnhandledMessagesOn)
{
    WindowHandle parent =
        createWindowEx(0, "TkGeneral", "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    WindowHandle child;
    ASSERT_TRUE(createPlainChild(&child, 0, "TkGeneral", WS_VISIBLE, {0, 0, 10, 10}, parent, 5));
    // Must come before the attach, which saves the procedure it finds in place. Unhandled messages
    // are passed to that saved procedure, and detaching puts it back.
    setWindowProc(child, ownProc);
    std::vector<unsigned> seen;
    g_ownProcSeen = &seen;
    KeyEater c;
    ASSERT_TRUE(attachToControl(&c, parent, 5));
    EXPECT_EQ(c.hwnd, child);
    // Unhandled control messages keep the control's own results.
    EXPECT_EQ(sendMessage(child, WM_USER + 1, 0, 0), 77);
    // onDestroy's default counts as handled: the control's own procedure never sees WM_DESTROY.
    seen.clear();
    // This delivers only the message. The child goes on existing and stays attached, as the key
    // checks that follow rely on both.
    sendMessage(child, WM_DESTROY, 0, 0);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), WM_DESTROY) == seen.end());
    sendMessage(child, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), static_cast<unsigned>(WM_KEYDOWN)) == seen.end());
    // From here the handler reports the key as not handled, so the same message that was missing
    // from the log a moment ago must now appear in it.
    c.eat = false;
    sendMessage(child, WM_KEYDOWN, 'A', 0);
    EXPECT_FALSE(std::find(seen.begin(), seen.end(), static_cast<unsigned>(WM_KEYDOWN)) == seen.end());
    // Detaching undoes both halves of the attach: the window gets its saved procedure back and the
    // object forgets the window.
    detachFromControl(&c);
    EXPECT_EQ(getWindowProc(child), &ownProc);
    EXPECT_EQ(c.hwnd, nullptr);
    // Later tests use ownProc too, so the global must not keep pointing at this test's local
    // vector. Destroying the parent also sends messages to the child, which is running ownProc
    // again by now.
    g_ownProcSeen = nullptr;
    destroyWindow(parent);
}

// A control object that outlives its control leaves alone a window that another object has taken since
// (a new window at the old address): destroying the stale object neither restores its saved procedure
// there nor clears the new owner's slot.
TEST_F(ToolkitTest, StaleControlObjectLeavesAnotherOwnersWindowAlone)
{
    WindowHandle parent =
        createWindowEx(0, "TkGeneral", "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    WindowHandle child;
    ASSERT_TRUE(createPlainChild(&child, 0, "TkGeneral", WS_VISIBLE, {0, 0, 10, 10}, parent, 6));
    setWindowProc(child, ownProc);
    KeyEater other;
    {
        // Held in an inner scope so that its destructor runs while the child window still exists,
        // which is the situation under test.
        auto stale = std::make_unique<KeyEater>();
        ASSERT_TRUE(attachToControl(stale.get(), parent, 6));
        // The window now belongs to another object, as a window made at a reused address would.
        setWindowUserData(child, reinterpret_cast<intptr_t>(&other));
        // Attaching already installs commonWindowProc, so the procedure alone cannot tell two
        // owners apart. What differs is the address in the window's user data.
        setWindowProc(child, commonWindowProc);
    }
    EXPECT_EQ(getWindowProc(child), &commonWindowProc);
    EXPECT_EQ(getWindowUserData(child), reinterpret_cast<intptr_t>(&other));
    // Its own object still detaches normally.
    KeyEater mine;
    // Clears the slot and reinstalls ownProc, so the child is an unowned control again before the
    // ordinary attach and detach are checked.
    setWindowUserData(child, 0);
    setWindowProc(child, ownProc);
    ASSERT_TRUE(attachToControl(&mine, parent, 6));
    EXPECT_EQ(getWindowProc(child), &commonWindowProc);
    detachFromControl(&mine);
    EXPECT_EQ(getWindowProc(child), &ownProc);
    EXPECT_EQ(getWindowUserData(child), 0);
    destroyWindow(parent);
}

TEST_F(ToolkitTest, SubclassedEditKeepsOrLosesTypedKeysThroughRealEvents)
{
    WindowHandle parent =
        createWindowEx(0, "TkGeneral", "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    WindowHandle edit =
        createWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 100, 20, parent,
                       reinterpret_cast<MenuHandle>(static_cast<intptr_t>(1001)), nullptr);
    ASSERT_TRUE(edit);
    KeyEater c;
    ASSERT_TRUE(attachToControl(&c, parent, 1001));
    // The edit needs the focus, and the messages this causes are processed first, so that the
    // simulated keys meet a settled window.
    setFocus(edit);
    processPendingMessages();
    simulateKey(edit, 'Q', true, false, false, false, "q");
    simulateKey(edit, 'Q', false, false, false, false, "q");
    char buf[16];
    getWindowText(edit, buf, sizeof buf);
    // Eating the key press also suppresses its character: no "q" arrives in the edit although the
    // event carried that text.
    EXPECT_STREQ(buf, "");
    // One press and one release give a count of 1, because a release does not go through
    // onKeyDown.
    EXPECT_EQ(c.keys, 1);
    c.eat = false;
    simulateKey(edit, 'Q', true, false, false, false, "q");
    simulateKey(edit, 'Q', false, false, false, false, "q");
    getWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "q");
    destroyWindow(parent);
}

// Dialogs ---------------------------------------------------------------------------------------------

const DialogControl kControls[] = {
    {"EDIT", "", 1001, 5, 5, 60, 12, WS_TABSTOP | WS_BORDER, 0, false},
    {"BUTTON", "OK", IDOK, 5, 25, 40, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, 0, false},
    {"BUTTON", "ｷｬﾝｾﾙ", IDCANCEL, 50, 25, 40, 14, WS_TABSTOP, 0, false},
};
// The template is found by its id, 9001, once it has been registered. The last value must equal
// the number of entries in kControls and has to be changed along with that table.
const DialogTemplate kTemplate{9001, "テスト", 0, 0,         100, 50, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               0,    nullptr,  9, kControls, 3};

// Gives each kind of answer a recognisable value, so a test can tell which of them the dialog
// dispatch passes on. initAnswer can be set by the test before the dialog gets WM_INITDIALOG.
struct TestDialog : DialogObject {
    LResult initAnswer = 1;
    int commands = 0;
    int lastCommand = 0;
    int onInitDialog(LResult* result) override
    {
        *result = initAnswer;
        return 1;
    }
    int onCommand(int id, int, WindowHandle) override
    {
        ++commands;
        lastCommand = id;
        // The command id becomes the result of the modal run. Other commands are counted and leave
        // the dialog open.
        if (id == IDOK || id == IDCANCEL) endDialog(this, id);
        return 1;
    }
    // Stores 42 and reports handled. Dispatch returns the handled flag, so the 42 must not appear
    // as its return value.
    int onNotify(int, NotifyHeader*, LResult* result) override
    {
        *result = 42;
        return 1;
    }
};

TEST_F(ToolkitTest, DialogFinishingRules)
{
    // No window is created here: the messages go straight into the object, which shows that the
    // finishing rules don't depend on a live dialog.
    TestDialog d;
    d.initAnswer = 5;
    EXPECT_EQ(d.dispatchMessage(WM_INITDIALOG, 0, 0), 5);  // the handler's result unchanged
    NotifyHeader h;
    EXPECT_EQ(d.dispatchMessage(WM_NOTIFY, 3, reinterpret_cast<LParam>(&h)), 1);  // handled flag, not 42
    EXPECT_EQ(d.dispatchMessage(WM_PAINT, 0, 0), 0);                              // not handled
}

TEST_F(ToolkitTest, InitDialogAnswerOneFocusesTheFirstControl)
{
    registerDialogTemplate(&kTemplate);
    TestDialog d;
    ASSERT_TRUE(createModelessDialog(&d, 9001, nullptr));
    EXPECT_EQ(getDialogUserData(d.hwnd), reinterpret_cast<intptr_t>(&d));
    showWindow(d.hwnd, SW_SHOW);
    processPendingMessages();
    // onInitDialog left its answer at 1, which asks the dialog code to choose the focus itself. It
    // takes 1001, the first control in the table with WS_TABSTOP.
    EXPECT_EQ(getFocus(), getDlgItem(d.hwnd, 1001));
    // Controls are laid out in dialog units.
    WinRect r;
    getWindowRect(getDlgItem(d.hwnd, IDOK), &r);
    // The template gives the OK button a width of 40 units. More than 40 pixels on screen shows
    // that the units were converted and not used directly as pixels.
    EXPECT_GT(r.width(), 40);
    destroyWindow(d.hwnd);
}

struct KeyScript {
    unsigned vk;
};

// runModalDialog does not return until the dialog ends, so the key has to be pressed from inside
// its loop by this hook. Other kinds of modal state are ignored. ctx must point to a KeyScript
// that lives as long as the hook is set.
void pressInModal(int kind, WindowHandle w, void* ctx)
{
    if (kind != ModalDialog) return;
    auto* s = static_cast<KeyScript*>(ctx);
    simulateKey(w, s->vk, true, false, false, false, nullptr);
}

TEST_F(ToolkitTest, ModalDialogEnterAndEscapeBecomeCommands)
{
    registerDialogTemplate(&kTemplate);
    for (unsigned vk : {VK_RETURN, VK_ESCAPE}) {
        KeyScript s{vk};
        setModalHook(pressInModal, &s);
        TestDialog d;
        intptr_t r = runModalDialog(&d, 9001, nullptr);
        // Enter arrives as the command IDOK and Escape as IDCANCEL. onCommand passes the id to
        // endDialog, and the modal run returns it.
        EXPECT_EQ(r, vk == VK_RETURN ? IDOK : IDCANCEL);
        EXPECT_EQ(d.hwnd, nullptr);
    }
    // The hook still holds the address of the last KeyScript, which went out of scope with the
    // loop.
    setModalHook(nullptr, nullptr);
}

TEST_F(ToolkitTest, KeyboardRefusingControlClaimsKeysAndDropsThem)
{
    KeyboardRefusingControl c;
    // For this query the value itself is the answer, so dispatch returns the handler's code and
    // not the 0 that a handled key press gives below.
    LResult code = c.dispatchMessage(WM_GETDLGCODE, 0, 0);
    EXPECT_EQ(code, 0x2084);
    EXPECT_EQ(c.dispatchMessage(WM_KEYDOWN, VK_SPACE, 0), 0);  // handled, result 0
    EXPECT_EQ(keepCaptionActive(false), 1);
    EXPECT_EQ(keepCaptionActive(true), 0);
}

TEST_F(ToolkitTest, PostFromWorkerReachesHandlerOnUiThread)
{
    Recorder r;
    ASSERT_TRUE(createWindowFor(&r, 0, "TkGeneral", "x", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
    std::thread t([&]() { postMessage(r.hwnd, WM_USER + 9, 0, 0); });
    // Joining first guarantees that the message has been posted. The count of 0 that follows then
    // means that posting only queues it and does not run the handler on the worker.
    t.join();
    EXPECT_EQ(r.userMsgs, 0);
    processPendingMessages();
    EXPECT_EQ(r.userMsgs, 1);
    EXPECT_EQ(r.lastUser, WM_USER + 9);
    // The handler ran in the thread that processed the queue, not in the one that posted the
    // message.
    EXPECT_EQ(r.userThread, std::this_thread::get_id());
    destroyWindow(r.hwnd);
}

}  // namespace

namespace {

// Order matters for the last EDIT and the spin after it: UDS_AUTOBUDDY takes the preceding control
// as buddy, so 25 must stay directly before 26. The ids must be unique, since the test looks each
// control up by its id.
const DialogControl kEveryControl[] = {
    {"BUTTON", "押す", 10, 0, 0, 40, 14, BS_PUSHBUTTON | WS_TABSTOP, 0, false},
    {"BUTTON", "既定", 11, 0, 0, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, false},
    {"BUTTON", "チェック", 12, 0, 0, 40, 10, BS_AUTOCHECKBOX | WS_TABSTOP, 0, false},
    {"BUTTON", "ラジオ", 13, 0, 0, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP, 0, false},
    {"BUTTON", "枠", 14, 0, 0, 80, 40, BS_GROUPBOX, 0, false},
    {"BUTTON", "", 15, 0, 0, 20, 14, BS_OWNERDRAW, 0, false},
    {"STATIC", "文字", 16, 0, 0, 40, 8, SS_LEFT, 0, false},
    {"STATIC", "", 17, 0, 0, 40, 8, SS_OWNERDRAW, 0, false},
    {"STATIC", "", 18, 0, 0, 40, 8, SS_ETCHEDFRAME, 0, false},
    {"EDIT", "", 19, 0, 0, 40, 12, ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, 0, false},
    {"EDIT", "", 20, 0, 0, 40, 30, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, 0, false},
    {"COMBOBOX", "", 21, 0, 0, 40, 80, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0, false},
    {"LISTBOX", "", 22, 0, 0, 40, 40, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0, false},
    {"SysListView32", "", 23, 0, 0, 80, 40, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, false},
    {"SysTabControl32", "", 24, 0, 0, 80, 40, 0, 0, false},
    {"EDIT", "", 25, 0, 0, 30, 12, ES_NUMBER, 0, false},
    {"msctls_updown32", "", 26, 0, 0, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, false},
    {"msctls_progress32", "", 27, 0, 0, 80, 8, 0, 0, false},
    {"SCROLLBAR", "", 28, 0, 0, 80, 10, SBS_HORZ, 0, false},
    {"ToolbarWindow32", "", 29, 0, 0, 80, 16, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE, 0, false},
    {"tooltips_class32", "", 30, 0, 0, 0, 0, 0, 0, true},
};
const DialogTemplate kEveryTemplate{9300,
                                    "全部",
                                    0,
                                    0,
                                    200,
                                    200,
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                    0,
                                    "ＭＳ Ｐゴシック",
                                    9,
                                    kEveryControl,
                                    static_cast<int>(std::size(kEveryControl))};

TEST_F(ToolkitTest, EveryControlClassCanComeFromATemplate)
{
    registerDialogTemplate(&kEveryTemplate);
    DialogObject d;
    ASSERT_TRUE(createModelessDialog(&d, 9300, nullptr));
    // Walks the same table the dialog was built from, so a new entry is checked without further
    // code. The class name must come back spelled exactly as in the table.
    for (const DialogControl& c : kEveryControl) {
        WindowHandle h = getDlgItem(d.hwnd, c.id);
        ASSERT_TRUE(h) << c.className;
        EXPECT_STREQ(getClassName(h), c.className);
        EXPECT_EQ(getParent(h), d.hwnd);
        // Every control has the dialog's font.
        EXPECT_EQ(sendMessage(h, WM_GETFONT, 0, 0), sendMessage(d.hwnd, WM_GETFONT, 0, 0)) << c.className;
    }
    // The spin found its buddy: the edit created just before it.
    EXPECT_EQ(reinterpret_cast<WindowHandle>(sendDlgItemMessage(d.hwnd, 26, UDM_GETBUDDY, 0, 0)),
              getDlgItem(d.hwnd, 25));
    EXPECT_FALSE(isWindowVisible(getDlgItem(d.hwnd, 30)));
    destroyWindow(d.hwnd);
}

}  // namespace

namespace {

// Records where a press landed and lets the test choose whether the list sees it. The initial
// lastY of -1 cannot be mistaken for the row clicked in the test.
struct ClickEater : SubclassedControl {
    bool eat = true;
    int presses = 0, lastY = -1;
    int onLButtonDown(unsigned, int, int y) override
    {
        ++presses;
        lastY = y;
        return eat ? 1 : 0;
    }
};

TEST_F(ToolkitTest, SubclassedListSeesClicksInItsScrolledArea)
{
    WindowHandle parent =
        createWindowEx(0, "TkGeneral", "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr);
    WindowHandle list =
        createWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 150, 150, parent,
                       reinterpret_cast<MenuHandle>(static_cast<intptr_t>(40)), nullptr);
    ASSERT_TRUE(list);
    for (const char* s : {"a", "b", "c"}) sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(s));
    processPendingMessages();
    WinRect item;
    ASSERT_EQ(sendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LParam>(&item)), 1);
    // Aims at the vertical middle of row 1, so that small differences in row height or border
    // cannot move the click to a neighbouring row.
    int y = (item.top + item.bottom) / 2, x = item.left + 5;
    ClickEater c;
    ASSERT_TRUE(attachToControl(&c, parent, 40));
    simulateMouse(list, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    simulateMouse(list, WM_LBUTTONUP, x, y, 0);
    EXPECT_EQ(c.presses, 1);
    EXPECT_EQ(c.lastY, y);  // client coordinates of the list
    // The eaten press never reached the list, so nothing is selected. The release was not
    // intercepted, and it selects nothing on its own.
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    c.eat = false;
    simulateMouse(list, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    simulateMouse(list, WM_LBUTTONUP, x, y, 0);
    // The same click with eat off selects row 1, which shows that the earlier lack of a selection
    // came from the handler and not from a missed position.
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 1);
    destroyWindow(parent);
}

}  // namespace
