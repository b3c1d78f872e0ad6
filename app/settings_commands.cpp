#include "app/settings_commands.h"

#include "app/app_core.h"
#include "app/brush_dialogs.h"
#include "app/settings_dialogs.h"
#include "core/document.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "settings/app_settings.h"

namespace {
void refreshControlWindow()
{
    if (shellHooks().controlWindow) shellHooks().controlWindow();
}
}  // namespace

void runEnvironmentCommand(WindowHandle owner)
{
    AppSettings& s = appSettings();
    if (!editEnvironment(owner, s)) return;
    appDocument().history.setLimit(s.UndoCnt);
    recomposeAndRedrawAll();
    ShellHooks& hooks = shellHooks();
    if (hooks.layerWindow) hooks.layerWindow();
    if (hooks.updateTitle) hooks.updateTitle();
    // The control window's save button follows the manual-save option.
    refreshControlWindow();
}

void runKeySettingsCommand(WindowHandle owner)
{
    editKeys(owner, appSettings().keyTable);
}

void runLineTaperCommand(WindowHandle owner)
{
    editLineTaper(owner, appSettings());
}

void runBrushListCommand(WindowHandle owner, int initialEntry)
{
    BrushSlots& slots = brushSlots();
    BrushList& list = brushList();
    storeWorking(slots, list, -1, true, false);
    const int initial = initialEntry >= 0 ? initialEntry : slots.workingIndex;
    if (!editBrushList(owner, list, tipSet(), appSettings().keyTable, initial)) return;
    if (slots.workingIndex >= 0 && slots.workingIndex < kBrushCount)
        slots.working = list.entries[slots.workingIndex];
    refreshControlWindow();
}

void runBrushShapesCommand(WindowHandle owner)
{
    if (editBrushShapes(owner, tipSet())) refreshControlWindow();
}
