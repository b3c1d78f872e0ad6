/*
 * Runs the settings dialogs on the application state and passes confirmed edits on to the parts
 * that depend on them. The environment, brush list and brush shape commands refresh nothing when
 * cancelled; the key and taper commands ignore the dialog's result, as they have nothing to
 * refresh here.
 */
#include "app/settings_commands.h"

#include "app/app_core.h"
#include "app/app_data.h"
#include "app/app_state.h"
#include "app/brush_dialogs.h"
#include "app/settings_dialogs.h"

void runEnvironmentCommand(AppState& app, WindowHandle owner)
{
    if (!editEnvironment(owner, app.settings)) return;
    applyUndoSettings(app.settings, app.document.history);
    recomposeAndRedrawAll();
    if (app.hooks.layerWindow) app.hooks.layerWindow();
    if (app.hooks.updateTitle) app.hooks.updateTitle();
    // The control window's save button follows the manual-save option.
    app.brushChanged();
}

void runKeySettingsCommand(AppState& app, WindowHandle owner)
{
    editKeys(owner, app.settings.keyTable);
}

void runLineTaperCommand(AppState& app, WindowHandle owner)
{
    editLineTaper(owner, app.settings);
}

void runBrushListCommand(AppState& app, WindowHandle owner, int initialEntry)
{
    BrushState& b = app.brushes;
    storeWorking(b.slots, b.list, -1, true, false);
    const int initial = initialEntry >= 0 ? initialEntry : b.slots.workingIndex;
    if (!editBrushList(owner, b.list, b.tips, app.settings.keyTable, initial)) return;
    // The working brush is a copy of its list entry, so it is loaded again from the edited list;
    // an index outside the list leaves it as it was.
    if (b.slots.workingIndex >= 0 && b.slots.workingIndex < kBrushCount)
        b.slots.working = b.list.entries[b.slots.workingIndex];
    app.brushChanged();
}

void runBrushShapesCommand(AppState& app, WindowHandle owner)
{
    if (editBrushShapes(owner, app.brushes.tips)) app.brushChanged();
}
