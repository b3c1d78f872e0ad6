#pragma once
// The full-colour animation outputs share one pipeline: the frame layers in a range, rendered in
// batches on the machine's threads, handed in order to a format's encoder. The encoders are
// elsewhere (APNG in anim/, WebP and video in media/); this file holds what they have in common.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "anim/anim_frames.h"

class Document;

enum class AnimFormat : int { Apng = 0, WebP = 1, Mp4 = 2, WebM = 3 };

// The outcome of an output; everything but Done leaves no file behind.
enum class AnimStatus : int {
    Done = 0,
    NoFrames,       // the range holds no frame layer
    OutOfMemory,    // the working planes, the frames or the encoder's memory
    CannotCreate,   // the file cannot be created
    WriteFailed,    // a write failed (a full disk)
    EncoderFailed,  // the encoder is missing or refused the frames
    Cancelled,
};

struct AnimOutputSettings {
    AnimFormat format = AnimFormat::Apng;
    int fps = 10;               // 1..60
    int scale = 100;            // 1..100 percent of the canvas
    uint32_t ink = 0x000000;    // line colour
    uint32_t paper = 0xffffff;  // background colour
    bool transparent = false;   // APNG and WebP: the line colour over nothing, the density as alpha
    int firstFrame = 1;         // 1 = the bottom frame layer
    int lastFrame = 0;          // 0 = the top frame layer
    int plays = 0;              // APNG and WebP: how often it plays, 0 = for ever
    bool lossless = true;       // WebP
    int quality = 75;           // lossy WebP 0..100
    int crf = -1;               // video, the codec's scale; -1 = kDefaultCrf of the format
};

constexpr int kDefaultWebPQuality = 75;
// Video quality (constant rate factor) ranges and defaults: H.264 0..51, VP9 0..63.
constexpr int kMaxCrfH264 = 51, kMaxCrfVp9 = 63;
constexpr int kDefaultCrfH264 = 18, kDefaultCrfVp9 = 24;
int animMaxCrf(AnimFormat f);
int animDefaultCrf(AnimFormat f);

// The format of a file name by its extension (.png and .apng, .webp, .mp4, .webm, any case); false
// for any other.
bool animFormatFromPath(const std::string& path, AnimFormat& out);

// How the settings' frames become pixels for a format: video pads to even sizes and has no alpha.
AnimPixelFormat animPixelFormat(const AnimOutputSettings& s);

// A format's writer, fed with the frames in order.
class AnimEncoder {
public:
    virtual ~AnimEncoder() = default;
    // Called once before the frames; they come in batches of up to `slots`.
    virtual AnimStatus begin(const AnimFrameSize& size, int frameCount, int slots) = 0;
    // Per-frame work that may run at once for the frames of a batch, each on any thread: called
    // for each frame of a batch as soon as it is rendered into its slot. False fails the output.
    virtual bool prepare(int slot, const uint8_t* pixels) { return true; }
    // The batch's count consecutive frames (size.bytes() each) in slots firstSlot .. firstSlot +
    // count - 1, in playing order. While it runs, the next batch is rendered (and prepared) into
    // the other slots, possibly on the machine's threads.
    virtual AnimStatus frames(const uint8_t* const* pixels, int firstSlot, int count) = 0;
    // After the last frame.
    virtual AnimStatus finish() = 0;
};

// Renders the settings' range of frames and feeds them to the encoder, rendering a batch while the
// encoder takes the one before. progressStep (may be empty)
// is called after every frame; stop (may be null) ends it with Cancelled before the next batch.
AnimStatus runAnimOutput(const Document& doc, const AnimOutputSettings& settings, AnimEncoder& encoder,
                         const std::function<void()>& progressStep, const std::atomic<bool>* stop);

// The number of frames the settings' range holds (the progress bar's range).
int animOutputFrameCount(const Document& doc, const AnimOutputSettings& settings);
