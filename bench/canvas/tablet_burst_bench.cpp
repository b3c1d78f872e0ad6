// A burst of tablet events delivered while the interface thread is busy: 1,000 events through the
// real Qt event path before the loop runs again, each turned into a window sample by the tablet
// input. Reports the time per event and how many of them arrived as samples (all of them, in order).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "canvas/tablet_input.h"
#include "platform/system.h"
#include "platform/tablet.h"
#include "platform/window.h"

namespace {

constexpr int kBurst = 1000;

LResult quietProc(WindowHandle h, unsigned m, WParam w, LParam l)
{
    return defWindowProc(h, m, w, l);
}

void BM_TabletBurst(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!platformInitialise()) {
        state.SkipWithError("no platform");
        return;
    }
    WindowClass wc;
    wc.name = "BurstCanvas";
    wc.proc = quietProc;
    registerWindowClass(wc);
    WindowHandle win = createWindowEx(0, "BurstCanvas", "burst", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                      800, 600, nullptr, nullptr, nullptr);
    TabletInput tablet;
    TabletFrame frame;
    int64_t arrived = -1, inOrder = -1;  // not counting the pen coming near
    uint32_t lastTime = 0;
    const uintptr_t ctx = tabletOpen(win, [&](const PointerSample& s) {
        const PointerSample w = tablet.windowSample(s, frame);
        ++arrived;
        if (w.time > lastTime) ++inOrder;
        lastTime = w.time;
    });
    TabletContextInfo info;
    if (!win || !ctx || !tabletGetInfo(ctx, &info)) {
        state.SkipWithError("no tablet context");
        return;
    }
    tablet.useContext(info);
    simulateTablet(win, 1, 5, 5, 0.0, 0, false);  // the pen comes near now
    int64_t bursts = 0;
    for (auto _ : state) {
        // Events of the last second, delivered together.
        const uint32_t first = getTickCount() - kBurst;
        lastTime = 0;
        for (int i = 0; i < kBurst; ++i) {
            const int type = i == 0 ? 0 : i == kBurst - 1 ? 2 : 1;
            simulateTablet(win, type, 100 + (i % 500) * 0.5, 200 + (i % 7), 0.5, 0, false,
                           first + uint32_t(i));
        }
        processPendingMessages();
        ++bursts;
    }
    state.SetItemsProcessed(bursts * kBurst);
    state.counters["arrived_per_burst"] = double(arrived) / double(bursts);
    state.counters["in_order_per_burst"] = double(inOrder) / double(bursts);
    tabletClose(ctx);
    destroyWindow(win);
}

}  // namespace

BENCHMARK(BM_TabletBurst)->Unit(benchmark::kMicrosecond);
