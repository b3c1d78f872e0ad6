// Message boxes, file dialogs with extension panes, colour chooser and folder browser on Qt's own
// (non-native) dialogs, so that panes can be added and tests can drive them.

#include "platform/common_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <map>

#include "platform/dialog.h"
#include "platform/locale_file_model.h"
#include "platform/native_p.h"
#include "platform/ui_text.h"
#include "platform/ui_text.h"

namespace {

// Runs a platform dialog modally and announces it to the test hook.
int runModal(QDialog& dialog, int kind, NativeWindow* wrapper)
{
    // Stays in scope until exec returns. The announcement has to come before exec, which blocks
    // until the dialog is closed.
    const ModalRun run;
    announceModal(kind, wrapper);
    return dialog.exec();
}

// The top-level window around the owner's frame, used as the Qt parent; null for an owner that is
// no live window, and the dialog then has no parent.
QWidget* ownerWidget(WindowHandle owner)
{
    if (!::isWindow(owner) || !owner->frame) return nullptr;
    return owner->frame->window();
}

struct MessageBoxState {
    QMessageBox* box = nullptr;
    std::map<int, QAbstractButton*> buttons;
};
// The message boxes now running, keyed by wrapper, so that getMessageBoxText and answerMessageBox
// can reach them from a handle. messageBox adds an entry before the modal run and erases it
// afterwards. The map is allocated once and never deleted, so it is not torn down at program exit.
std::map<NativeWindow*, MessageBoxState>& boxes()
{
    static auto* m = new std::map<NativeWindow*, MessageBoxState>;
    return *m;
}

// A file dialog that asks about overwriting inside accept, so that a click and fileDialogAccept
// meet the same question. Whoever creates it sets wrapper before running it, since the question
// box is owned by that window; current holds the path last announced to the pane.
class PaneFileDialog : public QFileDialog {
public:
    PaneFileDialog(QWidget* parent, bool save, bool confirmOverwrite)
        : QFileDialog(parent), save_(save), confirm_(confirmOverwrite)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setProxyModel(new LocaleFileModel(this));
    }
    NativeWindow* wrapper = nullptr;
    QString current;

