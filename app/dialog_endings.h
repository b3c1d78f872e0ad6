#pragma once
// The common ending of the program's modal dialogs: OK runs the dialog's commit and ends it with 1,
// Cancel ends it with 0 and changes nothing.
#include "platform/dialog.h"
#include "toolkit/window_object.h"

// True when id was OK or Cancel (the dialog has then ended).
template <class Commit>
bool endOnOkOrCancel(DialogObject* dialog, int id, Commit&& commit)
{
    if (id == IDOK) {
        commit();
        endDialog(dialog, 1);
        return true;
    }
    if (id == IDCANCEL) {
        endDialog(dialog, 0);
        return true;
    }
    return false;
}
