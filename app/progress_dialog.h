#pragma once
// The progress dialog (124, "処理中..."): runs a job on a worker thread while the user-interface
// thread waits in the modal dialog; the worker moves the bar and posts its result.
#include <functional>

#include "platform/win_types.h"

class SaveProgress;

bool runProgressJob(WindowHandle owner, const std::function<bool(SaveProgress&)>& job);
