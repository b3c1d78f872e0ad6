// Dialogs from templates: creation in dialog units, the dialog manager's default processing, modal
// loops, Enter/Escape handling and the control helpers.

#include "platform/dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/controls.h"
#include "platform/native_p.h"
#include "platform/surface.h"
#include "platform/ui_text.h"
#include "platform/window_internal.h"

namespace {

// Templates by number, created on first use so that registration also works from static
// initialisers in any order, and left allocated until exit. Only pointers are stored, so a
// registered template must outlive its use.
std::map<int, const DialogTemplate*>& templates()
{
    static auto* t = new std::map<int, const DialogTemplate*>;
    return *t;
}

// One hook and its context serve the whole process; setting another replaces both.
ModalHook g_hook = nullptr;
void* g_hookCtx = nullptr;

constexpr const char* kDialogClass = "#32770";

// Lets the dialog's own procedure see each message first. Nonzero means it was handled, and the
// answer is then dlgMsgResult; zero falls through to the defaults below. Until buildDialog sets
// dlgProc, messages sent during creation get only the defaults.
LResult dialogWindowProc(WindowHandle h, unsigned m, WParam w, LParam l)
{
    NativeWindow* nw = h;
    if (nw->dlgProc) {
        // The result is shared by all messages to this dialog, and a nested one resets it. A
        // procedure should therefore set it last, just before returning nonzero.
        nw->dlgMsgResult = 0;
        intptr_t r = nw->dlgProc(h, m, w, l);
        // The procedure may have destroyed the dialog, so nw must not be read again before this
        // check.
        if (!::isWindow(h)) return r;
        if (r) {
            // Here the return value itself is the answer: buildDialog reads it to decide whether
            // to set the focus.
            if (m == WM_INITDIALOG) return r;
            return nw->dlgMsgResult;
        }
    }
    switch (m) {
        case WM_NCCREATE:
            return 1;
        // Closing does not destroy the dialog but is turned into a Cancel command, leaving the
        // decision to the procedure. A disabled Cancel button blocks closing; a dialog without one
        // still gets the command, with a null control.
        case WM_CLOSE: {
            WindowHandle cancel = getDlgItem(h, IDCANCEL);
            if (cancel && !isWindowEnabled(cancel)) return 0;
            deliver(nw, WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED), reinterpret_cast<LParam>(cancel));
            return 0;
        }
        case WM_ERASEBKGND: {
            auto* s = reinterpret_cast<SurfaceHandle>(w);
            WinRect r;
            getClientRect(h, &r);
            if (s) surfaceFillRect(s, r, getSysColour(COLOR_BTNFACE));
            return 1;
        }
        case WM_INITDIALOG:
            return 0;
        default:
            return defWindowProc(h, m, w, l);
    }
}

void ensureDialogClass()
{
    static bool done = false;
    if (done) return;
    WindowClass wc;
    wc.name = kDialogClass;
    wc.proc = dialogWindowProc;
    wc.style = CS_DBLCLKS;
    wc.background = -1;
    registerWindowClass(wc);
    done = true;
}

// Dialog fonts live for the run, one per face and size, however often their dialogs open.
FontHandle dialogFont(const char* face, int points)
{
    static auto* cache = new std::map<std::pair<std::string, int>, FontHandle>;
    FontHandle& f = (*cache)[{face, points}];
    // Converts points to pixels at 96 per inch, rounding to the nearest: 8 points give 804 / 72 =
    // 11, and 9 give 12. The negative height asks for character height rather than line height. A
    // null result is not kept as final, so the next call tries again.
    if (!f) f = createFont(-std::max(1, (points * 96 + 36) / 72), FW_NORMAL, false, false, 128, 0, face);
    return f;
}

// Walks the whole parent chain and keeps the last dialog met, which is the outermost. A control on
// a child dialog page thus leads to the dialog that holds the page.
NativeWindow* topDialogOf(NativeWindow* w)
{
    NativeWindow* d = nullptr;
    for (NativeWindow* p = w; p; p = p->parent)
        if (p->kind == WindowKind::Dialog) d = p;
    return d;
}

