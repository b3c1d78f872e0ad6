/*
 * Fills the settings, brush data, size list and first document from the program folder at
 * start-up, and writes the data files back at exit. The settings load first, because the brush
 * slot numbers, the undo limits and the picture size are read from them; at exit the slot numbers
 * go back into the settings before config.ini is written. Both directions work on objects the
 * caller owns, reached through the references in ApplicationData.
 */
#include "app/app_data.h"

#include "core/history.h"

#include "core/document.h"
#include "core/union_table.h"
#include "formats/psd_document.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/brush_state.h"
#include "settings/app_settings.h"
#include "settings/brush_files.h"
#include "settings/size_list.h"

std::string programFile(const std::string& programDir, const char* name)
{
    // An empty folder yields the bare name, a relative path; joining would give "/config.ini", at
    // the root.
    if (programDir.empty()) return name;
    return programDir + "/" + name;
}

bool loadApplicationData(const std::string& programDir, const ApplicationData& data)
{
    AppSettings& settings = data.settings;
    BrushState& brushes = data.brushes;
    Document& doc = data.document;
    loadSettings(programFile(programDir, "config.ini"), settings, data.placement);
    UnionTable::build();
    // Formats that live in modules of their own join the open/save dispatch once.
    static bool formatsRegistered = false;
    if (!formatsRegistered) {
        registerPsdFormat();
        formatsRegistered = true;
    }
    loadTipSet(programFile(programDir, "bstyle.dat"), brushes.tips);
    loadBrushList(programFile(programDir, "blist.dat"), brushes.list);
    data.sizes.load(programFile(programDir, "slist.dat"));
    // Needs the loaded brush list as well as the two slot numbers from config.ini, so it must
    // follow both loads.
    initBrushSlots(brushes.slots, brushes.list, settings.PenBrushNo, settings.EraseBrushNo);
    applyUndoSettings(settings, doc.history);
    // A size above 9000 ends the start-up as designed; a size below the dialog's minimum (a
    // hand-edited 0 or a negative number) would do the same at every start, so it is raised to 10.
    if (settings.DefImgW < 10) settings.DefImgW = 10;
    if (settings.DefImgH < 10) settings.DefImgH = 10;
    return doc.create(settings.DefImgW, settings.DefImgH, true);
}

void saveApplicationData(const std::string& programDir, const ApplicationData& data, int currentTool)
{
    AppSettings& settings = data.settings;
    BrushState& brushes = data.brushes;
    const BrushSlots& slots = brushes.slots;
    settings.PenBrushNo = slots.penIndex;
    settings.EraseBrushNo = slots.eraserIndex;
    saveSettings(programFile(programDir, "config.ini"), settings, data.placement);
    data.document.history.clear();
    // Has to come before saveBrushList, or the brush stored into the list here would miss
    // blist.dat.
    if (currentTool == BrushModePen || currentTool == BrushModeEraser)
        storeWorking(brushes.slots, brushes.list, -1, false, (settings.OptFlag & kOptManualBrushSave) != 0);
    saveTipSet(programFile(programDir, "bstyle.dat"), brushes.tips);
    saveBrushList(programFile(programDir, "blist.dat"), brushes.list);
    data.sizes.save(programFile(programDir, "slist.dat"));
}

size_t undoBudgetBytes(const AppSettings& settings)
{
    // A shift by 20 turns megabytes into bytes: 64 gives 67108864. The cast comes first so that
    // the shift is done in size_t; 2048 would not fit a signed 32-bit int.
    return settings.UndoMB > 0 ? size_t(settings.UndoMB) << 20 : defaultUndoByteBudget();
}

void applyUndoSettings(const AppSettings& settings, History& history)
{
    history.setLimit(settings.UndoCnt);
    history.setByteBudget(undoBudgetBytes(settings));
}
