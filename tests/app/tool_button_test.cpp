// The control window's tool bar shows the active tool, whichever way the tool was chosen: an assigned
// key, the pen/eraser switch key, a pen side switch or a click on the bar itself.
#include <gtest/gtest.h>

#include <string>

#include "app/app_core.h"
#include "app/main_window.h"
#include "app/palettes.h"
#include "canvas/canvas_input.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "started_program.h"
#include "ui/control_window.h"

namespace {

constexpr uint8_t kTogglePenEraserByte = 0x86;

// The tool whose button is pressed, or -1 when none or more than one is.
int pressedTool()
{
    int tool = -1;
    for (int b = 0; b < kToolButtonCount; ++b) {
        if (!controlWindow().toolBar.isChecked(ctlToolFirst + b)) continue;
        if (tool != -1) return -1;
        tool = kToolOfButton[b];
    }
    return tool;
}

int buttonOf(int tool)
{
    for (int b = 0; b < kToolButtonCount; ++b)
        if (kToolOfButton[b] == tool) return b;
    return -1;
}

void pressKey(unsigned vk)
{
    simulateKey(mainWindow().hwnd, vk, true, false, false, false, nullptr);
    simulateKey(mainWindow().hwnd, vk, false, false, false, false, nullptr);
    processPendingMessages();
}

void assignKey(uint8_t command, unsigned vk)
{
    KeyTable& t = appState().settings.keyTable;
    const int at = t.findCommand(command);
    ASSERT_GE(at, 0);
    t.entries[at] = static_cast<uint16_t>(command << 8 | vk);
}

using ToolButtonTest = StartedProgram;

TEST_F(ToolButtonTest, EveryWayOfChoosingAToolPressesItsButton)
{
    assignKey(static_cast<uint8_t>(toolPen), '1');
    assignKey(static_cast<uint8_t>(toolEraser), '2');
    assignKey(static_cast<uint8_t>(toolAreaMove), '3');
    assignKey(kTogglePenEraserByte, 'Q');
    CanvasInput& in = appInput();
    ASSERT_EQ(pressedTool(), toolPen);

    // Keys, in the order that once left the bar one tool behind.
    struct Step {
        unsigned vk;
        int tool;
    };
    const Step keys[] = {{'2', toolEraser}, {'3', toolAreaMove}, {'1', toolPen},    {'Q', toolEraser},
                         {'Q', toolPen},    {'3', toolAreaMove}, {'2', toolEraser}, {'1', toolPen}};
    for (const Step& s : keys) {
        pressKey(s.vk);
        EXPECT_EQ(in.tool, s.tool) << char(s.vk);
        EXPECT_EQ(pressedTool(), s.tool) << char(s.vk);
    }

    // The bar's own buttons.
    for (const int tool : {toolEraser, toolText, toolPen, toolCanvasRotation, toolEraser, toolPen}) {
        sendMessage(controlWindow().hwnd, WM_COMMAND, makeWParam(ctlToolFirst + buttonOf(tool), BN_CLICKED),
                    0);
        processPendingMessages();
        EXPECT_EQ(in.tool, tool);
        EXPECT_EQ(pressedTool(), tool);
    }

    // A side switch or a tablet's eraser end switches between pen and eraser from the canvas.
    for (const int tool : {toolEraser, toolPen, toolEraser}) {
        in.selectTool(in.tool == toolPen ? toolEraser : toolPen, false);
        processPendingMessages();
        EXPECT_EQ(in.tool, tool);
        EXPECT_EQ(pressedTool(), tool);
    }
}

}  // namespace