NativeWindow* firstTabStop(NativeWindow* dlg)
{
    for (NativeWindow* c : dlg->children)
        if ((c->style & WS_TABSTOP) && c->frame && c->frame->isEnabled() && !(c->style & WS_DISABLED))
            return c;
    return nullptr;
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With bases 6 and 13, 50 units across give 75 pixels and 14 units down give 23.
int dialogUnitsX(NativeWindow* d, int v)
{
    return static_cast<int>(std::lround(v * d->baseUnitX / 4.0));
}
int dialogUnitsY(NativeWindow* d, int v)
{
    return static_cast<int>(std::lround(v * d->baseUnitY / 8.0));
}

// Creates the dialog hidden, measures its font, sizes it, adds the controls and only then runs
// WM_INITDIALOG. The font has to come first because every later size depends on the base units.
// Returns null on failure or if the procedure destroys the dialog during initialisation.
NativeWindow* buildDialog(const DialogTemplate* t, WindowHandle ownerOrParent, DialogProc proc, LParam init,
                          bool modal)
{
    ensureDialogClass();
    bool child = (t->style & WS_CHILD) != 0;
    if (child && !::isWindow(ownerOrParent)) return nullptr;
    // Visibility is held back so the dialog does not appear half built; the callers show it
    // afterwards.
    uint32_t style = t->style & ~WS_VISIBLE;
    if (!child) style |= WS_POPUP;
    const char* caption = localisedText(t->number, t->caption ? t->caption : "");
    WindowHandle h = createWindowEx(t->exStyle, kDialogClass, caption, style, 0, 0, 10, 10, ownerOrParent,
                                    nullptr, nullptr);
    if (!h) return nullptr;
    NativeWindow* nw = h;
    nw->kind = WindowKind::Dialog;
    nw->modal = modal;
    // Font and dialog base units.
    FontHandle font = t->fontFace ? dialogFont(t->fontFace, t->fontPoints) : defaultGuiFont();
    nw->font = font;
    QFontMetricsF fm(font->font);
    double avg = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
    // An average width of 6.4 gives 6 and 6.5 gives 7. The floor of 1 keeps controls from
    // shrinking to zero width.
    nw->baseUnitX = std::max(1.0, std::floor((avg * 2 + 1) / 2));  // rounded like the classic computation
    nw->baseUnitY = std::max(1.0, std::ceil(fm.height()));
    nw->client->setFont(font->font);
    int cw = dialogUnitsX(nw, t->cx), ch = dialogUnitsY(nw, t->cy);
    if (child) {
        nw->frame->setGeometry(dialogUnitsX(nw, t->x), dialogUnitsY(nw, t->y), cw, ch);
    } else {
        sizeFrame(nw, cw, ch);
        QRect area;
        // The template's x and y are used only for child dialogs. Others are centred on the
        // owner's top-level window, or on the primary screen if the owner is not visible: an owner
        // at 100 with width 800 puts a 300 wide dialog at 350.
        if (ownerOrParent && ownerOrParent->frame && ownerOrParent->frame->isVisible()) {
            area = ownerOrParent->frame->window()->frameGeometry();
        } else if (QScreen* s = QGuiApplication::primaryScreen()) {
            area = s->availableGeometry();
        }
        nw->frame->move(area.left() + (area.width() - cw) / 2, area.top() + (area.height() - ch) / 2);
        nw->frame->setWindowTitle(QString::fromUtf8(caption));
    }
    // Controls in template order.
    for (int i = 0; i < t->controlCount; ++i) {
        const DialogControl& c = t->controls[i];
        if (!c.className) continue;
        uint32_t cs = c.style | WS_CHILD | (c.hidden ? 0 : WS_VISIBLE);
        WindowHandle ctl = createWindowEx(
            c.exStyle, c.className, localisedText(t->number, c.text ? c.text : ""), cs, dialogUnitsX(nw, c.x),
            dialogUnitsY(nw, c.y), dialogUnitsX(nw, c.cx), dialogUnitsY(nw, c.cy), nw,
            reinterpret_cast<MenuHandle>(static_cast<intptr_t>(c.id)), nullptr);
        if (!ctl) {
            // A dialog lacking one of its controls is not usable, so the whole of it is torn down,
            // including the controls already made.
            destroyWindow(nw);
            return nullptr;
        }
        if (std::strcmp(c.className, "BUTTON") == 0 && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            nw->defaultId = c.id;
        if (ctl->kind == WindowKind::ComboBox) {
            // A drop-down's template height includes its list; the box itself keeps one line.
            ctl->frame->resize(ctl->frame->width(),
                               std::min(ctl->frame->height(), ctl->frame->sizeHint().height()));
        }
        sendMessage(ctl, WM_SETFONT, reinterpret_cast<WParam>(font), 1);
    }
    // Set only now, so notifications from controls being created do not reach the procedure before
    // WM_INITDIALOG.
    nw->dlgProc = proc;
    NativeWindow* first = firstTabStop(nw);
    LResult r = deliver(nw, WM_INITDIALOG, reinterpret_cast<WParam>(first), init);
    if (!::isWindow(nw)) return nullptr;
    // Nonzero asks for the default focus; zero means the procedure has placed the focus itself. It
    // may also have destroyed the control, hence the second check.
    if (r && first && ::isWindow(first)) setFocus(first);
    return nw;
}

}  // namespace

void registerDialogTemplate(const DialogTemplate* tmpl)
{
    if (tmpl) templates()[tmpl->number] = tmpl;
}

const DialogTemplate* findDialogTemplate(int number)
{
    auto it = templates().find(number);
    return it == templates().end() ? nullptr : it->second;
}

std::vector<int> registeredDialogTemplates()
{
    std::vector<int> numbers;
    for (const auto& [number, tmpl] : templates()) numbers.push_back(number);
    return numbers;
}

// Runs the dialog in a nested event loop and returns the value given to endDialog. It returns -1
// if the dialog could not be built or was destroyed before its result was read, so -1 is a poor
// choice as a result of one's own.
intptr_t dialogBoxParam(int number, WindowHandle owner, DialogProc proc, LParam initParam)
{
    const DialogTemplate* t = findDialogTemplate(number);
    if (!t || !platformInitialise()) return -1;
    NativeWindow* nw = buildDialog(t, owner, proc, initParam, true);
    if (!nw) return -1;
    // The procedure may already have called endDialog in WM_INITDIALOG; the dialog is then neither
    // shown nor run.
    if (!nw->ended) {
        QEventLoop loop;
        nw->loop = &loop;
        nw->frame->setWindowModality(Qt::ApplicationModal);
        showWindow(nw, SW_SHOW);
        {
            const ModalRun run;
            announceModal(ModalDialog, nw);
            // Showing the dialog can run handlers that end it. A quit before exec has no effect on
            // the loop, so entering it then would wait for a quit that has already happened.
            if (!nw->ended) loop.exec();
        }
        // The loop is a local object, so the pointer must not outlive this block.
        if (::isWindow(nw)) nw->loop = nullptr;
    }
    intptr_t result = ::isWindow(nw) ? nw->result : -1;
    if (::isWindow(nw)) destroyWindow(nw);
    if (owner && ::isWindow(owner)) setForegroundWindow(owner);
    return result;
}

WindowHandle createDialogParam(int number, WindowHandle ownerOrParent, DialogProc proc, LParam initParam)
{
    const DialogTemplate* t = findDialogTemplate(number);
    if (!t || !platformInitialise()) return nullptr;
    NativeWindow* nw = buildDialog(t, ownerOrParent, proc, initParam, false);
    if (!nw) return nullptr;
    if (t->style & WS_VISIBLE) showWindow(nw, SW_SHOW);
    return nw;
}

// Records the result, stops the loop and hides the dialog, but destroys nothing, so the procedure
// may go on using its controls after the call. For a modal dialog dialogBoxParam does the
// destroying; a modeless one is only hidden.
bool endDialog(WindowHandle dialog, intptr_t result)
{
    if (!::isWindow(dialog) || dialog->kind != WindowKind::Dialog) return false;
    dialog->ended = true;
    dialog->result = result;
    if (dialog->loop) dialog->loop->quit();
    if (dialog->frame) dialog->frame->hide();
    return true;
}

bool isDialog(WindowHandle window)
{
    return ::isWindow(window) && window->kind == WindowKind::Dialog;
}

intptr_t getDialogUserData(WindowHandle dialog)
{
    return ::isWindow(dialog) ? dialog->dlgUser : 0;
}
intptr_t setDialogUserData(WindowHandle dialog, intptr_t value)
{
    if (!::isWindow(dialog)) return 0;
    intptr_t old = dialog->dlgUser;
    dialog->dlgUser = value;
    return old;
}
void setDialogMsgResult(WindowHandle dialog, intptr_t result)
{
    if (::isWindow(dialog)) dialog->dlgMsgResult = result;
}

bool mapDialogRect(WindowHandle dialog, WinRect* r)
{
    if (!::isWindow(dialog) || !r) return false;
    NativeWindow* d = dialog;
    r->left = dialogUnitsX(d, r->left);
    r->right = dialogUnitsX(d, r->right);
    r->top = dialogUnitsY(d, r->top);
    r->bottom = dialogUnitsY(d, r->bottom);
    return true;
}

// Returns true when the key has been dealt with and must not go on to the control. Only Enter and
// Escape inside a modal dialog are considered.
bool dialogHandleKey(NativeWindow* target, int qtKey)
{
    bool enter = qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter;
    bool esc = qtKey == Qt::Key_Escape;
    if (!enter && !esc) return false;
    NativeWindow* dlg = topDialogOf(target);
    if (!dlg || !dlg->modal) return false;
    LResult code = 0;
    if (target != dlg) {
        MessageRecord mr{target, WM_KEYDOWN, enter ? VK_RETURN : VK_ESCAPE, 0};
        // The control is asked first, so one that wants all keys, such as a multi-line editor, can
        // keep Enter and Escape. Its handler might destroy the control, hence the check that
        // follows.
        code = deliver(target, WM_GETDLGCODE, enter ? VK_RETURN : VK_ESCAPE, reinterpret_cast<LParam>(&mr));
        if (!::isWindow(target)) return true;
        if (code & DLGC_WANTALLKEYS) return false;
    }
    if (esc) {
        WindowHandle cancel = getDlgItem(dlg, IDCANCEL);
        if (cancel && !isWindowEnabled(cancel)) return true;
        deliver(dlg, WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED), reinterpret_cast<LParam>(cancel));
        return true;
    }
    int id = dlg->defaultId;
    NativeWindow* button = nullptr;
    // A focused push button takes Enter in place of the dialog's default button. Other controls
    // leave it to defaultId.
    if (target != dlg && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        id = target->id;
        button = target;
    } else {
        button = getDlgItem(dlg, id);
    }
    // A disabled button swallows Enter, so the key does nothing instead of reaching the control.
    if (button && !isWindowEnabled(button)) return true;
    deliver(dlg, WM_COMMAND, makeWParam(id, BN_CLICKED), reinterpret_cast<LParam>(button));
    return true;
}

