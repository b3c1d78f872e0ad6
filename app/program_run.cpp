#include "app/program_run.h"

#include "platform/window.h"

namespace {

ProgramRun* current = nullptr;  // left to the process's end, like the windows of the last run

}  // namespace

ProgramRun::ProgramRun() = default;

ProgramRun::~ProgramRun()
{
    state.shutDown = true;  // closing the windows now writes nothing
    // The main window takes the canvas and every window it owns with it.
    WindowObject* windows[] = {&main, &text, &info, &imageView, &preview, &sizeList, &layers, &control};
    for (WindowObject* w : windows)
        if (w->hwnd && isWindow(w->hwnd)) destroyWindow(w->hwnd);
    main.canvas.closeTablet();
}

ProgramRun& programRun()
{
    if (!current) current = new ProgramRun;
    return *current;
}

void beginProgramRun()
{
    // The old run stays current while it closes: its windows' last messages still reach it.
    delete current;
    current = new ProgramRun;
}
