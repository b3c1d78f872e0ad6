// Alt gestures through the key chosen to stand in for Alt: held keys and pointer events go through
// the real windows, so the canvas and the size list read the keyboard as they do for a user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/palettes.h"
#include "paint/ruler.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/alt_substitute.h"
#include "settings/app_settings.h"
#include "started_program.h"
#include "settings/size_list.h"
#include "ui/size_list_window.h"

namespace {

// Holds keys down with simulated input, then drags on the canvas or clicks in the size list, and
// checks whether the gesture acted as an Alt gesture. The keys go to the main window and have to
// be down before the mouse button and up after it. Ink is counted before and after a drag to show
// that setting a ruler paints nothing. The tests work on the program's shared state, so each one
// puts back what it changed.
constexpr unsigned kVkShift = 0x10, kVkControl = 0x11, kVkAlt = 0x12, kVkSuper = 0x5B;

struct AltSubstituteGestures : StartedProgram {
    static void hold(const std::vector<unsigned>& keys, bool down)
    {
        for (unsigned vk : keys) simulateKey(mainWindow().hwnd, vk, down, false, false, false, nullptr);
        // The queue is emptied so that the keys are dealt with before the pointer events that
        // follow.
        processPendingMessages();
    }
    // A drag on the canvas from its centre, 60 pixels right and 60 down, with keys held.
    static void canvasDrag(const std::vector<unsigned>& keys)
    {
        const WindowHandle c = mainWindow().canvas.hwnd;
        WinRect r;
        getClientRect(c, &r);
        const int x = r.width() / 2, y = r.height() / 2;
        hold(keys, true);
        simulateMouse(c, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        // Equal steps right and down end at (60, 60) from the start, a line at 45 degrees.
        for (int i = 1; i <= 6; ++i) simulateMouse(c, WM_MOUSEMOVE, x + 10 * i, y + 10 * i, MK_LBUTTON);
        simulateMouse(c, WM_LBUTTONUP, x + 60, y + 60, 0);
        hold(keys, false);
    }
    static int ink()
    {
        const DensityPlane& p = appDocument().current->plane;
        // This counts inked pixels, not density, so a stroke over existing ink would not change
        // it.
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) n += p.at(x, y) != 0;
        return n;
    }
};

TEST_F(AltSubstituteGestures, TheChosenKeySetsARulerWhereAltWould)
{
    struct Case {
        const char* name;
        int32_t substitute;
        std::vector<unsigned> keys;
        bool setsRuler;
    };
    const Case cases[] = {
        {"Alt with no substitute", altSubstituteNone, {kVkAlt}, true},
        {"Super", altSubstituteSuper, {kVkSuper}, true},
        {"Ctrl+Shift", altSubstituteCtrlShift, {kVkControl, kVkShift}, true},
        {"a held letter", 'K', {'K'}, true},
        {"Alt beside a substitute", 'K', {kVkAlt}, true},
        {"Super when it is not chosen", altSubstituteNone, {kVkSuper}, false},
        {"another letter", 'K', {'J'}, false},
    };
    AppState& app = appState();
    app.tools.selectedRuler = rulerParallel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.settings.AltSubstitute = c.substitute;
        // Starting from 0 keeps an angle set by the case before from passing for this one's.
        app.tools.rulers.parallelAngle = 0;
        const uint16_t sizeBefore = app.brushes.slots.working.size;
        const int inkBefore = ink();
        canvasDrag(c.keys);
        if (c.setsRuler) {
            EXPECT_NEAR(app.tools.rulers.parallelAngle, 3.14159265 / 4, 1e-9);  // the drag's 45 degrees
            EXPECT_EQ(ink(), inkBefore);
            EXPECT_EQ(app.brushes.slots.working.size, sizeBefore);  // Ctrl+Shift is no Shift here
        } else {
            // Ink is not compared here, since without the ruler gesture the drag may paint.
            EXPECT_EQ(app.tools.rulers.parallelAngle, 0);
        }
        // A gesture or key still held would carry over into the next case.
        EXPECT_TRUE(appInput().idle());
    }
    app.tools.selectedRuler = rulerOff;
    app.settings.AltSubstitute = altSubstituteNone;
}

TEST_F(AltSubstituteGestures, TheChosenKeyDeletesInTheSizeList)
{
    SizeListWindow& w = sizeListWindow();
    appState().sizes.append(120, 0);
    appState().sizes.append(240, 0);
    // The window has to take in the two new entries before a click can land on one.
    w.rebuild();
    appState().settings.AltSubstitute = altSubstituteCtrlShift;
    hold({kVkControl, kVkShift}, true);
    // The button event carries the Shift and Ctrl flags as well, as it would with the keys really
    // held.
    simulateMouse(w.hwnd, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON | MK_SHIFT | MK_CONTROL);
    simulateMouse(w.hwnd, WM_LBUTTONUP, 10, 10, MK_SHIFT | MK_CONTROL);
    hold({kVkControl, kVkShift}, false);
    EXPECT_EQ(appState().sizes.count(), 1);
    appState().settings.AltSubstitute = altSubstituteNone;
    appState().sizes.clear();
}

}  // namespace