LResult sendDlgItemMessage(WindowHandle dialog, int id, unsigned message, WParam w, LParam l)
{
    WindowHandle c = getDlgItem(dialog, id);
    return c ? sendMessage(c, message, w, l) : 0;
}

bool setDlgItemText(WindowHandle dialog, int id, const char* utf8)
{
    WindowHandle c = getDlgItem(dialog, id);
    return c && setWindowText(c, utf8);
}

int getDlgItemText(WindowHandle dialog, int id, char* buffer, int capacity)
{
    // Emptied first, so the caller has a valid string even when the control does not exist.
    if (buffer && capacity > 0) buffer[0] = 0;
    WindowHandle c = getDlgItem(dialog, id);
    return c ? getWindowText(c, buffer, capacity) : 0;
}

bool setDlgItemInt(WindowHandle dialog, int id, int value, bool isSigned)
{
    char buf[32];
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", value);
    else
        std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(value));
    return setDlgItemText(dialog, id, buf);
}

// Reads leading blanks, an optional sign if isSigned, then digits, and ignores what follows: "12
// px" gives 12. Every failure returns 0, so only ok tells it from a real zero.
int getDlgItemInt(WindowHandle dialog, int id, bool* ok, bool isSigned)
{
    if (ok) *ok = false;
    WindowHandle c = getDlgItem(dialog, id);
    if (!c) return 0;
    char buf[64];
    getWindowText(c, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    if (isSigned && (*p == '-' || *p == '+')) {
        neg = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') return 0;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > 0xFFFFFFFFLL) return 0;  // overflow: unreadable
        ++p;
    }
    if (neg) v = -v;
    if (isSigned && (v < INT32_MIN || v > INT32_MAX)) return 0;
    if (ok) *ok = true;
    // Unsigned values above INT32_MAX come back as negative ints; 4294967295 returns as -1, and
    // the caller casts it back.
    return static_cast<int>(static_cast<int64_t>(v));
}

bool checkDlgButton(WindowHandle dialog, int id, int state)
{
    WindowHandle c = getDlgItem(dialog, id);
    if (!c) return false;
    sendMessage(c, BM_SETCHECK, static_cast<WParam>(state), 0);
    return true;
}

int isDlgButtonChecked(WindowHandle dialog, int id)
{
    WindowHandle c = getDlgItem(dialog, id);
    return c ? static_cast<int>(sendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

bool checkRadioButton(WindowHandle dialog, int firstId, int lastId, int checkId)
{
    if (!::isWindow(dialog)) return false;
    // Both ends are included and ids without a control are skipped. A checkId outside the range
    // leaves the whole group unchecked.
    for (int id = firstId; id <= lastId; ++id)
        checkDlgButton(dialog, id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

bool enableDlgItem(WindowHandle dialog, int id, bool enable)
{
    WindowHandle c = getDlgItem(dialog, id);
    if (!c) return false;
    enableWindow(c, enable);
    return true;
}

void setModalHook(ModalHook hook, void* ctx)
{
    g_hook = hook;
    g_hookCtx = ctx;
}

void announceModal(int kind, NativeWindow* window)
{
    if (!g_hook) return;
    ModalHook hook = g_hook;
    void* ctx = g_hookCtx;
    // The call is queued, so the hook runs once the modal loop is turning rather than before it.
    // Hook and context are copied, so a later setModalHook does not affect it, and a window gone
    // by then is not announced.
    QTimer::singleShot(0, [hook, ctx, kind, window]() {
        if (::isWindow(window)) hook(kind, window, ctx);
    });
}
