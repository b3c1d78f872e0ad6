// Push buttons, check boxes, radio buttons, group boxes and static controls, owner-drawn or plain.

#include "platform/controls_internal.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>

#include "platform/native_p.h"
#include "platform/surface.h"

namespace {

// Owner-drawn button: the parent draws it on WM_DRAWITEM.
class OwnerButton : public QPushButton {
public:
    explicit OwnerButton(QWidget* p) : QPushButton(p) {}
    NativeWindow* nw = nullptr;

protected:
    // Passes a Qt repaint on to the parent as WM_DRAWITEM. nw stays null until createButtonControl
    // assigns it, so a paint without a live window and parent returns before a painter is opened.
    // The painter, Surface and DrawItemStruct live on this stack frame, so the parent may use them
    // only while it handles the message.
    void paintEvent(QPaintEvent* e) override
    {
        if (!nw || !::isWindow(nw) || !nw->parent) return;
        QPainter painter(this);
        Surface s;
        s.painter = &painter;
        s.window = nw;
        s.font = nw->font;
        DrawItemStruct dis;
        dis.ctlType = ODT_BUTTON;
        dis.ctlId = static_cast<uint32_t>(nw->id);
        dis.itemAction = ODA_DRAWENTIRE;
        // The state bits combine: a pressed button with focus carries both ODS_SELECTED and
        // ODS_FOCUS. The parent has to show these states itself, because QPushButton's own
        // painting is not called.
        if (isDown()) dis.itemState |= ODS_SELECTED;
        if (!isEnabled()) dis.itemState |= ODS_DISABLED;
        if (hasFocus()) dis.itemState |= ODS_FOCUS;
        dis.item = nw;
        dis.surface = &s;
        // The rectangle is in the button's own coordinates and covers the whole button whatever
        // region Qt asked for, in line with ODA_DRAWENTIRE. A button of 80 by 24 gives {0, 0, 80,
        // 24}.
        dis.rcItem = {0, 0, width(), height()};
        (void)e;
        deliver(nw->parent, WM_DRAWITEM, static_cast<WParam>(nw->id), reinterpret_cast<LParam>(&dis));
    }
};

// Owner-drawn or plain static drawn by its parent or left blank for a subclass to paint.
class PlainStatic : public QWidget {
public:
    explicit PlainStatic(QWidget* p) : QWidget(p) { setMouseTracking(true); }
    NativeWindow* nw = nullptr;
    bool ownerDraw = false;
    // Holds the SS_ type taken from the window style. A value without a case in paintEvent leaves
    // the widget blank.
    int frameKind = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Owner drawing comes first and returns, so the frame code does not paint over the
        // parent's output. If the window or its parent is gone, control falls through to the
        // switch, which has no case for SS_OWNERDRAW and paints nothing.
        if (ownerDraw && nw && ::isWindow(nw) && nw->parent) {
            Surface s;
            s.painter = &painter;
            s.window = nw;
            s.font = nw->font;
            DrawItemStruct dis;
            dis.ctlType = ODT_STATIC;
            dis.ctlId = static_cast<uint32_t>(nw->id);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.item = nw;
            dis.surface = &s;
            dis.rcItem = {0, 0, width(), height()};
            deliver(nw->parent, WM_DRAWITEM, static_cast<WParam>(nw->id), reinterpret_cast<LParam>(&dis));
            return;
        }
        switch (frameKind) {
            case SS_BLACKRECT:
                painter.fillRect(rect(), Qt::black);
                break;
            case SS_GRAYRECT:
                painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
                break;
            case SS_WHITERECT:
                painter.fillRect(rect(), Qt::white);
                break;
            case SS_BLACKFRAME:
                painter.setPen(Qt::black);
                // A one-pixel outline reaches one pixel past the rectangle's width and height, so
                // the rectangle is shrunk by one. For 100 by 20 the outline then ends at column 99
                // and row 19, inside the widget.
                painter.drawRect(rect().adjusted(0, 0, -1, -1));
                break;
            case SS_GRAYFRAME:
            case SS_ETCHEDFRAME:
                painter.setPen(QColor(0xa0, 0xa0, 0xa0));
                painter.drawRect(rect().adjusted(0, 0, -1, -1));
                break;
            case SS_ETCHEDHORZ:
                painter.setPen(QColor(0xa0, 0xa0, 0xa0));
                painter.drawLine(0, 0, width(), 0);
                break;
            case SS_ICON:  // the program's icon
                QApplication::windowIcon().paint(&painter, rect());
                break;
            default:
                break;
        }
    }
};

// Reads the style as it is now, so a type changed through BM_SETSTYLE is seen here.
uint32_t typeOf(NativeWindow* nw)
{
    return nw->style & BS_TYPEMASK;
}

