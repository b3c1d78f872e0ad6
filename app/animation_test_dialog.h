#pragma once
// The animation test (dialog 125 with menu 126, "ｱﾆﾒｰｼｮﾝﾃｽﾄ"): the layers played as a flip-book in
// the picture 1100, and its settings dialog (127, "設定") for the frame rate, the display scale and
// the range. The document is only read while the dialog runs.
#include <atomic>

#include "anim/animation_player.h"
#include "toolkit/window_object.h"

class Document;
struct AppSettings;

// Menu 126.
constexpr int kPlayerMenuSettings = 1001;  // "設定(&O)"
constexpr int kPlayerMenuClose = 1002;     // "閉じる(&C)"

// The [Anim] values of the settings, and back.
PlayerSettings playerSettingsFrom(const AppSettings& s);
void storePlayerSettings(AppSettings& s, const PlayerSettings& p);
// AreaCnt from the "秒数" field: trunc(seconds x 10), clamped to 5..100 (unreadable text: 5).
int areaCountFromText(const char* text);

// The picture: paints the player's latest image and takes every key.
class PlayerPicture : public SubclassedControl {
public:
    AnimationPlayer* player = nullptr;
    WindowHandle dialog = nullptr;
    const AppSettings* settings = nullptr;
    int onPaint() override;
    int onEraseBkgnd(SurfaceHandle, LResult* result) override;
    int onGetDlgCode(MessageRecord*, LResult* result) override;
    int onKeyDown(unsigned vk, LParam) override;
    int onChar(unsigned, LParam) override { return 1; }
};

class AnimationTestDialog : public DialogObject {
public:
    AnimationTestDialog(const Document& doc, AppSettings& settings) : doc_(doc), settings_(settings) {}
    AnimationPlayer& player() { return player_; }

    int onInitDialog(LResult* result) override;
    int onCommand(int id, int code, WindowHandle control) override;
    int onUserMessage(unsigned message, WParam w, LParam l) override;
    int onShowWindow(bool shown, int status) override;
    int onDestroy() override;

private:
    bool layout();
    void fitClient();
    void play();
    void close();
    void editSettings();

    const Document& doc_;
    AppSettings& settings_;
    AnimationPlayer player_;
    PlayerPicture picture_;
    MenuHandle menu_ = nullptr;
    std::atomic<bool> framePosted_{false};
};

// Does nothing for a document smaller than 4 pixels in either direction; otherwise runs the dialog
// modally and returns when it is closed.
void runAnimationTest(WindowHandle owner, const Document& doc, AppSettings& settings);
// The settings dialog alone; true when confirmed (the values are then stored in settings).
bool editPlayerSettings(WindowHandle owner, AppSettings& settings);
