/*
 * Fills drop-down lists from slash-separated text and reads back their selection through messages
 * to the control.
 */
#include "app/dialog_fields.h"

#include "platform/controls.h"
#include "platform/dialog.h"

void fillComboList(WindowHandle dialog, int id, const std::string& list, int selected)
{
    size_t start = 0;
    // Text after the last slash is not added: "a/b" adds "a" alone, "a/b/" adds both.
    for (size_t slash; (slash = list.find('/', start)) != std::string::npos; start = slash + 1)
        sendDlgItemMessage(dialog, id, CB_ADDSTRING, 0,
                           reinterpret_cast<LParam>(list.substr(start, slash - start).c_str()));
    sendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WParam>(selected), 0);
}

int comboSelection(WindowHandle dialog, int id, int fallback)
{
    const LResult r = sendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    return r < 0 ? fallback : static_cast<int>(r);
}