// Classic grouping of auto radio buttons: the run of radio buttons between WS_GROUP marks.
void checkRadioInGroup(NativeWindow* nw)
{
    // Membership depends on the order of parent->children, not on screen position. A window
    // without a parent, or not yet in that list, has no group to clear.
    NativeWindow* parent = nw->parent;
    if (!parent) return;
    auto& ch = parent->children;
    auto it = std::find(ch.begin(), ch.end(), nw);
    if (it == ch.end()) return;
    size_t idx = static_cast<size_t>(it - ch.begin());
    // Walks back to the nearest WS_GROUP mark, which may be nw itself, or to the start of the
    // list. With children A (WS_GROUP), B, C, D (WS_GROUP) and nw = B, first goes from 1 to 0.
    size_t first = idx;
    while (first > 0 && !(ch[first]->style & WS_GROUP)) --first;
    // Starts after nw so that its own WS_GROUP mark does not end the run. In the same example last
    // stops at 3, so A, B and C form the group and D begins the next.
    size_t last = idx + 1;
    while (last < ch.size() && !(ch[last]->style & WS_GROUP)) ++last;
    for (size_t i = first; i < last; ++i) {
        NativeWindow* c = ch[i];
        // Other controls inside the run are stepped over and do not end it; nw keeps its check.
        if (c == nw || c->kind != WindowKind::Button) continue;
        uint32_t t = typeOf(c);
        if (t != BS_AUTORADIOBUTTON && t != BS_RADIOBUTTON) continue;
        if (auto* rb = qobject_cast<QAbstractButton*>(c->client.data())) {
            // Clearing a sibling must not emit its toggled signal, since the user did not act on
            // that button.
            QSignalBlocker b(rb);
            rb->setChecked(false);
        }
    }
}

Qt::Alignment staticAlign(uint32_t style)
{
    // SS_CENTERIMAGE affects the vertical position only, so it combines with each horizontal
    // choice below.
    Qt::Alignment a = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            return a | Qt::AlignHCenter;
        case SS_RIGHT:
            return a | Qt::AlignRight;
        default:
            return a | Qt::AlignLeft;
    }
}

}  // namespace

