/*
 * Turns stored settings into the parameters of one display composite; `anim` is written only in
 * animation edit mode, where the pass source keeps its address.
 */
#include "anim/anim_composite.h"

#include "settings/app_settings.h"

DisplayParams displayParamsFromSettings(const AppSettings& settings, AnimEditParams& anim)
{
    DisplayParams p;
    p.imageBkCol = settings.ImageBkCol;
    p.grid.shown = (settings.ViewFlag & kViewGrid) != 0;
    p.grid.cellWidth = settings.GridW;
    p.grid.cellHeight = settings.GridH;
    p.grid.colour = settings.GridCol;
    if (settings.ViewFlag & kViewAnimEdit) {
        anim = animEditParams(settings.AnimEditCol, settings.AnimEditFlag);
        p.passes = animationPassSource(anim);
    }
    return p;
}
