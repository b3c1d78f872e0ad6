/*
 * Plays frame layers by reducing each one with its background to display size, drawing the pair in
 * grey and handing the picture over through three images. prepare comes first, since it creates
 * the images and planes. On the worker, run calls start and then showNext, which both go through
 * drawFrame and publish, while picture collects the newest result on the other thread. back_,
 * front_ and the low bits of ready_ hold three different indices, so an exchange passes on an
 * image without a lock; the mutex serves only the stop request.
 */
#include "anim/animation_player.h"

#include <algorithm>
#include <chrono>
#include <emmintrin.h>
#include <utility>
#include <vector>

#include "core/document.h"

namespace {

// Bit 2 stays clear of the image indices 0..2, so `& 3` gives the index back.
constexpr int kFresh = 4;  // in ready_: the published image has not been painted yet
constexpr uint32_t kWhite = 0x00ffffffu;

// Adds a row of bytes into 16-bit column sums.
void addRow(const uint8_t* src, uint16_t* sums, int32_t n)
{
    int32_t x = 0;
    const __m128i zero = _mm_setzero_si128();
    // Each pass widens 16 bytes into two groups of eight words by interleaving them with zeros;
    // the loop below adds the last n % 16 bytes.
    for (; x + 16 <= n; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        __m128i* s = reinterpret_cast<__m128i*>(sums + x);
        _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(s + 1, _mm_add_epi16(_mm_loadu_si128(s + 1), _mm_unpackhi_epi8(v, zero)));
    }
    for (; x < n; ++x) sums[x] = uint16_t(sums[x] + src[x]);
}

// dst = the truncated mean of each factor x factor block of src at (factor * x, factor * y);
// factor at most 256, so that a column of the block sums within 16 bits.
void boxReduce(const DensityPlane& src, DensityPlane& dst, int factor)
{
    // At the limit of 256 a column sums to at most 256 * 255 = 65280, and a block to 256 * 65280,
    // which fits in the unsigned sum.
    const unsigned area = unsigned(factor) * unsigned(factor);
    // Source columns that do not fill a block are left out: width 403 at factor 4 gives 100
    // blocks, so 400 columns are used.
    const int32_t used = dst.width * factor;
    std::vector<uint16_t> sums(static_cast<size_t>(used));
    // Rows are read as they lie, so that a layer that keeps its ink packed stays so while it plays.
    std::vector<uint8_t> line(static_cast<size_t>(src.stride));
    for (int32_t y = 0; y < dst.height; ++y) {
        std::fill(sums.begin(), sums.end(), uint16_t(0));
        for (int j = 0; j < factor; ++j)
            addRow(src.readRows(y * factor + j, 1, line.data()), sums.data(), used);
        uint8_t* d = dst.row(y);
        const uint16_t* s = sums.data();
        for (int32_t x = 0; x < dst.width; ++x, s += factor) {
            unsigned sum = 0;
            for (int i = 0; i < factor; ++i) sum += s[i];
            d[x] = uint8_t(sum / area);
        }
    }
}

}  // namespace

PlayerDisplay playerDisplayAt(int docW, int docH, int factor)
{
    PlayerDisplay d;
    d.factor = factor;
    auto side = [factor](int v) {
        if (factor == 1) return v;
        // At factor 2 a side of 1 comes out as 0 - 1 = -1, and the lower limit turns it into 1.
        const int s = factor == 2 ? v / 2 - (v & 1) : v / factor;
        return std::max(1, s);
    };
    d.width = side(docW);
    d.height = side(docH);
    return d;
}

PlayerDisplay playerDisplayFor(int docW, int docH, int scale, size_t maxPixels)
{
    PlayerDisplay d = playerDisplayAt(docW, docH, scale == 0 ? 1 : 2);
    // For example 10000 x 8000 at 100 % goes to 5000 x 4000, still above 16777216 pixels, and then
    // to 2500 x 2000 at factor 4. The test for 1 x 1 ends the loop even when maxPixels is 0.
    while (size_t(d.width) * size_t(d.height) > maxPixels && (d.width > 1 || d.height > 1))
        d = playerDisplayAt(docW, docH, d.factor * 2);
    return d;
}

AnimationPlayer::~AnimationPlayer()
{
    // The worker uses the members, and destroying a std::thread that is still joinable terminates
    // the program, so it is joined here first.
    stop();
}

bool AnimationPlayer::prepare(const Document& doc, int scale, size_t maxPixels)
{
    // A running worker would be drawing into the images that are created anew below.
    stop();
    doc_ = &doc;
    if (doc.width < 1 || doc.height < 1) return false;
    // When an allocation fails, everything is tried again at twice the factor, down to 1 x 1.
    for (PlayerDisplay d = playerDisplayFor(doc.width, doc.height, scale, maxPixels);;
         d = playerDisplayAt(doc.width, doc.height, d.factor * 2)) {
        bool ok = background_.create(d.width, d.height);
        if (d.factor > 2)
            ok = ok && reduced_.create(d.width, d.height);
        else
            reduced_.destroy();
        for (Image32& im : images_) ok = ok && im.create(d.width, d.height);
        if (ok) {
            display_ = d;
            break;
        }
        if (d.width == 1 && d.height == 1) return false;
    }
    for (Image32& im : images_) im.fill(kWhite);
    background_.clear();
    // kNone - 1 is neither a position nor kNone, so the next setBackground is certain to fill the
    // plane.
    backgroundLayer_ = PlayerSequence::kNone - 1;
    return true;
}

