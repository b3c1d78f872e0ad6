#include "app/animation_test_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_ids.h"
#include "app/dialog_fields.h"
#include "app/dialog_ids.h"
#include "app/key_dispatch.h"
#include "core/document.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/surface.h"
#include "settings/app_settings.h"
#include "toolkit/control_wrappers.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/screen_placement.h"

namespace {

constexpr unsigned kFrameReady = WM_USER + 1;  // posted by the worker after a new picture
constexpr unsigned kFitClient = WM_USER + 2;   // posted once shown, when the frame's margins are known
constexpr int kPictureId = 1100;
constexpr int kMinClientWidth = 150;
constexpr int kRangeListString = 20065;

// The settings dialog.
constexpr int kFpsField = 1000, kSecondsField = 1001, kFpsSpin = 1050, kScaleCombo = 1200, kRangeCombo = 1201;
const char* const kScaleNames[] = {"100%", "50%"};

class PlayerSettingsDialog : public DialogObject {
public:
    explicit PlayerSettingsDialog(AppSettings& s) : settings_(s) {}
    int onInitDialog(LResult* result) override
    {
        const PlayerSettings p = playerSettingsFrom(settings_);
        setDlgItemInt(hwnd, kFpsField, p.fps, false);
        setSpinRange(hwnd, kFpsSpin, 1, 60);
        fillComboList(hwnd, kScaleCombo, std::string(kScaleNames[0]) + "/" + kScaleNames[1] + "/", p.scale);
        fillComboList(hwnd, kRangeCombo, loadString(kRangeListString), p.areaType);
        char seconds[16];
        // The count is in tenths of a second: 23 is shown as "2.3", which areaCountFromText()
        // turns back into 23.
        std::snprintf(seconds, sizeof seconds, "%d.%d", p.areaCnt / 10, p.areaCnt % 10);
        setDlgItemText(hwnd, kSecondsField, seconds);
        *result = 1;
        return 1;
    }
    int onCommand(int id, int, WindowHandle) override
    {
        if (id == IDOK) {
            PlayerSettings p;
            p.fps = getIntField(hwnd, kFpsField, false, 1, 60);
            p.scale = comboSelection(hwnd, kScaleCombo, 0);
            p.areaType = comboSelection(hwnd, kRangeCombo, 0);
            p.areaCnt = areaCountFromText(getTextField(hwnd, kSecondsField, 32).c_str());
            storePlayerSettings(settings_, p);
            endDialog(this, 1);
            return 1;
        }
        if (id == IDCANCEL) {
            endDialog(this, 0);
            return 1;
        }
        return 0;
    }

private:
    AppSettings& settings_;
};

}  // namespace

PlayerSettings playerSettingsFrom(const AppSettings& s)
{
    PlayerSettings p;
    p.fps = s.fps;
    p.scale = s.scale;
    p.areaType = s.AreaType;
    p.areaCnt = s.AreaCnt;
    // Clamped on reading as well as on storing, so a value that got into the settings another way
    // cannot reach the player unchecked.
    return clampPlayerSettings(p);
}

void storePlayerSettings(AppSettings& s, const PlayerSettings& in)
{
    const PlayerSettings p = clampPlayerSettings(in);
    s.fps = p.fps;
    s.scale = p.scale;
    s.AreaType = p.areaType;
    s.AreaCnt = p.areaCnt;
}

int areaCountFromText(const char* text)
{
    char* end = nullptr;
    const double seconds = std::strtod(text ? text : "", &end);
    // strtod leaves end at the start when it finds no number. It also accepts "inf" and "nan": the
    // first would come out as 100, the second would reach the cast to int, which is undefined for
    // it. A null text passes this test, reads as 0 and ends at 5 too.
    if (end == text || !std::isfinite(seconds)) return 5;
    // A little above the decimal value so that "2.3" (2.2999...) gives 23.
    const double tenths = std::floor(std::clamp(seconds, 0.0, 1000.0) * 10 + 1e-6);
    // The limit of 1000 above keeps the product within an int. "12.34" gives 123 and then 100,
    // "0.2" gives 2 and then 5.
    return std::clamp(static_cast<int>(tenths), 5, 100);
}

int PlayerPicture::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    if (!s) return 1;
    if (player) {
        const Image32& im = player->picture();
        // With no image there is nothing to draw, but endPaint() must still follow the successful
        // beginPaint().
        if (!im.isEmpty())
            surfaceBlitImage32(s, 0, 0, im.width, im.height, im.pixels, im.width, im.height, 0, 0);
    }
    endPaint(hwnd, &ps);
    return 1;
}

int PlayerPicture::onEraseBkgnd(SurfaceHandle, LResult* result)
{
    *result = 1;  // the picture covers the whole control
    return 1;
}

// Without these flags the dialog manager would take Enter and Escape for itself, and onKeyDown()
// would not see them.
int PlayerPicture::onGetDlgCode(MessageRecord*, LResult* result)
{
    *result = DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    return 1;
}