    void accept() override
    {
        QStringList files = selectedFiles();
        QString path = files.value(0);
        if (save_ && !path.isEmpty()) {
            QFileInfo fi(path);
            // Only the local path gets the extension, so that the check looks at the file that
            // would be written: "picture" with suffix png is tested as picture.png.
            if (fi.suffix().isEmpty() && !defaultSuffix().isEmpty() && !fi.isDir())
                path += "." + defaultSuffix();
            QFileInfo target(path);
            if (confirm_ && target.exists() && !target.isDir()) {
                QString text = target.fileName() +
                               QString::fromUtf8(localisedText(" は既に存在します。\n上書きしますか?"));
                // The second button, No, is the default, so pressing Enter at once does not
                // overwrite.
                int r = messageBox(wrapper, text.toUtf8().constData(), "名前を付けて保存の確認",
                                   MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
                // Leaving without the base class's accept keeps the file dialog open for another
                // name.
                if (r != IDYES) return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool save_;
    bool confirm_;
};

std::map<NativeWindow*, PaneFileDialog*>& fileDialogs()
{
    static auto* m = new std::map<NativeWindow*, PaneFileDialog*>;
    return *m;
}

// Reads pairs of zero-terminated strings, a description and its patterns, up to an empty string.
// "Images\0*.png;*.bmp\0\0" gives the single entry "Images (*.png *.bmp)". A null filter gives an
// empty list.
QStringList nameFilters(const char* filter, bool* any)
{
    QStringList out;
    if (!filter) return out;
    const char* p = filter;
    while (*p) {
        QString desc = QString::fromUtf8(p);
        p += std::strlen(p) + 1;
        // A last description without patterns is dropped.
        if (!*p) break;
        QString pats = QString::fromUtf8(p);
        p += std::strlen(p) + 1;
        QStringList list = pats.split(';', Qt::SkipEmptyParts);
        for (QString& s : list) {
            s = s.trimmed();
            if (s == "*.*") {
                // As a wildcard *.* demands a dot in the name; * also shows files without an
                // extension.
                s = "*";
                if (any) *any = true;
            }
        }
        out << desc + " (" + list.join(' ') + ")";
    }
    return out;
}

// The extension of a file type such as "PNG (*.png)": its first pattern's, when that names one
// concrete extension; otherwise (e.g. "*.*") the fallback.
QString suffixOfFilter(const QString& filter, const QString& fallback)
{
    // The last pair of brackets holds the patterns, so a description may have brackets of its own:
    // "Picture (old) (*.png *.bmp)" gives png.
    const int open = filter.lastIndexOf('(');
    const int close = filter.lastIndexOf(')');
    if (open < 0 || close <= open) return fallback;
    const QString first = filter.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts).value(0);
    if (!first.startsWith("*.") || first.size() < 3) return fallback;
    const QString ext = first.mid(2);
    // A pattern such as *.tar.gz or *.jp? names no single plain extension and takes the fallback.
    if (ext.contains('*') || ext.contains('?') || ext.contains('.')) return fallback;
    return ext;
}

// Shared by the open and save dialogs. The path is emptied at the start and written only on
// success, so a cancelled call leaves an empty string. The chosen file type goes back into
// filterIndex even after a cancel.
bool runFileDialog(FileDialogParams* prm, char* path, int capacity, bool save)
{
    if (!prm || !platformInitialise()) return false;
    if (path && capacity > 0) path[0] = 0;
    PaneFileDialog dlg(ownerWidget(prm->owner), save, (prm->flags & OFN_OVERWRITEPROMPT) != 0);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // Qt's own overwrite question is switched off because PaneFileDialog::accept asks it;
    // otherwise the user could be asked twice.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (prm->title) dlg.setWindowTitle(QString::fromUtf8(prm->title));
    QStringList filters = nameFilters(prm->filter, nullptr);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // filterIndex counts from 1 and is clamped to the list: with three types, 0 selects the
        // first and 9 the third.
        int idx = std::clamp(prm->filterIndex, 1, static_cast<int>(filters.size())) - 1;
        dlg.selectNameFilter(filters[idx]);
    }
    if (prm->defaultExtension && *prm->defaultExtension) {
        dlg.setDefaultSuffix(QString::fromUtf8(prm->defaultExtension));
        if (save) {
            // As with the system dialog, a name typed without extension takes the extension of the
            // chosen file type, so choosing PNG and typing "picture" saves picture.png.
            const QString fallback = dlg.defaultSuffix();
            // The fallback is captured by value before the first change. Switching from PNG to
            // "*.*" therefore returns to the caller's extension instead of keeping png.
            auto follow = [&dlg, fallback](const QString& f) {
                dlg.setDefaultSuffix(suffixOfFilter(f, fallback));
            };
            // The signal reports later choices only, so the type selected at the start is applied
            // by hand.
            follow(dlg.selectedNameFilter());
            QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, follow);
        }
    }
    // Without a folder of its own the dialog starts at home, not in the working folder (the
    // program's).
    dlg.setDirectory(QDir::homePath());
    if (prm->initialDir && *prm->initialDir && QDir(QString::fromUtf8(prm->initialDir)).exists())
        dlg.setDirectory(QString::fromUtf8(prm->initialDir));
    if (prm->initialFile && *prm->initialFile) {
        QString f = QString::fromUtf8(prm->initialFile);
        QFileInfo fi(f);
        // Comes after initialDir, so the folder of an absolute initial file wins over it.
        if (fi.isAbsolute() && fi.dir().exists()) dlg.setDirectory(fi.dir());
        dlg.selectFile(fi.fileName());
    }
    dlg.setSizeGripEnabled((prm->flags & OFN_ENABLESIZING) != 0);
    dlg.setWindowModality(Qt::ApplicationModal);
    NativeWindow* wrapper = wrapCommonDialog(&dlg, prm->owner);
    dlg.wrapper = wrapper;
    // Registered before the pane is created, so that a pane procedure which asks for the current
    // path during its creation already finds the dialog.
    fileDialogs()[wrapper] = &dlg;
    NativeWindow* pane = nullptr;
    if (prm->paneTemplate) {
        pane = createDialogParam(prm->paneTemplate, wrapper, prm->paneProc, prm->paneParam);
        if (pane && pane->frame) {
            // Qt's non-native file dialog lays itself out in a grid; the pane gets a new bottom
            // row across all columns. Its size at creation becomes its minimum, which keeps the
            // layout from squeezing it.
            if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
                QWidget* pw = pane->frame;
                pw->setMinimumSize(pw->size());
                grid->addWidget(pw, grid->rowCount(), 0, 1, grid->columnCount());
            }
            pane->frame->show();
        }
    }
    QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [&dlg, pane](const QString& p) {
        dlg.current = p;
        // The pane may have been destroyed while the dialog is still running, so its handle is
        // tested before each message.
        if (pane && ::isWindow(pane)) {
            NotifyHeader h;
            h.from = pane;
            h.code = CDN_SELCHANGE;
            deliver(pane, WM_NOTIFY, 0, reinterpret_cast<LParam>(&h));
        }
    });
    dlg.adjustSize();
    dlg.show();
    // Sent after the dialog has been sized and shown, so the pane can rely on the finished layout.
    if (pane && ::isWindow(pane)) {
        NotifyHeader h;
        h.from = pane;
        h.code = CDN_INITDONE;
        deliver(pane, WM_NOTIFY, 0, reinterpret_cast<LParam>(&h));
    }
    int r = runModal(dlg, save ? ModalSaveFile : ModalOpenFile, wrapper);
    bool ok = r == QDialog::Accepted;
    QString chosen;
    if (ok) {
        chosen = dlg.selectedFiles().value(0);
        // Applies the extension rule of accept to the path handed back, so the name confirmed
        // there and the name returned agree.
        if (save && QFileInfo(chosen).suffix().isEmpty() && !dlg.defaultSuffix().isEmpty())
            chosen += "." + dlg.defaultSuffix();
        ok = !chosen.isEmpty();
    }
    // Sent once exec has returned with a usable path, but before the wrapper is released, so the
    // pane can still be reached. current is set first, which makes fileDialogCurrentPath give the
    // final path during this message.
    if (ok && pane && ::isWindow(pane)) {
        dlg.current = chosen;
        NotifyHeader h;
        h.from = pane;
        h.code = CDN_FILEOK;
        deliver(pane, WM_NOTIFY, 0, reinterpret_cast<LParam>(&h));
    }
    int fi = static_cast<int>(filters.indexOf(dlg.selectedNameFilter()));
    if (fi >= 0) prm->filterIndex = fi + 1;
    // The map points at a dialog on this function's stack, so the entry must be gone before
    // returning.
    fileDialogs().erase(wrapper);
    releaseCommonDialog(wrapper);
    if (ok) {
        QByteArray u = QDir::toNativeSeparators(chosen).toUtf8();
        // Equality fails too, because the closing zero needs a byte: a path of 4 bytes needs a
        // capacity of 5. Sizes are counted in UTF-8 bytes, not characters.
        if (!path || u.size() >= capacity) return false;  // no room: treated as cancelled
        std::memcpy(path, u.constData(), static_cast<size_t>(u.size()));
        path[u.size()] = 0;
    }
    return ok;
}

