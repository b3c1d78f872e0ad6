#include "app/progress_dialog.h"

#include "app/dialog_ids.h"

#include <atomic>
#include <thread>

#include "formats/document_io.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "toolkit/window_object.h"

namespace {

constexpr unsigned kJobDone = WM_USER;

// Progress sent from the worker as posted messages to the bar (posting is thread-safe).
class PostedProgress : public SaveProgress {
public:
    WindowHandle bar = nullptr;
    void setRange(int maximum) override
    {
        postMessage(bar, PBM_SETRANGE32, 0, static_cast<LParam>(maximum < 0 ? 0 : maximum));
        postMessage(bar, PBM_SETPOS, 0, 0);
    }
    void step() override { postMessage(bar, PBM_STEPIT, 0, 0); }
};

class ProgressDialog : public DialogObject {
public:
    std::function<bool(SaveProgress&)> job;
    std::atomic<bool>* cancel = nullptr;
    PostedProgress progress;
    std::thread worker;
    bool result = false;

    int onInitDialog(LResult* out) override
    {
        WindowHandle bar = getDlgItem(hwnd, idcProgressBar);
        progress.bar = bar;
        sendMessage(bar, PBM_SETSTEP, 1, 0);
        sendMessage(bar, PBM_SETPOS, 0, 0);
        WindowHandle self = hwnd;
        try {
            worker = std::thread([this, self] {
                bool ok = false;
                try {
                    ok = job(progress);
                } catch (...) {
                    ok = false;  // a job that throws (memory) is a failed job
                }
                postMessage(self, kJobDone, ok ? 1 : 0, 0);
            });
        } catch (...) {
            // No thread could be started: run the job here so the work is still done.
            const bool ok = job(progress);
            postMessage(self, kJobDone, ok ? 1 : 0, 0);
        }
        *out = 1;
        return 1;
    }
    int onNcActivate(bool active, LParam) override { return keepCaptionActive(active); }
    int onCommand(int id, int, WindowHandle) override
    {
        // The dialog cannot be closed while the job runs; a job that can stop is asked to.
        if (id == IDCANCEL && cancel) cancel->store(true);
        return (id == IDOK || id == IDCANCEL) ? 1 : 0;
    }
    int onUserMessage(unsigned message, WParam w, LParam) override
    {
        if (message != kJobDone) return 0;
        if (worker.joinable()) worker.join();
        result = w != 0;
        endDialog(this, result ? 1 : 0);
        return 1;
    }
};

}  // namespace

bool runProgressJob(WindowHandle owner, const std::function<bool(SaveProgress&)>& job,
                    std::atomic<bool>* cancel, int templateNumber)
{
    ProgressDialog d;
    d.job = job;
    d.cancel = cancel;
    const intptr_t r = runModalDialog(&d, templateNumber, owner);
    if (d.worker.joinable()) d.worker.join();
    if (r < 0) {
        // The dialog could not be made: do the work without it.
        struct NoProgress : SaveProgress {
            void setRange(int) override {}
            void step() override {}
        } none;
        return job(none);
    }
    if (owner) setForegroundWindow(owner);
    return d.result;
}
