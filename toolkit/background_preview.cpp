#include "toolkit/background_preview.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/image32.h"
#include "platform/window.h"

// Shared by the owner and the worker, so that the worker may outlive its owner while it finishes a
// decode that can no longer be shown.
struct BackgroundPreview::State {
    std::mutex mutex;
    std::condition_variable changed;
    Decoder decode;
    uint64_t asked = 0;    // the generation of the latest request
    uint64_t started = 0;  // the generation the worker decodes (or decoded last)
    std::string path;      // of the latest request
    WindowHandle window = nullptr;
    unsigned message = 0;
    bool ownerGone = false;
    bool busy = false;
    uint64_t readyGeneration = 0;  // the result below belongs to this request
    Image32 ready;
    bool readyShown = false;
};

namespace {

void work(const std::shared_ptr<BackgroundPreview::State>& s)
{
    std::unique_lock<std::mutex> lock(s->mutex);
    for (;;) {
        s->changed.wait(lock, [&] { return s->ownerGone || s->asked != s->started; });
        if (s->ownerGone) return;
        const uint64_t generation = s->asked;
        const std::string path = s->path;
        s->started = generation;
        s->busy = true;
        lock.unlock();
        Image32 picture;
        const bool shown = s->decode(path, picture);
        lock.lock();
        s->busy = false;
        s->changed.notify_all();
        if (s->ownerGone) return;
        if (generation != s->asked) continue;  // moved past: go on with the newest request
        s->ready.swap(picture);
        s->readyShown = shown;
        s->readyGeneration = generation;
        if (s->window) postMessage(s->window, s->message, 0, 0);
    }
}

}  // namespace

BackgroundPreview::BackgroundPreview(Decoder decode) : state_(std::make_shared<State>())
{
    state_->decode = std::move(decode);
    std::thread(work, state_).detach();
}

BackgroundPreview::~BackgroundPreview()
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->ownerGone = true;
    state_->window = nullptr;
    state_->changed.notify_all();
}

void BackgroundPreview::request(const std::string& path, WindowHandle window, unsigned message)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->path = path;
    state_->window = window;
    state_->message = message;
    ++state_->asked;
    state_->changed.notify_all();
}

void BackgroundPreview::cancel()
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->asked;
    state_->started = state_->asked;  // nothing to decode for it
    state_->ready.destroy();
}

bool BackgroundPreview::take(Image32& picture, bool& shown)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->readyGeneration != state_->asked) return false;
    picture.swap(state_->ready);
    state_->ready.destroy();
    shown = state_->readyShown;
    state_->readyGeneration = 0;
    return true;
}

void BackgroundPreview::waitIdle()
{
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait(lock, [&] { return !state_->busy && state_->asked == state_->started; });
}