// Finds the file dialog a handle belongs to, climbing from child to parent and, where there is no
// parent, to the owner. This lets a pane, or a control inside it, stand for its dialog.
PaneFileDialog* fileDialogOf(WindowHandle w)
{
    for (NativeWindow* p = w; p; p = p->parent ? p->parent : p->owner) {
        auto it = fileDialogs().find(p);
        if (it != fileDialogs().end()) return it->second;
        // A window without a parent that is neither registered nor a Dialog ends the search; its
        // owner is not followed.
        if (!p->parent && p->kind != WindowKind::Dialog) break;
    }
    return nullptr;
}

}  // namespace

// Builds the box from the bit fields of type: the low four bits choose the buttons, the next four
// the icon, and higher bits the default button and topmost state. Returns the id of the clicked
// button, or IDCANCEL when the platform cannot be initialised.
int messageBox(WindowHandle owner, const char* textUtf8, const char* captionUtf8, uint32_t type)
{
    if (!platformInitialise()) return IDCANCEL;
    QMessageBox box(ownerWidget(owner));
    box.setText(QString::fromUtf8(localisedText(textUtf8 ? textUtf8 : "")));
    // A box without caption shows an empty title; an empty one would be replaced by the program's
    // name.
    const QString caption = QString::fromUtf8(localisedText(captionUtf8 ? captionUtf8 : ""));
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral(" ") : caption);
    switch (type & 0xF0) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    MessageBoxState st;
    st.box = &box;
    std::vector<QAbstractButton*> order;
    // Records each button twice: by id, for the result and answerMessageBox, and in the order
    // added, for the default button. Qt may arrange the buttons differently on screen, so that
    // order must not be read from the layout.
    auto add = [&](int id, const char* text, QMessageBox::ButtonRole role) {
        QPushButton* b = box.addButton(QString::fromUtf8(localisedText(text)), role);
        st.buttons[id] = b;
        order.push_back(b);
        return b;
    };
    switch (type & 0xF) {
        case MB_OKCANCEL:
            add(IDOK, "OK", QMessageBox::AcceptRole);
            box.setEscapeButton(add(IDCANCEL, "キャンセル", QMessageBox::RejectRole));
            break;
        case MB_YESNOCANCEL:
            add(IDYES, "はい(&Y)", QMessageBox::YesRole);
            add(IDNO, "いいえ(&N)", QMessageBox::NoRole);
            box.setEscapeButton(add(IDCANCEL, "キャンセル", QMessageBox::RejectRole));
            break;
        case MB_YESNO:
            add(IDYES, "はい(&Y)", QMessageBox::YesRole);
            add(IDNO, "いいえ(&N)", QMessageBox::NoRole);
            break;
        default:
            box.setEscapeButton(add(IDOK, "OK", QMessageBox::AcceptRole));
            break;
    }
    // MB_YESNO with MB_DEFBUTTON2 gives index 1, the No button. An index beyond the buttons
    // present is ignored, and Qt then picks the default.
    size_t def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    if (def < order.size()) box.setDefaultButton(static_cast<QPushButton*>(order[def]));
    if (type & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(Qt::ApplicationModal);
    // One size, as the classic box: the window manager offers no maximise.
    if (QLayout* l = box.layout()) l->setSizeConstraint(QLayout::SetFixedSize);
    NativeWindow* wrapper = wrapCommonDialog(&box, owner);
    // The map receives a copy of the state, so all buttons have to be added before this line.
    boxes()[wrapper] = st;
    runModal(box, ModalMessageBox, wrapper);
    QAbstractButton* clicked = box.clickedButton();
    // The answer when the box closes without a clicked button: No for a yes/no box, OK for a plain
    // one, otherwise Cancel. A clicked button replaces it below.
    int result = (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    if ((type & 0xF) == MB_OK) result = IDOK;
    for (auto& kv : st.buttons)
        if (kv.second == clicked) result = kv.first;
    boxes().erase(wrapper);
    releaseCommonDialog(wrapper);
    return result;
}

// Gives 0 and leaves the buffer alone when the handle is not a running message box.
int getMessageBoxText(WindowHandle box, char* buffer, int capacity)
{
    auto it = boxes().find(box);
    if (it == boxes().end()) return 0;
    return copyUtf8Out(it->second.box->text(), buffer, capacity);
}

// Clicks the real button, so the modal run ends as it does for a user. False when the box has no
// button with that id, such as IDCANCEL on a yes/no box.
bool answerMessageBox(WindowHandle box, int id)
{
    auto it = boxes().find(box);
    if (it == boxes().end()) return false;
    auto b = it->second.buttons.find(id);
    if (b == it->second.buttons.end()) return false;
    b->second->click();
    return true;
}

bool getOpenFileName(FileDialogParams* params, char* path, int capacity)
{
    return runFileDialog(params, path, capacity, false);
}
bool getSaveFileName(FileDialogParams* params, char* path, int capacity)
{
    return runFileDialog(params, path, capacity, true);
}

// Reports the path last announced rather than reading the selection, so it is empty until a file
// has been selected. The buffer is cleared first and stays empty for an unknown handle.
int fileDialogCurrentPath(WindowHandle paneOrDialog, char* buffer, int capacity)
{
    if (buffer && capacity > 0) buffer[0] = 0;
    PaneFileDialog* d = fileDialogOf(paneOrDialog);
    if (!d) return 0;
    return copyUtf8Out(QDir::toNativeSeparators(d->current), buffer, capacity);
}

// Selects a file as a user would; a relative name leaves the folder as it is.
bool fileDialogSelect(WindowHandle dialog, const char* pathUtf8)
{
    PaneFileDialog* d = fileDialogOf(dialog);
    if (!d || !pathUtf8) return false;
    QFileInfo fi(QString::fromUtf8(pathUtf8));
    if (fi.isAbsolute()) d->setDirectory(fi.dir());
    d->selectFile(fi.fileName());
    // The selection notification of the dialog's list follows the chosen file.
    d->current = fi.absoluteFilePath();
    // Raised by hand so that the handler connected in runFileDialog runs and the pane receives
    // CDN_SELCHANGE.
    emit d->currentChanged(d->current);
    return true;
}

// A null path accepts the present selection. True means that a dialog was found and accept was
// called, not that it closed: answering No to the overwrite question leaves it open.
bool fileDialogAccept(WindowHandle dialog, const char* pathUtf8)
{
    PaneFileDialog* d = fileDialogOf(dialog);
    if (!d) return false;
    if (pathUtf8) {
        QFileInfo fi(QString::fromUtf8(pathUtf8));
        if (fi.isAbsolute()) d->setDirectory(fi.dir());
        d->selectFile(fi.fileName());
    }
    d->accept();
    return true;
}

bool cancelCommonDialog(WindowHandle dialog)
{
    // File dialogs go first, since this lookup also takes a pane's handle; other common dialogs
    // must be named by their own wrapper.
    if (PaneFileDialog* d = fileDialogOf(dialog)) {
        d->reject();
        return true;
    }
    if (::isWindow(dialog) && dialog->kind == WindowKind::Common) {
        if (auto* qd = qobject_cast<QDialog*>(dialog->frame.data())) {
            qd->reject();
            return true;
        }
    }
    return false;
}

// Changes the colour only when the dialog is accepted, while the 16 custom colours are copied back
// even after a cancel. Qt keeps custom colours for the whole program, so the caller's are loaded
// before the dialog is built and read again after it closes.
bool chooseColor(WindowHandle owner, uint32_t* colour, uint32_t* custom16)
{
    if (!colour || !platformInitialise()) return false;
    if (custom16)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, colourFromRgb(custom16[i]));
    QColorDialog dlg(colourFromRgb(*colour), ownerWidget(owner));
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    dlg.setWindowModality(Qt::ApplicationModal);
    NativeWindow* wrapper = wrapCommonDialog(&dlg, owner);
    int r = runModal(dlg, ModalColour, wrapper);
    releaseCommonDialog(wrapper);
    if (custom16)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            custom16[i] = rgbFromColour(QColorDialog::customColor(i));
    if (r != QDialog::Accepted) return false;
    *colour = rgbFromColour(dlg.selectedColor());
    return true;
}

