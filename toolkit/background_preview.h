#pragma once
// Pictures for a preview decoded on a worker thread, so that a slow or huge file never holds up the
// window that shows it. Only the latest request counts: a picture the user has moved past is
// dropped when it is ready, and the worker goes on with the newest request.
#include <functional>
#include <memory>
#include <string>

#include "platform/win_types.h"

class Image32;

class BackgroundPreview {
public:
    // decode fills the image for a path (false: nothing to show); it runs on the worker thread.
    using Decoder = std::function<bool(const std::string& path, Image32& image)>;

    explicit BackgroundPreview(Decoder decode);
    // Gives up any decode in progress without waiting for it: its result is dropped.
    ~BackgroundPreview();
    BackgroundPreview(const BackgroundPreview&) = delete;
    BackgroundPreview& operator=(const BackgroundPreview&) = delete;

    // Asks for the picture of path; when it is ready, `message` is posted to window (on its thread).
    void request(const std::string& path, WindowHandle window, unsigned message);
    // Forgets every request (the preview was turned off or the window goes).
    void cancel();
    // On the window's thread after the message: true with the picture (or with shown false when the
    // file has nothing to show) if it is the one last asked for; false for a stale one.
    bool take(Image32& picture, bool& shown);
    // Waits until the worker is idle (tests).
    void waitIdle();

    struct State;

private:
    std::shared_ptr<State> state_;
};
