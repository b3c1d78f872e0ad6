#pragma once
// What the animation output dialogs share: the fixed drop-downs, the output size shown beside the
// scale field, and the dialog that stores its fields on OK only when they pass its checks.
#include <string>

#include "anim/gif_output.h"
#include "app/dialog_fields.h"
#include "core/document.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "settings/app_settings.h"
#include "settings/text_utils.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/drawn_controls.h"
#include "toolkit/window_object.h"

// The drop-down of fixed items, the selected one at `selected`.
template <size_t N>
inline void fillCombo(WindowHandle dlg, int id, const char* const (&items)[N], int selected)
{
    std::string list;
    for (const char* item : items) list += std::string(item) + "/";
    fillComboList(dlg, id, list, selected);
}

// The output size "%dx%d" of the scale field into the size text.
inline void showOutputSizeText(WindowHandle dlg, int scaleField, int sizeText, const Document& doc)
{
    const int scale = getIntField(dlg, scaleField, false, 1, 100);
    const std::string size = std::to_string(gifOutputSize(doc.width, scale)) + "x" +
                             std::to_string(gifOutputSize(doc.height, scale));
    setDlgItemText(dlg, sizeText, size.c_str());
}

// The file name proposed for an output: the document's name with the extension, beside the
// document; empty for a document without a path.
inline std::string nameBesideDocument(const std::string& documentPath, const char* extension)
{
    if (documentPath.empty()) return {};
    const std::string folder = folderOfPath(documentPath);
    return (folder.empty() ? std::string() : folder + "/") + baseNameOfPath(documentPath) + "." + extension;
}

// The colour chooser for a colour button, starting at its colour.
inline void pickButtonColour(WindowHandle dlg, ColourButton& b)
{
    uint32_t chosen = 0;
    if (chooseColour(dlg, b.colour(), &chosen)) b.setColour(chosen & 0xFFFFFF);
}

// An output's options: OK stores the fields when they pass the checks, Cancel stores nothing, the
// scale field shows the output size it gives. The dialogs add their own fields and buttons.
class OutputOptionsDialog : public DialogObject {
public:
    OutputOptionsDialog(const Document& doc, AppSettings& s, int scaleField, int sizeText)
        : doc_(doc), settings_(s), scaleField_(scaleField), sizeText_(sizeText)
    {
    }
    int onCommand(int id, int code, WindowHandle) override
    {
        if (id == IDOK) {
            if (store()) endDialog(this, 1);
            return 1;
        }
        if (id == IDCANCEL) {
            endDialog(this, 0);
            return 1;
        }
        if (id == scaleField_) {
            if (code == EN_CHANGE) showOutputSize();
            return 1;
        }
        return onField(id, code);
    }

protected:
    // False keeps the dialog open.
    virtual bool store() = 0;
    virtual int onField(int id, int code) = 0;
    void showOutputSize() { showOutputSizeText(hwnd, scaleField_, sizeText_, doc_); }

    const Document& doc_;
    AppSettings& settings_;

private:
    int scaleField_, sizeText_;
};
