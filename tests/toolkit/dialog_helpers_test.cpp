// Dialog helpers: scroll rule, field getters, client sizing, system menu trim, file panes.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <clocale>
#include <cstdio>
#include <string>
#include <filesystem>
#include <fstream>

#include "core/text_codec.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "settings/app_settings.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/file_panes.h"
#include "toolkit/window_object.h"

namespace {

// The window class is registered once for the whole process: the static flag outlives the fixture
// object, which is built anew for each test. The flag is set after the assertion, so a failed
// registration is tried again by the next test.
class HelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformInitialise());
        static bool done = false;
        if (!done) {
            ASSERT_TRUE(registerWindowClass("TkHelper", nullptr, nullptr, nullptr, 0xffffff, nullptr, 0));
            done = true;
        }
    }
};

TEST_F(HelperTest, ScrollToFollowsTheCodesAndKeepsTheLastPage)
{
    WindowHandle w = createWindowEx(0, "TkHelper", "s", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                    200, 200, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    ScrollBarRef v{w, SB_VERT};
    // With a range of 0 to 100 and a page of 20, the last position that still shows a full page is
    // 100 - 20 + 1 = 81.
    setScrollRange(w, SB_VERT, 0, 100, 20, false);
    struct Case {
        int start;
        unsigned code;
        int thumb;
        int expect;
    };
    // Page moves add or take 20 and stop at the ends, so 10 goes to 0 and not to -10. The thumb
    // position counts only for the two thumb codes: 95 is cut to 81, while the 7 passed with
    // SB_ENDSCROLL is ignored and the bar stays at 40.
    const Case cases[] = {
        {81, SB_LINEDOWN, 0, 81},  // max + 1 < page + p: back to max − page + 1
        {50, SB_LINEDOWN, 0, 51},   {50, SB_LINEUP, 0, 49},
        {50, SB_PAGEDOWN, 0, 70},   {10, SB_PAGEUP, 0, 0},
        {50, SB_TOP, 0, 0},         {50, SB_BOTTOM, 0, 81},
        {0, SB_THUMBTRACK, 33, 33}, {0, SB_THUMBPOSITION, 95, 81},
        {40, SB_ENDSCROLL, 7, 40},
    };
    for (const Case& c : cases) {
        // Each case sets its own start, so the cases do not depend on their order.
        setScrollPos(w, SB_VERT, c.start, false);
        EXPECT_EQ(scrollTo(v, c.code, c.thumb, nullptr), c.expect) << c.code << " from " << c.start;
        EXPECT_EQ(getScrollPos(w, SB_VERT), c.expect);
    }
    // A message naming a control is not for a window bar.
    EXPECT_EQ(scrollTo(v, SB_LINEDOWN, 0, w), -1);
    // A scroll-bar control answers only its own messages.
    WindowHandle sb = createWindowEx(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, 0, 0, 16, 100, w,
                                     reinterpret_cast<MenuHandle>(static_cast<intptr_t>(7)), nullptr);
    ASSERT_TRUE(sb);
    // Range 0 to 15 with a page of 3 puts the last position at 15 - 3 + 1 = 13.
    setScrollRange(sb, SB_CTL, 0, 15, 3, false);
    ScrollBarRef c{sb, SB_CTL};
    // A null control stands for the window's own bar, so this message is refused. The position is
    // still 0 afterwards, which is why the next line step gives 1.
    EXPECT_EQ(scrollTo(c, SB_LINEDOWN, 0, nullptr), -1);
    EXPECT_EQ(scrollTo(c, SB_LINEDOWN, 0, sb), 1);
    EXPECT_EQ(scrollTo(c, SB_BOTTOM, 0, sb), 13);
    destroyWindow(w);
}

// Order matters in this table. WS_GROUP on control 200 opens the radio group that 201 and 202
// belong to, and UDS_AUTOBUDDY makes the spin control 301 take the control just before it, the
// edit 300, as its buddy.
const DialogControl kFieldControls[] = {
    {"EDIT", "", 100, 2, 2, 60, 12, WS_TABSTOP, 0, false},
    {"EDIT", "", 101, 2, 16, 60, 12, WS_TABSTOP, 0, false},
    {"BUTTON", "a", 200, 2, 30, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP, 0, false},
    {"BUTTON", "b", 201, 2, 40, 30, 10, BS_AUTORADIOBUTTON, 0, false},
    {"BUTTON", "c", 202, 2, 50, 30, 10, BS_AUTORADIOBUTTON, 0, false},
    {"EDIT", "", 300, 70, 2, 40, 12, ES_NUMBER, 0, false},
    {"msctls_updown32", "", 301, 110, 2, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT, 0, false},
};
// The dialogs are created by the number 9200, and the final 7 has to match the rows of
// kFieldControls.
const DialogTemplate kFieldTemplate{9200, "fields",       0, 0, 140, 70, WS_POPUP | WS_CAPTION, 0, nullptr,
                                    9,    kFieldControls, 7};

TEST_F(HelperTest, FieldGettersClampAndCut)
{
    registerDialogTemplate(&kFieldTemplate);
    DialogObject d;
    ASSERT_TRUE(createModelessDialog(&d, 9200, nullptr));
    WindowHandle h = d.hwnd;
    struct IntCase {
        const char* text;
        bool isSigned;
        int expect;
    };
    // Unsigned cases are read with the limits 1 to 1000 and signed ones with -500 to 1000. Text
    // without a number counts as 0 before the limits apply, so "abc" gives 1 in an unsigned field,
    // while "-" gives 0 in a signed one.
    const IntCase ints[] = {{"50", false, 50},
                            {"5000", false, 1000},
                            {"", false, 1},
                            {"abc", false, 1},
                            {"-30", true, -30},
                            {"-3000", true, -500},
                            {"  12", false, 12},
                            // Numbers beyond 32 bits clamp to the near end like any other out-of-range value.
                            {"3000000000", false, 1000},
                            {"99999999999", false, 1000},
                            {"99999999999", true, 1000},
                            {"-99999999999", true, -500},
                            {"-", true, 0},
                            {"-x", true, 0}};
    for (const IntCase& c : ints) {
        setDlgItemText(h, 100, c.text);
        EXPECT_EQ(getIntField(h, 100, c.isSigned, c.isSigned ? -500 : 1, 1000), c.expect) << c.text;
    }
    setDlgItemText(h, 100, "2.75");
    EXPECT_FLOAT_EQ(getNumberField(h, 100), 2.75f);
    // Text cut without splitting a character: "あいう" is 9 bytes in UTF-8, 6 in Shift-JIS.
    setDlgItemText(h, 101, "あいう");
    EXPECT_EQ(getTextField(h, 101, 6), "あ");                   // 5 bytes allowed: one 3-byte character
    EXPECT_EQ(getTextFieldSjis(h, 101, 4), utf8ToCp932("あ"));  // 3 bytes allowed: one 2-byte character
    EXPECT_EQ(getTextFieldSjis(h, 101, 7), utf8ToCp932("あいう"));
    // Radio group.
    EXPECT_EQ(firstChecked(h, 200, 3), -1);
    // firstChecked returns the place within the group and not the control id: 201 is the second of
    // the three from 200, so the answer is 1, and -1 means none is checked.
    checkDlgButton(h, 201, BST_CHECKED);
    EXPECT_EQ(firstChecked(h, 200, 3), 1);
    simulateClick(getDlgItem(h, 202));
    EXPECT_EQ(firstChecked(h, 200, 3), 2);  // auto radio buttons of one group exclude each other
    EXPECT_EQ(isDlgButtonChecked(h, 201), BST_UNCHECKED);
    // Spin with a 32-bit range follows and sets its buddy.
    setSpinRange(h, 301, -100000, 100000);
    // 99999 does not fit in 16 bits, hence the 32-bit message; the value must then show up as text
    // in the buddy.
    sendDlgItemMessage(h, 301, UDM_SETPOS32, 0, 99999);
    char buf[32];
    getDlgItemText(h, 300, buf, sizeof buf);
    EXPECT_STREQ(buf, "99999");
    // The other direction: the position is taken from the buddy's text, and 250000 is cut to the
    // top of the range.
    setDlgItemText(h, 300, "250000");
    EXPECT_EQ(sendDlgItemMessage(h, 301, UDM_GETPOS32, 0, 0), 100000);
    destroyWindow(h);
}

// Decimal fields read with a point in every locale; text that is not a finite decimal number reads 0.
TEST_F(HelperTest, NumberFieldReadsDecimalPointWhateverTheLocale)
{
    registerDialogTemplate(&kFieldTemplate);
    DialogObject d;
    ASSERT_TRUE(createModelessDialog(&d, 9200, nullptr));
    struct NumCase {
        const char* text;
        float expect;
    };
    // Leading blanks, a sign and a bare ".5" are accepted. Hexadecimal, "nan" and "inf" are forms
    // the C library's strtod would take, yet they must read as 0 here.
    const NumCase nums[] = {{"2.75", 2.75f}, {" 12.5", 12.5f}, {".5", 0.5f},  {"-1.25", -1.25f},
                            {"+3", 3.0f},    {"0x10", 0.0f},   {"nan", 0.0f}, {"inf", 0.0f},
                            {"", 0.0f},      {"abc", 0.0f}};
    // A locale with a decimal comma, where one is installed; the C library's own parsing would read 2 there.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    bool comma = false;
    // setlocale returns null for a locale that is not installed and changes nothing, so the loop
    // stops at the first name that works.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    // With a comma locale in force the table runs twice, first there and then in "C". Without one
    // it runs once in the current locale.
    for (int pass = 0; pass < (comma ? 2 : 1); ++pass) {
        if (pass == 1) std::setlocale(LC_NUMERIC, "C");
        for (const NumCase& c : nums) {
            setDlgItemText(d.hwnd, 100, c.text);
            EXPECT_FLOAT_EQ(getNumberField(d.hwnd, 100), c.expect) << c.text << " pass " << pass;
        }
    }
    // The saved name is a copy in a string, because later setlocale calls may overwrite the text
    // it returned earlier. The locale belongs to the whole process, so it is put back for the
    // tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    destroyWindow(d.hwnd);
}

TEST_F(HelperTest, ClientSizeAndSystemMenuTrim)
{
    WindowHandle w = createWindowEx(0, "TkHelper", "c", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 200, 200,
                                    nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    // The long range gives the vertical bar something to scroll, so the outer size has to allow
    // for the bar as well as the frame if the client area is to be exactly 150 by 120.
    setScrollRange(w, SB_VERT, 0, 1000, 10, false);
    ASSERT_TRUE(setClientSize(w, 150, 120));
    WinRect c;
    getClientRect(w, &c);
    EXPECT_EQ(c.width(), 150);
    EXPECT_EQ(c.height(), 120);
    trimSystemMenu(w);
    MenuHandle m = getSystemMenu(w);
    // The count is asserted first, so the positions read below exist; what stays is Move, Size and
    // Close, in that order.
    ASSERT_EQ(getMenuItemCount(m), 3);
    EXPECT_EQ(getMenuItemId(m, 0), static_cast<int>(SC_MOVE));
    EXPECT_EQ(getMenuItemId(m, 1), static_cast<int>(SC_SIZE));
    EXPECT_EQ(getMenuItemId(m, 2), static_cast<int>(SC_CLOSE));
    destroyWindow(w);
}

// The backslash goes only when the path is nothing but a drive root. "C:\a" is longer and keeps
// it, and a lone "/" is kept, since stripping it would leave an empty path.
TEST(DriveRoot, StripsOnlyThreeCharacterRoots)
{
    EXPECT_EQ(stripDriveRootBackslash("C:\\"), "C:");
    EXPECT_EQ(stripDriveRootBackslash("C:\\a"), "C:\\a");
    EXPECT_EQ(stripDriveRootBackslash("/"), "/");
}

// Each tab becomes a zero byte and two zeros end the list. The expected text has zeros inside, so
// its length is given: 10 + 1 + 5 + 1 + 3 + 1 + 3 + 2 = 26.
TEST(Filters, TabsBecomeZeroSeparators)
{
    std::string f = filterFromTabs("PNG(*.png)\t*.png\tAll\t*.*");
    EXPECT_EQ(f, std::string("PNG(*.png)\0*.png\0All\0*.*\0\0", 26));
}

// File panes ------------------------------------------------------------------------------------------

struct PaneScript {
    // The script works both ways: target, cancel, jpegText, pngText and setCheck tell the hook
    // what to do, and the other members hold what it found in the dialog.
    std::string target;
    bool cancel = false;
    int jpeg = -1, png = -1;
    bool checked = false;
    std::string jpegText, pngText;
    bool setCheck = false;
    WindowHandle pane = nullptr;
    WinRect dialogRect;
};

// Runs as the modal hook while the save dialog is open and acts as the user. It first records the
// pane's starting values, then either cancels or fills in the fields and accepts. Other kinds of
// modal window are left alone.
void savePaneScript(int kind, WindowHandle dialog, void* ctx)
{
    auto* s = static_cast<PaneScript*>(ctx);
    if (kind != ModalSaveFile) return;
    WindowHandle pane = getChildAt(dialog, 0);
    s->pane = pane;
    ASSERT_TRUE(pane);
    bool ok = false;
    s->jpeg = getDlgItemInt(pane, 1001, &ok, false);
    s->png = getDlgItemInt(pane, 1003, &ok, false);
    s->checked = isDlgButtonChecked(pane, 1005) == BST_CHECKED;
    getWindowRect(dialog, &s->dialogRect);
    if (s->cancel) {
        cancelCommonDialog(dialog);
        return;
    }
    setDlgItemText(pane, 1001, s->jpegText.c_str());
    setDlgItemText(pane, 1003, s->pngText.c_str());
    // A click toggles the box, so it ends up checked only because SaveFlag starts at 0 in the
    // test.
    if (s->setCheck) simulateClick(getDlgItem(pane, 1005));
    fileDialogAccept(dialog, s->target.c_str());
}

TEST(FilePanes, SavePaneStoresOnlyOnConfirmation)
{
    ASSERT_TRUE(platformInitialise());
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("linetta_pane_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AppSettings s;
    s.JPEGQua = 70;
    s.PNGComp = 4;
    s.SaveFlag = 0;

    PaneScript cancel;
    cancel.cancel = true;
    setModalHook(savePaneScript, &cancel);
    std::string path;
    EXPECT_FALSE(saveFileWithOptions(nullptr, s, "PNG\t*.png", "png", dir.string(), "", &path));
    EXPECT_EQ(cancel.jpeg, 70);
    EXPECT_EQ(cancel.png, 4);
    EXPECT_FALSE(cancel.checked);
    EXPECT_EQ(s.JPEGQua, 70);
    EXPECT_EQ(s.PNGComp, 4);
    EXPECT_EQ(s.SaveFlag, 0);
    // Centred in the work area.
    WinRect work;
    getWorkArea(&work);
    EXPECT_EQ(cancel.dialogRect.left, work.left + (work.width() - cancel.dialogRect.width()) / 2);

    PaneScript ok;
    ok.target = (dir / "out").string();
    ok.jpegText = "150";  // clamped to 100
    ok.pngText = "3";
    ok.setCheck = true;
    setModalHook(savePaneScript, &ok);
    EXPECT_TRUE(saveFileWithOptions(nullptr, s, "PNG\t*.png", "png", dir.string(), "", &path));
    EXPECT_EQ(path, (dir / "out.png").string());  // default extension appended
    EXPECT_EQ(s.JPEGQua, 100);
    EXPECT_EQ(s.PNGComp, 3);
    EXPECT_EQ(s.SaveFlag, 1);
    setModalHook(nullptr, nullptr);
    fs::remove_all(dir);
}

struct OverwriteScript {
    std::string target;
    int answer;
    int boxes = 0;
    std::string text;
};

// Accepting an existing file brings up the overwrite question, which calls this same hook again
// for the message box before fileDialogAccept returns. After a No the save dialog is still open
// and has to be cancelled, or saveFileDialog would not come back.
void overwriteHook(int kind, WindowHandle w, void* ctx)
{
    auto* s = static_cast<OverwriteScript*>(ctx);
    if (kind == ModalSaveFile) {
        fileDialogAccept(w, s->target.c_str());
        if (isWindowVisible(w)) cancelCommonDialog(w);  // refused overwrite: the dialog stayed open
    } else if (kind == ModalMessageBox) {
        ++s->boxes;
        char buf[256];
        getMessageBoxText(w, buf, sizeof buf);
        s->text = buf;
        answerMessageBox(w, s->answer);
    }
}

TEST(FilePanes, SaveDialogConfirmsOverwriting)
{
    ASSERT_TRUE(platformInitialise());
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("linetta_ow_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path existing = dir / "a.png";
    std::ofstream(existing) << "x";
    // Both answers run against the same existing file: No must end in false and Yes in true with
    // the path, each after exactly one question.
    for (int answer : {IDNO, IDYES}) {
        OverwriteScript s{existing.string(), answer, 0, {}};
        setModalHook(overwriteHook, &s);
        std::string path;
        bool ok = saveFileDialog(nullptr, "PNG\t*.png", "png", dir.string(), true, &path);
        EXPECT_EQ(s.boxes, 1);
        EXPECT_NE(s.text.find("a.png"), std::string::npos);
        EXPECT_EQ(ok, answer == IDYES);
        if (ok) {
            EXPECT_EQ(path, existing.string());
        }
    }
    setModalHook(nullptr, nullptr);
    fs::remove_all(dir);
}

TEST(MessageBoxes, WarnAndAskReturnTheAnswer)
{
    ASSERT_TRUE(platformInitialise());
    struct S {
        std::string text;
    } s;
    // A lambda without captures can serve as a plain function pointer, so the test's state travels
    // through the context pointer. The text is copied out before the box is answered.
    setModalHook(
        [](int kind, WindowHandle w, void* ctx) {
            if (kind != ModalMessageBox) return;
            char buf[128];
            getMessageBoxText(w, buf, sizeof buf);
            static_cast<S*>(ctx)->text = buf;
            answerMessageBox(w, IDNO);
        },
        &s);
    // The default button is the third, Cancel, so getting IDNO back shows that the given answer is
    // returned and not the default.
    EXPECT_EQ(ask(nullptr, "保存しますか？", "確認", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3), IDNO);
    EXPECT_EQ(s.text, "保存しますか？");
    setModalHook(
        [](int kind, WindowHandle w, void*) {
            if (kind == ModalMessageBox) answerMessageBox(w, IDOK);
        },
        nullptr);
    StringEntry e{20200, "画像の読み込みに失敗"};
    registerStrings(&e, 1);
    EXPECT_STREQ(loadString(20200), "画像の読み込みに失敗");
    // An id that was not registered gives an empty string, not a null pointer.
    EXPECT_STREQ(loadString(1), "");
    warnString(20200);  // returns once answered
    setModalHook(nullptr, nullptr);
}

}  // namespace

namespace {

// Builds a 2 by 2 picture with 24 bits per pixel. Pixels are stored blue, green, red, so 0, 0, 255
// is red, and two pixels fill 6 bytes, padded to 8 because BMP rows are multiples of four. With
// the 54 header bytes the file has 54 + 2 * 8 = 70, the size in its third byte.
void writeRedBmp(const std::string& path)
{
    const uint8_t header[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                                0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    const uint8_t row[8] = {0, 0, 255, 0, 0, 255, 0, 0};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), 54);
    out.write(reinterpret_cast<const char*>(row), 8);
    out.write(reinterpret_cast<const char*>(row), 8);
}

struct PreviewScript {
    std::string picture;
    uint32_t shown = 0, cleared = 0;
    bool initiallyChecked = false;
};

// Rows lie one after another, so in a 100 by 60 area the centre is at 30 * 100 + 50 = 3050. The
// value returned on failure has its top byte set and so differs from both colours the test
// expects.
uint32_t centrePixel(WindowHandle w)
{
    std::vector<uint32_t> px;
    int width = 0, height = 0;
    if (!grabClientPixels(w, &px, &width, &height) || px.empty()) return 0xDEADBEEF;
    return px[static_cast<size_t>((height / 2) * width + width / 2)];
}

void previewHook(int kind, WindowHandle dialog, void* ctx)
{
    if (kind != ModalOpenFile) return;
    auto* s = static_cast<PreviewScript*>(ctx);
    WindowHandle pane = getChildAt(dialog, 0);
    if (!pane) {
        cancelCommonDialog(dialog);
        return;
    }
    s->initiallyChecked = isDlgButtonChecked(pane, 1002) == BST_CHECKED;
    fileDialogSelect(dialog, s->picture.c_str());
    // The picture is decoded on a worker and shown when its message arrives.
    for (int i = 0; i < 500 && centrePixel(getDlgItem(pane, 1001)) != 0xff0000u; ++i) {
        processPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    s->shown = centrePixel(getDlgItem(pane, 1001));
    simulateClick(getDlgItem(pane, 1002));  // preview off: the box turns grey
    s->cleared = centrePixel(getDlgItem(pane, 1001));
    cancelCommonDialog(dialog);
}

TEST(FilePanes, PreviewPaneShowsTheSelectionWhileTheBitIsSet)
{
    ASSERT_TRUE(platformInitialise());
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("linetta_prev_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    PreviewScript s;
    s.picture = (dir / "red.bmp").string();
    writeRedBmp(s.picture);
    AppSettings st;
    st.ViewFlag |= 0x0200;
    setModalHook(previewHook, &s);
    std::string path;
    EXPECT_FALSE(openFileWithPreview(nullptr, st, "BMP\t*.bmp", "bmp", dir.string(), &path));
    setModalHook(nullptr, nullptr);
    EXPECT_TRUE(s.initiallyChecked);
    EXPECT_EQ(s.shown, 0xff0000u);
    EXPECT_EQ(s.cleared, 0x808080u);
    EXPECT_EQ(st.ViewFlag & 0x0200, 0);
    fs::remove_all(dir);
}

TEST(FolderBrowser, ReturnsTheChosenFolder)
{
    ASSERT_TRUE(platformInitialise());
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("linetta_fold_" + std::to_string(::getpid()));
    fs::create_directories(dir / "inner");
    std::string target = (dir / "inner").string();
    setModalHook(
        [](int kind, WindowHandle w, void* ctx) {
            if (kind == ModalFolder) fileDialogAccept(w, static_cast<std::string*>(ctx)->c_str());
        },
        &target);
    std::string chosen;
    EXPECT_TRUE(browseFolder(nullptr, "フォルダ", true, &chosen));
    // Compared as paths, so a doubled separator would not count as a difference.
    EXPECT_EQ(fs::path(chosen), fs::path(target));
    setModalHook(nullptr, nullptr);
    fs::remove_all(dir);
}

}  // namespace

namespace {
// Samples slots 0, 1 and 15 of the custom colours: the first must hold the starting colour and the
// others white. The slots are read before accepting, while the dialog still exists.
TEST(ColourChooser, CustomRowStartsWithTheColourAndWhite)
{
    ASSERT_TRUE(platformInitialise());
    struct S {
        uint32_t first = 0, second = 0, last = 0;
    } s;
    setModalHook(
        [](int kind, WindowHandle w, void* ctx) {
            if (kind != ModalColour) return;
            auto* st = static_cast<S*>(ctx);
            colourDialogCustom(w, 0, &st->first);
            colourDialogCustom(w, 1, &st->second);
            colourDialogCustom(w, 15, &st->last);
            colourDialogAccept(w, 0x123456);
        },
        &s);
    uint32_t chosen = 0;
    EXPECT_TRUE(chooseColour(nullptr, 0xA1B2C3, &chosen));
    EXPECT_EQ(chosen, 0x123456u);
    EXPECT_EQ(s.first, 0xA1B2C3u);
    EXPECT_EQ(s.second, 0xFFFFFFu);
    EXPECT_EQ(s.last, 0xFFFFFFu);
    // The new hook takes no context, so the pointer to s is no longer in use.
    setModalHook(
        [](int kind, WindowHandle w, void*) {
            if (kind == ModalColour) cancelCommonDialog(w);
        },
        nullptr);
    EXPECT_FALSE(chooseColour(nullptr, 0, &chosen));
    EXPECT_EQ(chosen, 0x123456u);  // untouched when cancelled
    setModalHook(nullptr, nullptr);
}
}  // namespace