size_t AnimationPlayer::memoryBytes() const
{
    size_t n = background_.byteSize() + reduced_.byteSize();
    for (const Image32& im : images_) n += im.pixelCount() * 4;
    return n;
}

void AnimationPlayer::setBackground(int position)
{
    // The cached plane is known by its position only, and start does not reset it: after a change
    // to the background layer's ink or to the layer order, prepare has to run again.
    if (position == backgroundLayer_) return;
    backgroundLayer_ = position;
    if (position == PlayerSequence::kNone) {
        background_.clear();
        return;
    }
    const DensityPlane& src = doc_->layerFromBottom(position)->plane;
    if (display_.factor == 1)
        background_.copyFrom(src);
    else if (display_.factor == 2)
        background_.downsampleFrom(src);
    else
        boxReduce(src, background_, display_.factor);
}

void AnimationPlayer::drawFrame()
{
    Image32& out = images_[back_];
    if (sequence_.frame() == PlayerSequence::kNone) {
        out.fill(kWhite);
        return;
    }
    setBackground(sequence_.background());
    const DensityPlane& frame = doc_->layerFromBottom(sequence_.frame())->plane;
    if (display_.factor == 1) {
        out.greyUnion(background_, frame);
    } else if (display_.factor == 2) {
        // The frame goes in at document size here, while background_ is already halved.
        out.greyUnionHalf(background_, frame);
    } else {
        boxReduce(frame, reduced_, display_.factor);
        out.greyUnion(background_, reduced_);
    }
}

void AnimationPlayer::publish()
{
    // From the initial state, 0 | kFresh goes into ready_ and back_ becomes 1. An image that was
    // published but not painted comes back as the next back_, so a slow painter skips pictures
    // instead of queuing them.
    back_ = ready_.exchange(back_ | kFresh) & 3;
}

const Image32& AnimationPlayer::picture()
{
    // The exchange happens only for a fresh image; without the test a second repaint would swap
    // back to an older one. The returned image stays untouched by the worker until the next call
    // of picture.
    if (ready_.load(std::memory_order_acquire) & kFresh) front_ = ready_.exchange(front_) & 3;
    return images_[front_];
}

void AnimationPlayer::start(const PlayerSettings& settings)
{
    if (!doc_ || images_[0].isEmpty()) return;
    sequence_.start(*doc_, settings);
    drawFrame();
    publish();
}

void AnimationPlayer::showNext()
{
    if (!doc_ || images_[0].isEmpty()) return;
    if (sequence_.frame() == PlayerSequence::kNone) return;
    drawFrame();
    publish();
    // Advancing comes last, so the first call after start draws the frame that start has already
    // drawn.
    sequence_.advance();
}

bool AnimationPlayer::play(const PlayerSettings& settings, std::function<void()> frameShown)
{
    stop();
    if (!doc_ || images_[0].isEmpty()) return false;
    // No lock is needed, as stop has joined the previous worker.
    stopRequest_ = false;
    try {
        // Clamping keeps fps within 1..60, which run needs for its division.
        worker_ =
            std::thread(&AnimationPlayer::run, this, clampPlayerSettings(settings), std::move(frameShown));
    } catch (...) {
        return false;  // no thread: the picture stays as it is
    }
    return true;
}

void AnimationPlayer::stop()
{
    // frameShown must not call stop, because a thread cannot join itself, nor wait for the thread
    // that is inside stop.
    if (!worker_.joinable()) return;
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // worker's check of the flag and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequest_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void AnimationPlayer::run(PlayerSettings settings, std::function<void()> frameShown)
{
    using Clock = std::chrono::steady_clock;
    const Clock::duration period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000 / settings.fps));
    start(settings);
    if (frameShown) frameShown();
    Clock::time_point next = Clock::now() + period;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // True means a stop request, even one made before the wait began; a time-out gives
            // false and leads to the next picture.
            if (wake_.wait_until(lock, next, [this] { return stopRequest_; })) return;
        }
        showNext();
        if (frameShown) frameShown();
        // The next period is due one period after this one was; a picture that took longer than a
        // period moves the schedule instead of rushing the following frames.
        next += period;
        const Clock::time_point now = Clock::now();
        // At 10 fps, a picture due at 200 ms and finished at 350 ms moves the next one from 300 to
        // 350 ms, and the one after it is due at 450 ms.
        if (now > next) next = now;
    }
}