// The commands are posted, not sent, so this handler has returned before the dialog closes or
// opens its settings.
int PlayerPicture::onKeyDown(unsigned vk, LParam)
{
    if (vk == 'O') {
        postMessage(dialog, WM_COMMAND, kPlayerMenuSettings, 0);
        return 1;
    }
    bool closes = vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE;
    if (!closes && settings) {
        // The key assigned to the animation test command closes the dialog as well. A negative
        // command is ruled out before the cast, which would turn -1 into 255.
        const int32_t command = keyTableCommandFor(settings->keyTable, static_cast<int>(vk));
        closes = command >= 0 && keyActionForCommandByte(static_cast<uint8_t>(command)) ==
                                     KeyAction{KeyActionKind::command, cmdAnimationTest};
    }
    if (closes) postMessage(dialog, WM_COMMAND, kPlayerMenuClose, 0);
    return 1;
}

int AnimationTestDialog::onInitDialog(LResult* result)
{
    menu_ = loadMenu(resAnimationTestMenu);
    if (menu_) setMenu(hwnd, menu_);
    // The pointers are set before the control is attached, so the first message that reaches the
    // picture finds them.
    picture_.player = &player_;
    picture_.dialog = hwnd;
    picture_.settings = &settings_;
    attachToControl(&picture_, hwnd, kPictureId);
    if (!layout()) {
        endDialog(this, 0);
        return 1;
    }
    play();
    setFocus(picture_.hwnd);
    *result = 0;  // the focus is on the picture
    return 1;
}

bool AnimationTestDialog::layout()
{
    // The pictures are prepared for one scale, which is why editSettings() calls layout() again
    // when the scale has changed.
    if (!player_.prepare(doc_, playerSettingsFrom(settings_).scale)) return false;
    const PlayerDisplay& d = player_.display();
    moveWindow(picture_.hwnd, 0, 0, d.width, d.height, true);
    fitClient();
    return true;
}

void AnimationTestDialog::fitClient()
{
    const PlayerDisplay& d = player_.display();
    setClientSize(hwnd, std::max(kMinClientWidth, d.width), d.height);
    keepOnScreen(hwnd);  // a player larger than the screen keeps its title bar on it
}

int AnimationTestDialog::onShowWindow(bool shown, int)
{
    // layout() has fitted the window once before it was shown; this asks for a second fit
    // afterwards.
    if (shown) postMessage(hwnd, kFitClient, 0, 0);
    return 0;
}

void AnimationTestDialog::play()
{
    // If the flag stayed true with no message on its way, the callback would post nothing more and
    // the picture would stand still.
    framePosted_ = false;
    WindowHandle self = hwnd;
    player_.play(playerSettingsFrom(settings_), [this, self] {
        // exchange() returns the old value: when three pictures arrive before the dialog gets to
        // the message, the first one posts and the paint shows the latest.
        if (!framePosted_.exchange(true)) postMessage(self, kFrameReady, 0, 0);
    });
}

void AnimationTestDialog::close()
{
    player_.stop();
    endDialog(this, 1);
}

void AnimationTestDialog::editSettings()
{
    player_.stop();
    // Of the settings, the scale alone needs new pictures and a new window size; the others take
    // effect through play().
    const int scaleBefore = playerSettingsFrom(settings_).scale;
    editPlayerSettings(hwnd, settings_);
    bringWindowToTop(hwnd);
    setForegroundWindow(hwnd);
    // When the pictures cannot be prepared at the new scale, there is nothing to play and the test
    // ends.
    if (playerSettingsFrom(settings_).scale != scaleBefore && !layout()) {
        close();
        return;
    }
    invalidateRect(picture_.hwnd, nullptr, false);
    play();
    setFocus(picture_.hwnd);
}

int AnimationTestDialog::onCommand(int id, int, WindowHandle)
{
    switch (id) {
        case kPlayerMenuSettings:
            editSettings();
            return 1;
        case kPlayerMenuClose:
        // The template has no buttons with these two ids, but the dialog manager sends IDCANCEL
        // for the window's close box.
        case IDOK:
        case IDCANCEL:
            close();
            return 1;
        default:
            return 0;
    }
}

int AnimationTestDialog::onUserMessage(unsigned message, WParam, LParam)
{
    if (message == kFitClient) {
        fitClient();
        return 1;
    }
    if (message != kFrameReady) return 0;
    // Cleared before painting, so a picture finished during the paint posts a new message and is
    // not missed.
    framePosted_ = false;
    invalidateRect(picture_.hwnd, nullptr, false);
    updateWindow(picture_.hwnd);
    return 1;
}

int AnimationTestDialog::onDestroy()
{
    // Repeated here for a dialog that is destroyed without passing through close().
    player_.stop();
    detachFromControl(&picture_);
    if (menu_) {
        setMenu(hwnd, nullptr);  // the window does not own its menu
        destroyMenu(menu_);
        menu_ = nullptr;
    }
    return 1;
}

void runAnimationTest(WindowHandle owner, const Document& doc, AppSettings& settings)
{
    if (doc.width < 4 || doc.height < 4) return;
    AnimationTestDialog d(doc, settings);
    runModalDialog(&d, dlgAnimationTest, owner);
    d.player().stop();
}

bool editPlayerSettings(WindowHandle owner, AppSettings& settings)
{
    PlayerSettingsDialog d(settings);
    return runModalDialog(&d, dlgAnimationTestSettings, owner) == 1;
}