// Picks the Qt widget from the type bits of the style and wires its clicked signal to BN_CLICKED.
// nw->client is not set here, yet buttonProc finds the widget through it, so the caller has to
// store the returned pointer there. The click handlers hold a raw nw and therefore test isWindow
// before they use it.
QWidget* createButtonControl(NativeWindow* nw, const QString& text, QWidget* parent)
{
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    nw->kind = WindowKind::Button;
    uint32_t t = st & BS_TYPEMASK;
    if (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE) {
        auto* b = new QCheckBox(text, parent);
        b->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
        QObject::connect(b, &QCheckBox::clicked, b, [nw, b, t](bool) {
            if (!::isWindow(nw)) return;
            if (t == BS_CHECKBOX || t == BS_3STATE) {
                // Plain check boxes change only when the program says so.
                QSignalBlocker blk(b);
                // Qt changes the state before it emits clicked, so for BS_CHECKBOX it is flipped
                // back: an unchecked box arrives here as Checked and is Unchecked again before the
                // parent gets BN_CLICKED. The parent can then set the new state with BM_SETCHECK.
                b->setCheckState(b->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
            notifyParent(nw, BN_CLICKED);
        });
        w = b;
    } else if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
        auto* b = new QRadioButton(text, parent);
        // Qt's own exclusivity would span the radio buttons under the same parent widget and
        // ignore WS_GROUP, so checkRadioInGroup does that job instead.
        b->setAutoExclusive(false);
        QObject::connect(b, &QRadioButton::clicked, b, [nw, b, t](bool) {
            if (!::isWindow(nw)) return;
            if (t == BS_RADIOBUTTON) {
                QSignalBlocker blk(b);
                // Undoes the toggle Qt has just made, so the parent decides the state after
                // BN_CLICKED.
                b->setChecked(!b->isChecked());
            } else {
                QSignalBlocker blk(b);
                // Without auto-exclusivity, clicking a checked radio button would uncheck it.
                // Setting it again keeps the choice, and the siblings are cleared before the
                // parent is told, so it reads a consistent group.
                b->setChecked(true);
                checkRadioInGroup(nw);
            }
            notifyParent(nw, BN_CLICKED);
        });
        w = b;
    } else if (t == BS_GROUPBOX) {
        auto* g = new QGroupBox(text, parent);
        // The controls framed by the box may be its siblings, so mouse events have to pass through
        // it to reach them.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = g;
    } else {
        QPushButton* b;
        if (t == BS_OWNERDRAW) {
            auto* ob = new OwnerButton(parent);
            ob->nw = nw;
            b = ob;
        } else {
            b = new QPushButton(text, parent);
            b->setCheckable((st & BS_PUSHLIKE) != 0);
        }
        // In a dialog Qt would otherwise let a focused button become the default one; here the
        // style alone decides.
        b->setAutoDefault(false);
        b->setDefault(t == BS_DEFPUSHBUTTON);
        QObject::connect(b, &QPushButton::clicked, b, [nw](bool) {
            if (::isWindow(nw)) notifyParent(nw, BN_CLICKED);
        });
        w = b;
    }
    // Without WS_TABSTOP the control can still take focus by a click but is left out of the Tab
    // order.
    w->setFocusPolicy((st & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return w;
}

// Text types become a QLabel; other types become a PlainStatic that paints itself or asks the
// parent to.
QWidget* createStaticControl(NativeWindow* nw, const QString& text, QWidget* parent)
{
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    nw->kind = WindowKind::Static;
    uint32_t t = st & SS_TYPEMASK;
    if (t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_LEFTNOWORDWRAP) {
        auto* l = new QLabel(parent);
        l->setTextFormat(Qt::PlainText);
        // Removes an ampersand not followed by another one: "&Name" becomes "Name", and "A&&B"
        // becomes "A&B". SS_NOPREFIX keeps the text as given. Plain text format also stops Qt from
        // reading markup in it.
        l->setText((st & SS_NOPREFIX) ? text : QString(text).remove(QRegularExpression("&(?!&)")));
        l->setAlignment(staticAlign(st));
        l->setWordWrap(t != SS_LEFTNOWORDWRAP);
        if (st & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMouseTracking(true);
        w = l;
    } else {
        auto* s = new PlainStatic(parent);
        s->nw = nw;
        s->ownerDraw = t == SS_OWNERDRAW;
        s->frameKind = static_cast<int>(t);
        // The title is used purely as storage, which staticProc reads back for WM_GETTEXT.
        s->setWindowTitle(text);
        w = s;
    }
    w->setFocusPolicy(Qt::NoFocus);
    return w;
}

LResult buttonProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
    auto* ab = qobject_cast<QAbstractButton*>(nw->client.data());
    switch (m) {
        case BM_GETCHECK: {
            auto* cb = qobject_cast<QCheckBox*>(ab);
            if (cb)
                return cb->checkState() == Qt::Checked            ? BST_CHECKED
                       : cb->checkState() == Qt::PartiallyChecked ? 2
                                                                  : 0;
            return (ab && ab->isChecked()) ? BST_CHECKED : BST_UNCHECKED;
        }
        case BM_SETCHECK: {
            if (!ab) return 0;
            QSignalBlocker b(ab);
            if (auto* cb = qobject_cast<QCheckBox*>(ab))
                cb->setCheckState(w == BST_CHECKED ? Qt::Checked
                                  : w == 2         ? Qt::PartiallyChecked
                                                   : Qt::Unchecked);
            else if (ab->isCheckable() || qobject_cast<QRadioButton*>(ab))
                ab->setChecked(w == BST_CHECKED);
            return 0;
        }
        case BM_GETSTATE: {
            LResult r = buttonProc(nw, BM_GETCHECK, 0, 0);
            if (ab && ab->isDown()) r |= BST_PUSHED;
            return r;
        }
        case BM_SETSTATE:
            if (ab) ab->setDown(w != 0);
            return 0;
        case BM_CLICK:
            if (ab && ab->isEnabled()) ab->click();
            return 0;
        case BM_SETSTYLE:
            nw->style = (nw->style & ~0xFFFFu) | (static_cast<uint32_t>(w) & 0xFFFFu);
            if (auto* pb = qobject_cast<QPushButton*>(ab)) pb->setDefault(typeOf(nw) == BS_DEFPUSHBUTTON);
            return 0;
        case WM_SETTEXT:
            if (ab)
                ab->setText(fromUtf8(textArg(l)));
            else if (auto* g = qobject_cast<QGroupBox*>(nw->client.data()))
                g->setTitle(fromUtf8(textArg(l)));
            return 1;
        case WM_GETTEXT:
            if (ab) return copyUtf8Out(ab->text(), reinterpret_cast<char*>(l), static_cast<int>(w));
            if (auto* g = qobject_cast<QGroupBox*>(nw->client.data()))
                return copyUtf8Out(g->title(), reinterpret_cast<char*>(l), static_cast<int>(w));
            return 0;
        case WM_GETDLGCODE: {
            uint32_t t = typeOf(nw);
            if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (t == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON;
        }
        default:
            return notAnswered(nw);
    }
}

LResult staticProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
    QWidget* wd = nw->client;
    switch (m) {
        case WM_SETTEXT:
            if (auto* lb = qobject_cast<QLabel*>(wd)) {
                QString t = fromUtf8(textArg(l));
                lb->setText((nw->style & SS_NOPREFIX) ? t : t.remove(QRegularExpression("&(?!&)")));
            } else if (wd) {
                wd->setWindowTitle(fromUtf8(textArg(l)));
                wd->update();
            }
            return 1;
        case WM_GETTEXT:
            if (auto* lb = qobject_cast<QLabel*>(wd))
                return copyUtf8Out(lb->text(), reinterpret_cast<char*>(l), static_cast<int>(w));
            return wd ? copyUtf8Out(wd->windowTitle(), reinterpret_cast<char*>(l), static_cast<int>(w)) : 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_LBUTTONDOWN:
            markDefaultReached(nw, m);
            if (nw->style & SS_NOTIFY) notifyParent(nw, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            markDefaultReached(nw, m);
            if (nw->style & SS_NOTIFY) notifyParent(nw, STN_DBLCLK);
            return 0;
        default:
            return notAnswered(nw);
    }
}
