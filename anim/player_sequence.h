#pragma once
// The order in which the animation test shows the layers: the range around the current layer, the
// frame layers inside it from the bottom up, the background each frame is drawn over, and the wrap
// back to the first frame. Positions count from the bottom (0 = bottom layer), the playing order.
#include <cstdint>

class Document;

// The [Anim] values: fps 1..60, scale 0 ("100%") or 1 ("50%"), AreaType 0..3, AreaCnt 5..100
// (tenths of a second).
struct PlayerSettings {
    int fps = 10;
    int scale = 1;
    int areaType = 0;
    int areaCnt = 10;
};

enum PlayerRange : int {
    PlayerRangeAll = 0,             // "すべて"
    PlayerRangeFirstToCurrent = 1,  // "先頭～ｶﾚﾝﾄﾚｲﾔ"
    PlayerRangeCurrentToEnd = 2,    // "ｶﾚﾝﾄﾚｲﾔ～終端"
    PlayerRangeAroundCurrent = 3,   // "ｶﾚﾝﾄﾚｲﾔの前後指定秒数分"
};

// Brings each value into its range.
PlayerSettings clampPlayerSettings(const PlayerSettings& s);

class PlayerSequence {
public:
    static constexpr int kNone = -1;

    // Computes the range from the document's current layer and goes to its first frame.
    void start(const Document& doc, const PlayerSettings& settings);
    // The frame to show next, or kNone when the range holds no frame layer.
    int frame() const { return frame_; }
    // The background layer under that frame, or kNone (an empty background).
    int background() const { return background_; }
    int first() const { return first_; }
    int end() const { return end_; }
    // Moves to the next frame upward; background layers passed on the way replace the background,
    // and the end of the range wraps to the first frame.
    void advance();

private:
    void goToFirstFrame();
    const Document* doc_ = nullptr;
    int first_ = 0, end_ = 0;
    int firstFrame_ = kNone;
    int frame_ = kNone, background_ = kNone;
};