bool colourDialogAccept(WindowHandle dialog, uint32_t colour)
{
    if (!::isWindow(dialog) || dialog->kind != WindowKind::Common) return false;
    auto* cd = qobject_cast<QColorDialog*>(dialog->frame.data());
    if (!cd) return false;
    // Must precede accept, which takes the current colour as the selected one.
    cd->setCurrentColor(colourFromRgb(colour));
    cd->accept();
    return true;
}

// Reads Qt's program-wide custom colours; the handle only has to be a live window.
bool colourDialogCustom(WindowHandle dialog, int index, uint32_t* colour)
{
    if (!::isWindow(dialog) || !colour || index < 0 || index >= QColorDialog::customCount()) return false;
    *colour = rgbFromColour(QColorDialog::customColor(index));
    return true;
}

// Uses PaneFileDialog without a pane, so that the fileDialog functions and cancelCommonDialog find
// it through the same map. With save false, its accept skips the overwrite question.
bool browseForFolder(WindowHandle owner, const char* titleUtf8, const char* startUtf8, char* path,
                     int capacity)
{
    if (!platformInitialise()) return false;
    if (path && capacity > 0) path[0] = 0;
    PaneFileDialog dlg(ownerWidget(owner), false, false);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setWindowTitle(QString::fromUtf8(localisedText(titleUtf8 ? titleUtf8 : "")));
    dlg.setDirectory(QDir::homePath());
    // A start folder that does not exist leaves the dialog in the home folder.
    if (startUtf8 && *startUtf8 && QDir(QString::fromUtf8(startUtf8)).exists())
        dlg.setDirectory(QString::fromUtf8(startUtf8));
    dlg.setWindowModality(Qt::ApplicationModal);
    NativeWindow* wrapper = wrapCommonDialog(&dlg, owner);
    dlg.wrapper = wrapper;
    fileDialogs()[wrapper] = &dlg;
    int r = runModal(dlg, ModalFolder, wrapper);
    QString chosen = dlg.selectedFiles().value(0);
    fileDialogs().erase(wrapper);
    releaseCommonDialog(wrapper);
    if (r != QDialog::Accepted || chosen.isEmpty()) return false;
    QByteArray u = QDir::toNativeSeparators(chosen).toUtf8();
    // Needs room for the closing zero, as in runFileDialog; a path that does not fit counts as no
    // choice.
    if (!path || u.size() >= capacity) return false;
    std::memcpy(path, u.constData(), static_cast<size_t>(u.size()));
    path[u.size()] = 0;
    return true;
}
