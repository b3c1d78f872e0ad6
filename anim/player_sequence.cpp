/*
 * Works out which frame comes next and which background lies under it. start turns the settings
 * into an inclusive range of positions and finds its first frame; advance then walks upward and
 * carries the background along. The document is kept by pointer and read at each step, so it must
 * outlive playback and keep its layers meanwhile.
 */
#include "anim/player_sequence.h"

#include <algorithm>

#include "core/document.h"

namespace {

int roleAt(const Document& doc, int position)
{
    return doc.layerFromBottom(position)->role();
}

// The n-th frame layer from `from` (exclusive) in direction step (+1 up, -1 down), or `limit` when
// there are fewer.
int nthFrame(const Document& doc, int from, int step, int n, int limit)
{
    int found = 0;
    for (int p = from + step; p >= 0 && p < doc.layerCount(); p += step)
        if (roleAt(doc, p) == LayerRoleFrame && ++found == n) return p;
    return limit;
}

// The nearest background layer below `position`, or kNone.
int backgroundBelow(const Document& doc, int position)
{
    for (int p = position - 1; p >= 0; --p)
        if (roleAt(doc, p) == LayerRoleBackground) return p;
    return PlayerSequence::kNone;
}

}  // namespace

PlayerSettings clampPlayerSettings(const PlayerSettings& s)
{
    PlayerSettings c;
    c.fps = std::clamp(s.fps, 1, 60);
    c.scale = std::clamp(s.scale, 0, 1);
    c.areaType = std::clamp(s.areaType, 0, 3);
    c.areaCnt = std::clamp(s.areaCnt, 5, 100);
    return c;
}

void PlayerSequence::start(const Document& doc, const PlayerSettings& in)
{
    doc_ = &doc;
    const PlayerSettings s = clampPlayerSettings(in);
    const int count = doc.layerCount();
    // currentIndex counts from the top: index 2 of 10 layers is position 7. The inner max keeps
    // the clamp's bounds in order for an empty document.
    const int current = std::clamp(count - 1 - doc.currentIndex, 0, std::max(0, count - 1));
    first_ = 0;
    end_ = count - 1;
    if (s.areaType == PlayerRangeFirstToCurrent) end_ = current;
    if (s.areaType == PlayerRangeCurrentToEnd) first_ = current;
    if (s.areaType == PlayerRangeAroundCurrent) {
        // 10 tenths at 10 fps are 10 frames each way; 5 tenths at 1 fps would be 0 and become 1.
        const int n = std::max(1, s.areaCnt * s.fps / 10);
        first_ = nthFrame(doc, current, -1, n, 0);
        end_ = nthFrame(doc, current, +1, n, count - 1);
    }
    firstFrame_ = kNone;
    // Without layers, PlayerRangeFirstToCurrent still leaves the range 0..0, so the count has to
    // be tested too.
    for (int p = first_; p <= end_ && count > 0; ++p)
        if (roleAt(doc, p) == LayerRoleFrame) {
            firstFrame_ = p;
            break;
        }
    goToFirstFrame();
}

void PlayerSequence::goToFirstFrame()
{
    frame_ = firstFrame_;
    // The search may go below first_.
    background_ = frame_ == kNone ? kNone : backgroundBelow(*doc_, frame_);
}

void PlayerSequence::advance()
{
    if (frame_ == kNone) return;
    for (int p = frame_; p != end_;) {
        ++p;
        const int role = roleAt(*doc_, p);
        if (role == LayerRoleFrame) {
            frame_ = p;
            return;
        }
        if (role == LayerRoleBackground) background_ = p;
    }
    // Also restores the background, which layers passed after the last frame may have replaced.
    goToFirstFrame();
}
