/*
 * Derives pixel settings from an output format and drives the rendering and encoding of a range of
 * frames. runAnimOutput lists the frames, sizes a batch to the memory budget and allocates two
 * halves of pixel slots. The first batch is rendered ahead; after that the encoder reads one half
 * while a second thread renders the following batch into the other, and the halves swap once both
 * are through. The encoder sees begin first, then prepare for a batch's slots before frames for
 * that batch, and finish only after every batch has succeeded.
 */
#include "anim/anim_output.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "core/document.h"
#include "core/thread_pool.h"

namespace {

// The memory the frames being rendered at once may take (renderer planes and pixels).
constexpr size_t kBatchBudget = size_t(512) << 20;

std::string lowerExtension(const std::string& path)
{
    // A dot before the last slash belongs to a directory name: a.b/clip has no extension.
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// How many frames are rendered at once.
int batchSize(const Document& doc, const AnimFrameSize& size, int threads)
{
    const size_t canvas = size_t(doc.width) * size_t(doc.height);
    // Two canvas planes, one plane at the content size, and two pixel buffers because each
    // renderer serves both halves. A 4096 x 4096 canvas at full scale in RGB takes 32 + 16 + 96 =
    // 144 MiB, so three frames fit into 512 MiB.
    const size_t perFrame = 2 * canvas + size_t(size.contentW) * size_t(size.contentH) + 2 * size.bytes();
    // A frame larger than the budget still gets a batch of one.
    return int(std::clamp<size_t>(kBatchBudget / std::max<size_t>(perFrame, 1), 1, size_t(threads)));
}

}  // namespace

int animMaxCrf(AnimFormat f)
{
    return f == AnimFormat::WebM ? kMaxCrfVp9 : kMaxCrfH264;
}

int animDefaultCrf(AnimFormat f)
{
    return f == AnimFormat::WebM ? kDefaultCrfVp9 : kDefaultCrfH264;
}

bool animFormatFromPath(const std::string& path, AnimFormat& out)
{
    const std::string ext = lowerExtension(path);
    if (ext == "png" || ext == "apng")
        out = AnimFormat::Apng;
    else if (ext == "webp")
        out = AnimFormat::WebP;
    else if (ext == "mp4")
        out = AnimFormat::Mp4;
    else if (ext == "webm")
        out = AnimFormat::WebM;
    else
        return false;
    return true;
}

AnimPixelFormat animPixelFormat(const AnimOutputSettings& s)
{
    const bool video = s.format == AnimFormat::Mp4 || s.format == AnimFormat::WebM;
    AnimPixelFormat p;
    p.scale = std::clamp(s.scale, 1, 100);
    p.ink = s.ink & 0xffffff;
    p.paper = s.paper & 0xffffff;
    p.alpha = s.transparent && !video;
    p.evenSize = video;
    // Every pixel of a frame is one of the 256 colours of its densities.
    p.indexed = s.format == AnimFormat::Apng;
    return p;
}

int animOutputFrameCount(const Document& doc, const AnimOutputSettings& settings)
{
    return int(animFrameRange(animFrameList(doc), settings.firstFrame, settings.lastFrame).size());
}

AnimStatus runAnimOutput(const Document& doc, const AnimOutputSettings& settings, AnimEncoder& encoder,
                         const std::function<void()>& progressStep, const std::atomic<bool>* stop)
{
    const std::vector<AnimFrame> frames =
        animFrameRange(animFrameList(doc), settings.firstFrame, settings.lastFrame);
    if (frames.empty()) return AnimStatus::NoFrames;
    const AnimPixelFormat format = animPixelFormat(settings);
    const AnimFrameSize size = animFrameSize(doc.width, doc.height, format);
    ThreadPool& pool = machinePool();
    const int batch = std::min(batchSize(doc, size, pool.threads()), int(frames.size()));
    // Two sets of slots: the encoder takes one batch while the next is rendered into the other.
    const int slots = 2 * batch;
    // One set serves both halves, because a render call has ended before the next one starts.
    std::vector<AnimFrameRenderer> renderers(static_cast<size_t>(batch));
    std::vector<std::unique_ptr<uint8_t[]>> pixels(static_cast<size_t>(slots));
    std::vector<const uint8_t*> ready(static_cast<size_t>(slots));
    for (int i = 0; i < slots; ++i) {
        pixels[size_t(i)].reset(new (std::nothrow) uint8_t[size.bytes()]);
        if (!pixels[size_t(i)] || (i < batch && !renderers[size_t(i)].prepare(doc, format)))
            return AnimStatus::OutOfMemory;
        ready[size_t(i)] = pixels[size_t(i)].get();
    }
    // Renders the batch starting at frame `at` into the slots from `first`; false when memory ran out.
    auto render = [&](size_t at, int first) {
        const int count = int(std::min(frames.size() - at, size_t(batch)));
        std::atomic<bool> failed{false};
        pool.run(count, [&](int i) {
            const int slot = first + i;
            if (!renderers[size_t(i)].render(frames[at + size_t(i)], pixels[size_t(slot)].get()) ||
                !encoder.prepare(slot, pixels[size_t(slot)].get()))
                failed = true;
        });
        return !failed;
    };
    // Must come before the first render, which already calls the encoder's prepare.
    AnimStatus status = encoder.begin(size, int(frames.size()), slots);
    if (status != AnimStatus::Done) return status;
    if (!render(0, 0)) return AnimStatus::OutOfMemory;
    // On entry the batch at `at` is already rendered in the current half. Ten frames in batches of
    // 4 give at = 0, 4, 8 in halves 0, 1, 0, with counts 4, 4, 2.
    for (size_t at = 0, half = 0; at < frames.size(); at += size_t(batch), half ^= 1) {
        if (stop && stop->load()) return AnimStatus::Cancelled;
        const int first = int(half) * batch;
        const int count = int(std::min(frames.size() - at, size_t(batch)));
        bool nextRendered = true;
        {
            // Joins at the end of this block, so nextRendered is read, and the halves swap, only
            // after the other thread has finished. first is 0 or batch, so batch - first is the
            // other half.
            std::jthread next;
            if (at + size_t(batch) < frames.size())
                next = std::jthread([&] { nextRendered = render(at + size_t(batch), batch - first); });
            status = encoder.frames(ready.data() + first, first, count);
        }
        if (status != AnimStatus::Done) return status;
        if (!nextRendered) return AnimStatus::OutOfMemory;
        if (progressStep)
            for (int i = 0; i < count; ++i) progressStep();
    }
    // Catches a stop set during the last batch, before finish completes the output.
    if (stop && stop->load()) return AnimStatus::Cancelled;
    return encoder.finish();
}
