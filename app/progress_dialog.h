#pragma once
// The progress dialog (124, "処理中..."): runs a job on a worker thread while the user-interface
// thread waits in the modal dialog; the worker moves the bar and posts its result.
#include <atomic>
#include <functional>

#include "app/dialog_ids.h"
#include "platform/win_types.h"

class SaveProgress;

// With cancel given, Escape (or the template's cancel button) sets it and the dialog waits for the job
// to notice it and end. templateNumber: the progress dialog or another with its bar.
bool runProgressJob(WindowHandle owner, const std::function<bool(SaveProgress&)>& job,
                    std::atomic<bool>* cancel = nullptr, int templateNumber = dlgProgress);
