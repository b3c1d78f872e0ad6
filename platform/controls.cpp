// Standard controls on Qt widgets. Each control is a handle whose procedure (standardControlProc)
// answers the control messages and lets the Qt events it receives continue to the widget's own
// behaviour; user actions become the classic notifications to the parent.

#include "platform/controls.h"
#include "platform/controls_internal.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>

#include "platform/native_p.h"

namespace {

// Picks out the messages that stand for input, focus, cursor and paint events, so that
// standardControlProc can mark them and the widget still acts on them. The range tests lean on the
// classic numbering, where the mouse messages run from WM_MOUSEMOVE to WM_MOUSEWHEEL and the key
// and character messages from WM_KEYDOWN to WM_SYSCHAR.
bool isInputMessage(unsigned m)
{
    return (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || (m >= WM_KEYDOWN && m <= WM_SYSCHAR) ||
           m == WM_PAINT || m == WM_SETCURSOR || m == WM_SETFOCUS || m == WM_KILLFOCUS ||
           m == WM_CONTEXTMENU || m == WM_MOUSELEAVE || m == WM_ERASEBKGND;
}

// The window classes a standard control can be created from, with the family that builds each.
struct ControlClass {
    const char* name;
    // A creator must also set nw->kind, because createStandardControl does not and
    // standardControlProc dispatches on it.
    QWidget* (*create)(NativeWindow* nw, const QString& text, QWidget* parent);
};

const ControlClass controlClasses[] = {
    {"BUTTON", createButtonControl},
    {"STATIC", createStaticControl},
    {"EDIT", createEditControl},
    {"COMBOBOX", createComboBoxControl},
    {"LISTBOX", createListBoxControl},
    {"SCROLLBAR", createScrollBarControl},
    {"msctls_updown32", createUpDownControl},
    {"msctls_progress32", createProgressControl},
    {"SysListView32", createListViewControl},
    {"SysTabControl32", createTabControl},
    {"ToolbarWindow32", createToolbarControl},
    {"tooltips_class32", createTooltipControl},
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Creation

bool createStandardControl(NativeWindow* nw, const char* className, const char* title, QWidget* parent)
{
    QString cls = QString::fromUtf8(className);
    QString text = fromUtf8(title);
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    // Case is ignored, so "button" finds BUTTON. An unknown name leaves w null, and the function
    // returns false before nw has been changed.
    for (const ControlClass& c : controlClasses)
        if (cls.compare(c.name, Qt::CaseInsensitive) == 0) {
            w = c.create(nw, text, parent);
            break;
        }
    if (!w) return false;
    nw->frame = w;
    nw->client = w;
    // In a scroll area the mouse events arrive at the viewport rather than the outer widget, so
    // tracking is needed there too. Without it Qt reports moves only while a button is held.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        nw->viewport = area->viewport();
        area->viewport()->setMouseTracking(true);
    }
    w->setMouseTracking(true);
    // An explicit hide keeps the control hidden when its parent is shown; Qt would otherwise show
    // the child along with it.
    if (!(st & WS_VISIBLE)) w->hide();
    return true;
}

LResult standardControlProc(WindowHandle window, unsigned m, WParam w, LParam l)
{
    NativeWindow* nw = window;
    if (!::isWindow(nw)) return 0;
    if (m == WM_NCCREATE) return 1;
    if (m == WM_SETFONT) {
        nw->font = reinterpret_cast<FontHandle>(w);
        if (nw->font && nw->client) nw->client->setFont(nw->font->font);
        return 0;
    }
    if (m == WM_GETFONT) return reinterpret_cast<LResult>(nw->font);
    LResult r = 0;
    nw->unanswered = false;
    switch (nw->kind) {
        case WindowKind::Button:
            r = buttonProc(nw, m, w, l);
            break;
        case WindowKind::Static:
            r = staticProc(nw, m, w, l);
            break;
        case WindowKind::Edit:
            r = editProc(nw, m, w, l);
            break;
        case WindowKind::ComboBox:
            r = comboProc(nw, m, w, l);
            break;
        case WindowKind::ListBox:
            r = listProc(nw, m, w, l);
            break;
        case WindowKind::UpDown:
            r = upDownProc(nw, m, w, l);
            break;
        case WindowKind::Progress:
            r = progressProc(nw, m, w, l);
            break;
        case WindowKind::ListView:
            r = listViewProc(nw, m, w, l);
            break;
        case WindowKind::Tab:
            r = tabProc(nw, m, w, l);
            break;
        case WindowKind::Toolbar:
            r = toolbarProc(nw, m, w, l);
            break;
        default:
            break;
    }
    if (isInputMessage(m)) markDefaultReached(nw, m);
    if (m == WM_MOUSEACTIVATE) return MA_ACTIVATE;
    if (m == WM_SETTEXT && r == 0 && nw->kind != WindowKind::ComboBox) return defWindowProc(nw, m, w, l);
    if (m == WM_GETTEXT && (nw->kind == WindowKind::ScrollBar || nw->kind == WindowKind::Progress)) return 0;
    return r;
}

bool controlAnsweredLast(WindowHandle control)
{
    return ::isWindow(control) && !control->unanswered;
}

bool simulateClick(WindowHandle control)
{
    if (!::isWindow(control) || !control->client) return false;
    QWidget* w = control->client;
    // Buttons go through click(), which emits the same signals as a user's click. Qt ignores it on
    // a disabled button, hence the false result before it.
    if (auto* ab = qobject_cast<QAbstractButton*>(w)) {
        if (!ab->isEnabled()) return false;
        ab->click();
        return true;
    }
    // Other controls get a press and a release at their centre, for example (37, 11) in a 75 by 23
    // widget. The result is true whether or not the widget reacts.
    QPoint c(w->width() / 2, w->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The second button argument is the state after the event, so it is NoButton once the left
    // button has gone up.
    QMouseEvent release(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    return true;
}
