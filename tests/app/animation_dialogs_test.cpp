// The animation dialogs on the real windows: the animation test's picture, keys and settings, the
// GIF and sequential output dialogs' fields, defaults and checks, the files they write, and the
// progress dialog's cancel.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/animation_output_dialogs.h"
#include "app/animation_test_dialog.h"
#include "app/media_output_dialog.h"
#include "app/progress_dialog.h"
#include "app/resources.h"
#include "core/document.h"
#include "formats/byte_source.h"
#include "formats/document_io.h"
#include "formats/png_reader.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "settings/text_utils.h"

namespace {

namespace fs = std::filesystem;

// Answers the modal windows in the order they appear: one step per window.
struct ModalScript {
    // A step runs while its window is open. It may open a further modal window itself, which the
    // step after it answers before the first one goes on.
    std::vector<std::function<void(int kind, WindowHandle)>> steps;
    // Index of the step for the next window. Tests compare it with the number of steps to see that
    // each expected window appeared.
    size_t next = 0;
};

// Closes a modal window nobody expected, so that a failing test does not wait for ever.
void closeModal(int kind, WindowHandle window)
{
    // Each kind is dismissed in its own way; what is left after dialogs and message boxes is the
    // common dialogs, such as those for files and colours.
    if (kind == ModalDialog)
        sendMessage(window, WM_COMMAND, IDCANCEL, 0);
    else if (kind == ModalMessageBox)
        answerMessageBox(window, IDOK);
    else
        cancelCommonDialog(window);
}

// The hook given to setModalHook; ctx is the fixture's script.
void runStep(int kind, WindowHandle window, void* ctx)
{
    auto* s = static_cast<ModalScript*>(ctx);
    if (s->next >= s->steps.size()) {
        ADD_FAILURE() << "an unexpected modal window of kind " << kind;
        closeModal(kind, window);
        return;
    }
    // next is raised before the step is called, so a modal window opened inside the step gets the
    // following one and not the same step again.
    s->steps[s->next++](kind, window);
}

// Pumps the window messages until done() or a deadline of a few seconds.
bool pumpUntil(const std::function<bool()>& done)
{
    // The time limit turns a condition that never comes true into a failed check instead of a
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        processPendingMessages();
        // The pause leaves time to worker threads, such as the player's, which bring about what is
        // waited for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string itemText(WindowHandle dlg, int id)
{
    // The buffer holds 255 bytes and the ending zero, so longer texts cannot be compared in full.
    char text[256] = {};
    getDlgItemText(dlg, id, text, sizeof text);
    return text;
}

std::string messageText(WindowHandle box)
{
    char text[256] = {};
    getMessageBoxText(box, text, sizeof text);
    return text;
}

void press(WindowHandle dlg, int id, int code = BN_CLICKED)
{
    // The notification code goes in the high 16 bits and the control's id in the low 16. The
    // message is sent and not posted, so the dialog has dealt with it, including any modal window
    // it opens, when press returns.
    sendMessage(dlg, WM_COMMAND, static_cast<WParam>((code << 16) | id), 0);
}

int comboPos(WindowHandle dlg, int id)
{
    return static_cast<int>(sendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0));
}

// Bottom to top: background, then frames; frame k inks the 2 x 2 block at (2k, 0) fully, which
// stays full ink at 50 %.
void makeFrames(Document& doc, int w, int h, int frames)
{
    // The document starts without layers, so it ends up with frames + 1 of them, the background at
    // index 0.
    ASSERT_TRUE(doc.create(w, h, false));
    Layer* bg = doc.appendLayer(true);
    bg->plane.clear();
    bg->setRole(LayerRoleBackground);
    for (int k = 0; k < frames; ++k) {
        Layer* l = doc.appendLayer(true);
        l->plane.clear();
        // The width has to be at least 2 * frames, as nothing here stops the last block from
        // running past the row.
        for (int y = 0; y < 2; ++y)
            for (int x = 2 * k; x < 2 * k + 2; ++x) l->plane.row(y)[x] = 255;
    }
    doc.select(0);
}

// The frame on show at 50 %: the inked pixel of row 0, or -1.
int frameOnShow(AnimationPlayer& player, int frames)
{
    // At 50 % the block at (2k, 0) becomes the single pixel (k, 0), and full ink shows as 0. At
    // 100 % the pixel index would no longer be the frame number. The result is -1 until a frame
    // has been drawn.
    const Image32& im = player.picture();
    for (int k = 0; k < frames; ++k)
        if ((im.pixelAt(k, 0) & 0xff) == 0) return k;
    return -1;
}

// Keys go to the picture, which takes every key.
void pressKey(WindowHandle dlg, unsigned vk, const char* text = nullptr)
{
    WindowHandle picture = getDlgItem(dlg, 1100);
    // The text goes with the press alone, as a real key enters its character once.
    simulateKey(picture, vk, true, false, false, false, text);
    simulateKey(picture, vk, false, false, false, false, nullptr);
}

struct AnimationDialogs : ::testing::Test {
    ModalScript script;
    AppSettings settings;
    fs::path dir;
    void SetUp() override
    {
        platformInitialise();
        registerAppResources();
        // The hook keeps the address of script, so tests that start over assign a new ModalScript
        // to the same object.
        setModalHook(runStep, &script);
        dir = fs::temp_directory_path() / ("linetta_anim_dialogs_" + std::to_string(::getpid()));
        // A directory left by an earlier run that broke off would upset the checks of which files
        // exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The hook is taken away before the fixture and its script are destroyed.
        setModalHook(nullptr, nullptr);
        fs::remove_all(dir);
    }
    // The output dialog taken with OK, its save dialog answered with path, then the progress dialog.
    void acceptOptionsThenSaveAs(const std::string& path)
    {
        script.steps.push_back([](int kind, WindowHandle w) {
            EXPECT_EQ(kind, ModalDialog);
            press(w, IDOK);
        });
        // path is captured by value because the step runs after this function has returned.
        script.steps.push_back([path](int kind, WindowHandle w) {
            EXPECT_EQ(kind, ModalSaveFile);
            fileDialogAccept(w, path.c_str());
        });
        // The progress dialog needs no answer, as it closes when its job ends, but it still uses
        // up a step.
        script.steps.push_back([](int kind, WindowHandle) { EXPECT_EQ(kind, ModalDialog); });  // progress
    }
};

// Closes the player with a key; a key that fails must not leave the test waiting.
void closeWithKey(WindowHandle w, unsigned key)
{
    pressKey(w, key);
    // A closed dialog shows by its window no longer being visible.
    if (!pumpUntil([&] { return !isWindowVisible(w); })) {
        ADD_FAILURE() << "key " << key << " did not close the player";
        // The close command ends the modal loop, so the test fails at once and the run can go on.
        sendMessage(w, WM_COMMAND, kPlayerMenuClose, 0);
    }
}

TEST_F(AnimationDialogs, PlayerShowsEveryFrameInOrderAtTheDisplaySize)
{
    Document doc;
    makeFrames(doc, 401, 301, 3);
    settings.fps = 10;  // slow enough that no frame passes unseen on a busy machine
    AnimationTestDialog d(doc, settings);
    script.steps.push_back([&](int kind, WindowHandle w) {
        EXPECT_EQ(kind, ModalDialog);
        // Frames follow each other bottom up and wrap to the first; other keys change nothing.
        std::vector<int> order;
        bool pressed = false;
        EXPECT_TRUE(pumpUntil([&] {
            const int f = frameOnShow(d.player(), 3);
            // The picture is polled far more often than it changes, so a frame is noted when it
            // differs from the last one. Pictures without a frame are passed over.
            if (f >= 0 && (order.empty() || order.back() != f)) order.push_back(f);
            // The key is pressed once, in mid-play. If it closed or restarted the player, the
            // order or the visibility check below would show it.
            if (order.size() == 2 && !pressed) {
                pressKey(w, 'A', "a");
                pressed = true;
            }
            return order.size() >= 4;
        }));
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
        EXPECT_TRUE(isWindowVisible(w));
        WinRect pic, client;
        getClientRect(getDlgItem(w, 1100), &pic);
        getClientRect(w, &client);
        // At 50 % an odd size loses one more pixel: 401 x 301 shows as 199 x 149.
        EXPECT_EQ(pic.width(), 199);
        EXPECT_EQ(pic.height(), 149);
        // The dialog is exactly as wide as the picture, with no margin.
        EXPECT_EQ(client.width(), 199);
        closeWithKey(w, VK_ESCAPE);
    });
    EXPECT_EQ(runModalDialog(&d, 125, nullptr), 1);
    // Closing the dialog has to stop the worker as well, since it draws from the document.
    EXPECT_FALSE(d.player().playing());
}

TEST_F(AnimationDialogs, PlayerClosesOnItsKeys)
{
    Document doc;
    makeFrames(doc, 40, 30, 3);
    // The key of the display command "ｱﾆﾒｰｼｮﾝﾃｽﾄ" closes the player too.
    const int entry = settings.keyTable.findCommand(0x44);
    ASSERT_GE(entry, 0);
    constexpr unsigned kF9 = VK_F1 + 8;
    // An entry holds the command in its high byte and the key in its low byte: command 0x44 with
    // F9, 0x78, gives 0x4478.
    settings.keyTable.entries[entry] = static_cast<uint16_t>(0x4400 | kF9);
    for (unsigned key : {VK_RETURN, VK_ESCAPE, VK_SPACE, kF9}) {
        AnimationTestDialog d(doc, settings);
        // The steps are used up by each player, so the script starts again for the next key.
        script = ModalScript{};
        script.steps.push_back([&](int, WindowHandle w) {
            // The key is sent after the first picture has appeared, so that it reaches a player
            // that is running.
            EXPECT_TRUE(pumpUntil([&] { return frameOnShow(d.player(), 3) >= 0; }));
            closeWithKey(w, key);
        });
        EXPECT_EQ(runModalDialog(&d, 125, nullptr), 1) << key;
        EXPECT_EQ(script.next, 1u);
        EXPECT_FALSE(d.player().playing());
    }
}

TEST_F(AnimationDialogs, PlayerSettingsFromTheKeyOAreStoredAndResizeThePicture)
{
    Document doc;
    makeFrames(doc, 160, 120, 2);
    AnimationTestDialog d(doc, settings);
    script.steps.push_back([&](int, WindowHandle w) {
        // The wait below needs both its conditions. next is already 2 when the settings step
        // begins, while playing() is false until that dialog has closed and playback has started
        // again.
        pressKey(w, 'O', "o");
        // The settings dialog runs from the posted command; the next step answers it.
        EXPECT_TRUE(pumpUntil([&] { return script.next == 2 && d.player().playing(); }));
        WinRect pic;
        getClientRect(getDlgItem(w, 1100), &pic);
        // The settings step chose position 0, full size, so the picture grows to the document's
        // 160 x 120.
        EXPECT_EQ(pic.width(), 160);
        EXPECT_EQ(pic.height(), 120);
        // "閉じる(&C)" on the dialog's menu bar.
        EXPECT_TRUE(clickMenuBarCommand(w, kPlayerMenuClose));
        if (!pumpUntil([&] { return !isWindowVisible(w); })) sendMessage(w, WM_COMMAND, kPlayerMenuClose, 0);
    });
    // This step runs inside the first one, while that is waiting.
    script.steps.push_back([&](int kind, WindowHandle w) {
        EXPECT_EQ(kind, ModalDialog);
        EXPECT_FALSE(d.player().playing());  // stopped while the settings are open
        // These are the defaults: 10 frames a second, 50 %, all layers, and 1.0 seconds, which is
        // stored as 10 tenths.
        EXPECT_EQ(itemText(w, 1000), "10");
        EXPECT_EQ(comboPos(w, 1200), 1);
        EXPECT_EQ(comboPos(w, 1201), 0);
        EXPECT_EQ(itemText(w, 1001), "1.0");
        // 75 is above the limit and is stored as 60.
        setDlgItemText(w, 1000, "75");
        sendDlgItemMessage(w, 1200, CB_SETCURSEL, 0, 0);
        sendDlgItemMessage(w, 1201, CB_SETCURSEL, 3, 0);
        setDlgItemText(w, 1001, "2.3");
        press(w, IDOK);
    });
    runModalDialog(&d, 125, nullptr);
    EXPECT_EQ(settings.fps, 60);
    EXPECT_EQ(settings.scale, 0);
    EXPECT_EQ(settings.AreaType, 3);
    // The field's 2.3 seconds are kept as 23 tenths.
    EXPECT_EQ(settings.AreaCnt, 23);
}

TEST(PlayerSettingsText, SecondsBecomeTenthsInRange)
{
    // The result is held between 5 and 100 and further decimals are cut, not rounded: 0.1 would be
    // 1 and becomes 5, 25 would be 250 and becomes 100, and 7.77 gives 77. Text without a number
    // counts as 0 and so gives 5.
    const struct {
        const char* text;
        int tenths;
    } cases[] = {{"2.3", 23}, {"1.0", 10}, {"0.1", 5}, {"25", 100}, {"7.77", 77}, {"", 5}, {"abc", 5}};
    for (const auto& c : cases) EXPECT_EQ(areaCountFromText(c.text), c.tenths) << c.text;
}

TEST_F(AnimationDialogs, TinyDocumentsDoNotOpenThePlayer)
{
    Document doc;
    ASSERT_TRUE(doc.create(3, 100, true));
    runAnimationTest(nullptr, doc, settings);  // any modal window would fail the script
    EXPECT_EQ(script.next, 0u);
}

struct GifRead {
    int w = 0, h = 0, frames = 0, delay = 0, colours = 0;
    bool loopsBeforeFirstImage = false;
};

GifRead readGif(const std::string& path)
{
    GifRead r;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    // A file that is missing or cannot be read leaves all fields 0, so the callers' comparisons
    // fail without a separate error.
    if (!gif) return r;
    if (DGifSlurp(gif) == GIF_OK) {
        r.w = gif->SWidth;
        r.h = gif->SHeight;
        r.frames = gif->ImageCount;
        r.colours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
        GraphicsControlBlock gcb;
        // The delay is taken from the first frame and stays 0 if that has no graphics control
        // block.
        if (r.frames > 0 && DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) r.delay = gcb.DelayTime;
        // giflib stores an extension with the image that follows it, so finding the loop block at
        // image 0 proves that it comes before the first picture. Some readers take notice of it
        // only there.
        for (int i = 0; r.frames > 0 && i < gif->SavedImages[0].ExtensionBlockCount; ++i)
            if (gif->SavedImages[0].ExtensionBlocks[i].Function == APPLICATION_EXT_FUNC_CODE)
                r.loopsBeforeFirstImage = true;
    }
    DGifCloseFile(gif, &err);
    return r;
}

TEST_F(AnimationDialogs, GifDialogShowsTheSettingsAndStoresClampedFields)
{
    Document doc;
    makeFrames(doc, 150, 3, 2);
    settings.GIF_fps = 12;
    settings.GIF_scale = 50;
    settings.GIF_shift = 3;
    settings.GIF_color = 0x112233;
    script.steps.push_back([&](int, WindowHandle w) {
        EXPECT_EQ(itemText(w, kGifFpsField), "12");
        EXPECT_EQ(itemText(w, kGifScaleField), "50");
        // 150 x 3 at 50 % would be 75 x 1.5, and the height is rounded down.
        EXPECT_EQ(itemText(w, kGifSizeText), "75x1");
        // The position in the list is the shift itself: 3 means 256 >> 3 = 32 colours.
        EXPECT_EQ(comboPos(w, kGifColoursCombo), 3);
        setDlgItemText(w, kGifScaleField, "10");  // the size follows the field
        // The height would be 0.3 here and is held at 1.
        EXPECT_EQ(itemText(w, kGifSizeText), "15x1");
        // Both numbers are out of range on purpose: 99 is stored as 60 and the scale of 0 as 1.
        setDlgItemText(w, kGifFpsField, "99");
        setDlgItemText(w, kGifScaleField, "0");
        sendDlgItemMessage(w, kGifColoursCombo, CB_SETCURSEL, 7, 0);
        press(w, kGifPaperButton);  // opens the colour chooser, answered by the next step
        press(w, IDOK);
    });
    // This answers the colour chooser, which opens while the first step is still inside its press.
    script.steps.push_back([&](int kind, WindowHandle w) {
        EXPECT_EQ(kind, ModalColour);
        colourDialogAccept(w, 0x00ff00);
    });
    ASSERT_TRUE(editGifOutputSettings(nullptr, doc, settings));
    EXPECT_EQ(settings.GIF_fps, 60);
    EXPECT_EQ(settings.GIF_scale, 1);
    EXPECT_EQ(settings.GIF_shift, 7);
    // The ink colour was not touched and has to survive the change of the paper.
    EXPECT_EQ(settings.GIF_color, 0x112233u);
    EXPECT_EQ(settings.GIF_bkcol, 0x00ff00u);

    // The second round checks that Cancel leaves the settings of the first in place.
    script = ModalScript{};
    script.steps.push_back([&](int, WindowHandle w) {
        setDlgItemText(w, kGifFpsField, "5");
        press(w, IDCANCEL);
    });
    EXPECT_FALSE(editGifOutputSettings(nullptr, doc, settings));
    EXPECT_EQ(settings.GIF_fps, 60);  // cancel stores nothing
}

TEST_F(AnimationDialogs, GifCommandWritesTheFileChosen)
{
    Document doc;
    makeFrames(doc, 40, 30, 3);
    settings.GIF_fps = 7;
    settings.GIF_scale = 50;
    const std::string path = (dir / "walk.gif").string();
    acceptOptionsThenSaveAs(path);
    animatedGifCommand(nullptr, doc, settings, (dir / "walk.lnt").string());
    const GifRead r = readGif(path);
    EXPECT_EQ(r.w, 20);
    EXPECT_EQ(r.h, 15);
    // The document has four layers, but the background is drawn under the frames and is not a
    // frame of its own.
    EXPECT_EQ(r.frames, 3);
    // 7 frames a second give 100 / 7 = 14 hundredths.
    EXPECT_EQ(r.delay, 14);
    EXPECT_EQ(r.colours, 256);
    EXPECT_TRUE(r.loopsBeforeFirstImage);
}

struct SequenceCase {
    const char* what;
    std::string folder, prefix;
    const char* message;  // null: no message
    // Whether OK accepts the fields and closes the dialog.
    bool closes;
};

TEST_F(AnimationDialogs, SequenceDialogChecksTheFolderAndThePrefix)
{
    Document doc;
    makeFrames(doc, 400, 300, 1);
    const SequenceCase cases[] = {
        {"empty folder", "", "cut", nullptr, false},
        {"missing folder", (dir / "missing").string(), "cut", "指定したﾌｫﾙﾀﾞが存在しません", false},
        {"forbidden character", dir.string(), "cu:t", kFileNameErrorText, false},
        {"valid", dir.string(), "cut", nullptr, true},
    };
    for (const SequenceCase& c : cases) {
        script = ModalScript{};
        script.steps.push_back([&](int, WindowHandle w) {
            setDlgItemText(w, kSeqFolderField, c.folder.c_str());
            setDlgItemText(w, kSeqPrefixField, c.prefix.c_str());
            setDlgItemText(w, kSeqFirstField, "5");
            // 12 digits are more than allowed; the valid case stores 8.
            setDlgItemText(w, kSeqDigitsField, "12");
            setDlgItemText(w, kSeqScaleField, "25");
            EXPECT_EQ(itemText(w, kSeqSizeText), "100x75");
            sendDlgItemMessage(w, kSeqFormatCombo, CB_SETCURSEL, 2, 0);
            sendDlgItemMessage(w, kSeqTypeCombo, CB_SETCURSEL, 1, 0);
            // OK returns after any message box has been answered, so the visibility tested next is
            // the final outcome of the check.
            press(w, IDOK);
            EXPECT_EQ(isWindowVisible(w), !c.closes) << c.what;
            // A refused dialog stays open and would keep the modal loop running, so it is
            // cancelled here.
            if (!c.closes) press(w, IDCANCEL);
        });
        // The message box opens inside the dialog's step, from its OK.
        if (c.message)
            script.steps.push_back([&](int kind, WindowHandle box) {
                EXPECT_EQ(kind, ModalMessageBox);
                EXPECT_EQ(messageText(box), c.message) << c.what;
                answerMessageBox(box, IDOK);
            });
        // Fresh settings make sure that values found afterwards were stored by this case.
        settings = AppSettings();
        EXPECT_EQ(editSequenceOutputSettings(nullptr, doc, settings), c.closes) << c.what;
        // A message that was expected but never came would leave a step unused.
        EXPECT_EQ(script.next, script.steps.size()) << c.what;
        if (c.closes) {
            EXPECT_EQ(settings.Succ_Dir, c.folder);
            EXPECT_EQ(settings.Succ_FileName, "cut");
            EXPECT_EQ(settings.Succ_TopNo, 5);
            EXPECT_EQ(settings.Succ_Dig, 8);
            EXPECT_EQ(settings.Succ_Format, 2);
            EXPECT_EQ(settings.Succ_Type, 1);
            EXPECT_EQ(settings.Succ_Scale, 25);
        } else {
            // Refused fields must not reach the settings, even though OK was pressed before the
            // cancel.
            EXPECT_TRUE(settings.Succ_Dir.empty()) << c.what;
        }
    }
}

bool readPng(const fs::path& path, PngRaster& raster)
{
    FileSource src;
    // The raster is read only if the file opens, so a missing file and a damaged one both give
    // false.
    return src.open(path.string()) && readPngRaster(src, raster);
}

TEST_F(AnimationDialogs, SequenceCommandWritesNumberedFilesFromTheSettings)
{
    Document doc;
    makeFrames(doc, 40, 20, 2);
    settings.Succ_Dir = dir.string();
    settings.Succ_FileName = "cut";
    // Starting at 9 crosses from one digit to two, and with 0 digits the numbers get no leading
    // zeros: 9, 10, 11.
    settings.Succ_TopNo = 9;
    settings.Succ_Dig = 0;
    settings.Succ_Format = 2;
    settings.Succ_Type = 0;
    settings.Succ_Scale = 50;
    script.steps.push_back([&](int, WindowHandle w) {
        EXPECT_EQ(itemText(w, kSeqFolderField), dir.string());
        EXPECT_EQ(itemText(w, kSeqPrefixField), "cut");
        EXPECT_EQ(itemText(w, kSeqFirstField), "9");
        EXPECT_EQ(comboPos(w, kSeqFormatCombo), 2);
        EXPECT_EQ(itemText(w, kSeqSizeText), "20x10");
        press(w, IDOK);
    });
    script.steps.push_back([](int kind, WindowHandle) { EXPECT_EQ(kind, ModalDialog); });  // progress
    sequenceOutputCommand(nullptr, doc, settings);
    // Three files come from two frames, because the background layer is written as a file of its
    // own.
    for (const char* name : {"cut9.png", "cut10.png", "cut11.png"}) {
        PngRaster r;
        ASSERT_TRUE(readPng(dir / name, r)) << name;
        EXPECT_EQ(r.width, 20u);
        EXPECT_EQ(r.height, 10u);
        EXPECT_EQ(r.bitsPerPixel, 32);
    }
    EXPECT_FALSE(fs::exists(dir / "cut12.png"));
}

TEST_F(AnimationDialogs, EscapeInTheProgressDialogStopsTheJob)
{
    // The job waits on this flag while the dialog handles the key, so it is shared between threads
    // and has to be atomic.
    std::atomic<bool> cancel{false};
    script.steps.push_back([](int, WindowHandle w) {
        simulateKey(w, VK_ESCAPE, true, false, false, false, nullptr);
        simulateKey(w, VK_ESCAPE, false, false, false, false, nullptr);
    });
    bool sawCancel = false;
    const bool ok = runProgressJob(
        nullptr,
        [&](SaveProgress&) {
            // If Escape does not set the flag, the job gives up after ten seconds and the test
            // fails instead of hanging.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!cancel && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawCancel = cancel;
            // The job's own result is what runProgressJob returns, so ok is false.
            return false;
        },
        &cancel);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(sawCancel);
}

TEST(AnimationOutputs, StoppingLeavesOnlyCompleteFiles)
{
    const fs::path dir = fs::temp_directory_path() / ("linetta_anim_stop_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Document doc;
    // Five frames and the background make six layers, more than either output gets through before
    // it is stopped.
    makeFrames(doc, 30, 20, 5);
    std::atomic<bool> stop{false};
    // The sequence stops after the second layer: two whole files, none after them.
    SequenceOutputSettings q;
    q.dir = dir.string();
    q.prefix = "f";
    q.format = SequencePng8;
    int steps = 0;
    // The callback counts a step and raises stop at the second one. A stopped sequence still
    // returns true, since the files written so far are whole.
    ASSERT_TRUE(writeLayerSequence(
        doc, q, [&] { stop = ++steps == 2; }, nullptr, &stop));
    for (const char* name : {"f0.png", "f1.png"}) {
        PngRaster r;
        EXPECT_TRUE(readPng(dir / name, r)) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "f2.png"));
    // A stopped GIF leaves no file, and an earlier file of that name as it was.
    const std::string gif = (dir / "a.gif").string();
    // A complete GIF is written first, so that there is an earlier file for the stopped one to
    // threaten.
    ASSERT_TRUE(writeAnimatedGif(gif, doc, GifOutputSettings{}, {}));
    const auto size = fs::file_size(gif);
    // stop is still set from the sequence and would end the next output at once.
    stop = false;
    steps = 0;
    EXPECT_FALSE(writeAnimatedGif(
        gif, doc, GifOutputSettings{}, [&] { stop = ++steps == 3; }, &stop));
    // The same size and all five frames show that the old file was neither cut short nor replaced.
    EXPECT_EQ(fs::file_size(gif), size);
    EXPECT_EQ(readGif(gif).frames, 5);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // Directory order is not defined, so the names are sorted. Comparing the full list also
    // catches a temporary file left behind.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.gif", "f0.png", "f1.png"}));
    fs::remove_all(dir);
}

// The video and animation output dialog: each format shows its own quality scale and the fields
// that apply to it; the shared fields are the GIF output's settings.
TEST_F(AnimationDialogs, MediaDialogFollowsTheFormatAndStoresEachFormatsQuality)
{
    Document doc;
    makeFrames(doc, 150, 3, 4);
    // Each format's quality gets a different starting value, so that one shown or stored in the
    // wrong place is noticed.
    settings.Anim_Format = int16_t(AnimFormat::Mp4);
    settings.Anim_CRF264 = 20;
    settings.Anim_CRFVP9 = 33;
    settings.Anim_Quality = 61;
    settings.GIF_scale = 50;
    MediaFrameRange range;
    script.steps.push_back([&](int, WindowHandle w) {
        auto enabled = [&](int id) { return isWindowEnabled(getDlgItem(w, id)); };
        // The list follows the order of AnimFormat, in which Mp4 is 2; choose below relies on this
        // too.
        EXPECT_EQ(comboPos(w, kMediaFormatCombo), 2);
        EXPECT_EQ(itemText(w, kMediaQualityField), "20");
        EXPECT_EQ(itemText(w, kMediaSizeText), "75x1");
        // The dialog counts frames from 1 and leaves out the background, so four frames show as 1
        // to 4.
        EXPECT_EQ(itemText(w, kMediaFirstField), "1");
        EXPECT_EQ(itemText(w, kMediaLastField), "4");
        EXPECT_FALSE(enabled(kMediaAlphaCheck));  // video has no alpha
        EXPECT_FALSE(enabled(kMediaLoopCheck));
        setDlgItemText(w, kMediaQualityField, "99");  // clamped to H.264's 51 when left
        auto choose = [&](AnimFormat f) {
            sendDlgItemMessage(w, kMediaFormatCombo, CB_SETCURSEL, WParam(f), 0);
            // Setting the selection from code sends no notification, so the change is reported by
            // hand, as a user's choice would be.
            press(w, kMediaFormatCombo, CBN_SELCHANGE);
        };
        choose(AnimFormat::WebM);
        // The change of format first stores the 99 as H.264's 51 and then shows VP9's own value.
        EXPECT_EQ(itemText(w, kMediaQualityField), "33");
        choose(AnimFormat::WebP);
        EXPECT_TRUE(enabled(kMediaAlphaCheck));
        EXPECT_TRUE(enabled(kMediaLosslessCheck));
        EXPECT_FALSE(enabled(kMediaQualityField));  // lossless by default
        // This sets the mark without a click. The press after it makes the dialog enable the
        // quality field.
        checkDlgButton(w, kMediaLosslessCheck, 0);
        press(w, kMediaLosslessCheck);
        EXPECT_TRUE(enabled(kMediaQualityField));
        EXPECT_EQ(itemText(w, kMediaQualityField), "61");
        // The 40 is kept for WebP when the format changes in the next line, although the dialog
        // ends on APNG, which has no quality.
        setDlgItemText(w, kMediaQualityField, "40");
        choose(AnimFormat::Apng);
        EXPECT_FALSE(enabled(kMediaQualityField));
        EXPECT_FALSE(enabled(kMediaLosslessCheck));
        checkDlgButton(w, kMediaAlphaCheck, 1);
        checkDlgButton(w, kMediaLoopCheck, 0);
        setDlgItemText(w, kMediaFirstField, "3");  // given backwards: frames 2 to 3
        setDlgItemText(w, kMediaLastField, "2");
        setDlgItemText(w, kMediaFpsField, "99");
        press(w, IDOK);
    });
    ASSERT_TRUE(editMediaOutputSettings(nullptr, doc, settings, range));
    EXPECT_EQ(settings.Anim_Format, int16_t(AnimFormat::Apng));
    EXPECT_EQ(settings.Anim_CRF264, 51);
    // VP9's value was shown but not edited, so passing through its format must leave it alone.
    EXPECT_EQ(settings.Anim_CRFVP9, 33);
    EXPECT_EQ(settings.Anim_Quality, 40);
    // APNG disables the lossless box, but the choice made for WebP is still stored.
    EXPECT_EQ(settings.Anim_Lossless, 0);
    EXPECT_EQ(settings.Anim_Alpha, 1);
    EXPECT_EQ(settings.Anim_Loop, 0);
    EXPECT_EQ(settings.GIF_fps, 60);
    // The two ends were typed as 3 and 2 and come back in order.
    EXPECT_EQ(range.first, 2);
    EXPECT_EQ(range.last, 3);
    const AnimOutputSettings a = mediaOutputSettingsFrom(settings, range);
    // With looping off, the animation plays once.
    EXPECT_EQ(a.plays, 1);
    EXPECT_TRUE(a.transparent);

    script = ModalScript{};
    script.steps.push_back([&](int, WindowHandle w) {
        setDlgItemText(w, kMediaFpsField, "5");
        press(w, IDCANCEL);
    });
    EXPECT_FALSE(editMediaOutputSettings(nullptr, doc, settings, range));
    EXPECT_EQ(settings.GIF_fps, 60);  // cancel stores nothing
}

TEST_F(AnimationDialogs, MediaCommandWritesTheFormatChosenUnderTheProgressDialog)
{
    Document doc;
    makeFrames(doc, 40, 30, 3);
    settings.Anim_Format = int16_t(AnimFormat::Apng);
    const std::string path = (dir / "walk.png").string();
    acceptOptionsThenSaveAs(path);
    mediaOutputCommand(nullptr, doc, settings, (dir / "walk.lnt").string());
    // Binary mode keeps the bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 41u);
    // The first byte of a PNG is not a letter, so the name is compared from the second.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    const size_t actl = bytes.find("acTL");
    // The check has to stop the test, as the index below is worked out from this position.
    ASSERT_NE(actl, std::string::npos);
    // The frame count follows the four letters of the chunk's name as a big-endian number of four
    // bytes, so its lowest byte is at offset 4 + 3 = 7.
    EXPECT_EQ(uint8_t(bytes[actl + 7]), 3);  // frames
}

TEST_F(AnimationDialogs, MediaCommandFollowsTheExtensionTyped)
{
    // APNG chosen, a WebP name typed: the file is a WebP.
    Document doc;
    makeFrames(doc, 40, 30, 2);
    settings.Anim_Format = int16_t(AnimFormat::Apng);
    const std::string path = (dir / "walk.webp").string();
    script.steps.push_back([](int, WindowHandle w) { press(w, IDOK); });
    // The name's extension disagrees with the format in the settings, and the name wins.
    script.steps.push_back([&](int, WindowHandle w) { fileDialogAccept(w, path.c_str()); });
    script.steps.push_back([](int, WindowHandle) {});  // progress
    mediaOutputCommand(nullptr, doc, settings, {});
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 16u);
    // A WebP file is a RIFF container: four letters, a size of four bytes, then its type at offset
    // 8.
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WEBP");
    // The typed extension counts for this file and does not change the stored choice.
    EXPECT_EQ(settings.Anim_Format, int16_t(AnimFormat::Apng));
}

// A document without frame layers: every animation output says so and writes nothing.
TEST_F(AnimationDialogs, OutputsRefuseADocumentWithoutFrames)
{
    Document doc;
    ASSERT_TRUE(doc.create(20, 10, false));
    // The one layer is a background, so there is something to draw but nothing to play.
    doc.appendLayer(true)->setRole(LayerRoleBackground);
    doc.select(0);
    const std::function<void()> commands[] = {
        [&] { animatedGifCommand(nullptr, doc, settings, (dir / "a.lnt").string()); },
        [&] { mediaOutputCommand(nullptr, doc, settings, (dir / "a.lnt").string()); },
    };
    for (const auto& command : commands) {
        script = ModalScript{};
        script.steps.push_back([](int kind, WindowHandle w) {
            ASSERT_EQ(kind, ModalMessageBox);
            EXPECT_EQ(messageText(w), "出力するフレームがありません");
            answerMessageBox(w, IDOK);
        });
        command();
        // The message is the one window to appear: neither the options nor a save dialog is opened
        // for such a document.
        EXPECT_EQ(script.next, 1u);
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
