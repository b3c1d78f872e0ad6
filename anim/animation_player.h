#pragma once
// The animation test's picture and its playback: black ink on white at a reduced display size, one
// frame over its background drawn on demand (frames are never collected in memory), and a worker
// thread that shows the next frame at every period of the frame rate.
//
// The worker draws into one of three display images and publishes it; the user-interface thread
// paints the latest published image, so neither ever sees a picture half drawn.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "anim/player_sequence.h"
#include "core/density_plane.h"
#include "core/image32.h"

class Document;

// Display pixels allowed before the picture is reduced further than the chosen scale.
constexpr size_t kPlayerMaxDisplayPixels = size_t(4096) * 4096;

// The display size: the document size at factor 1; at factor 2 each dimension halved, minus 1 when
// it is odd (401 shows as 199); at larger factors (powers of two) divided by the factor, at least 1.
struct PlayerDisplay {
    int factor = 1;
    int width = 0, height = 0;
};
PlayerDisplay playerDisplayAt(int docW, int docH, int factor);
// The display for the scale setting (0 = 100 %, 1 = 50 %), halved again while it holds more than
// maxPixels pixels.
PlayerDisplay playerDisplayFor(int docW, int docH, int scale, size_t maxPixels = kPlayerMaxDisplayPixels);

class AnimationPlayer {
public:
    AnimationPlayer() = default;
    ~AnimationPlayer();  // stops the worker
    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;

    // Creates the display images and the background plane for the document at the scale setting,
    // reducing further when memory is short. False when not even the smallest display can be made.
    bool prepare(const Document& doc, int scale, size_t maxPixels = kPlayerMaxDisplayPixels);
    const PlayerDisplay& display() const { return display_; }
    // Bytes held by the display images and work planes.
    size_t memoryBytes() const;

    // The worker's steps, also usable without it: start computes the range and draws the first
    // frame (white when there is none); showNext draws the current frame and advances.
    void start(const PlayerSettings& settings);
    void showNext();
    const PlayerSequence& sequence() const { return sequence_; }

    // Runs the worker: start, then one showNext per period until stop. frameShown is called on the
    // worker after each published picture (may be empty).
    bool play(const PlayerSettings& settings, std::function<void()> frameShown);
    // Asks the worker to end and waits for it. Idempotent.
    void stop();
    bool playing() const { return worker_.joinable(); }

    // The latest published picture (user-interface thread only).
    const Image32& picture();

private:
    void drawFrame();
    void setBackground(int position);
    void publish();
    void run(PlayerSettings settings, std::function<void()> frameShown);

    const Document* doc_ = nullptr;
    PlayerDisplay display_;
    PlayerSequence sequence_;
    DensityPlane background_;  // display size
    DensityPlane reduced_;     // display size, for factors above 2
    int backgroundLayer_ = PlayerSequence::kNone - 1;
    Image32 images_[3];
    int back_ = 0, front_ = 2;
    std::atomic<int> ready_{1};  // index of the published image, | kFresh until painted

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequest_ = false;
};
