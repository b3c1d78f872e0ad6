// Single- and multi-line edit controls, and up-down (spin) controls with their buddy edit.

#include "platform/controls_internal.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

#include "platform/native_p.h"

namespace {

// State of one up-down control, kept in nw->control. lo may be greater than hi, which reverses the
// direction of travel, so code that clamps must take the min and max of the two first. The buttons
// belong to the control's box widget, not to this struct.
struct UpDownData : ControlData {
    int32_t lo = 0, hi = 100, pos = 0;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
};

// Shows the position in the buddy, provided the style asks for it and the buddy window still
// exists.
void setBuddyInt(NativeWindow* nw, UpDownData* d)
{
    if ((nw->style & UDS_SETBUDDYINT) && nw->buddy && ::isWindow(nw->buddy)) {
        QString t = QString::number(d->pos);
        if ((nw->style & UDS_NOTHOUSANDS) == 0 && std::abs(d->pos) >= 1000) t = QString::number(d->pos);
        setWindowText(nw->buddy, t.toUtf8().constData());
    }
}

// Takes over a number the user typed into the buddy and returns the resulting position. Text that
// does not parse, such as an empty field, leaves the old position in place.
int readBuddy(NativeWindow* nw, UpDownData* d)
{
    if (nw->buddy && ::isWindow(nw->buddy) && (nw->style & UDS_SETBUDDYINT)) {
        char buf[64];
        getWindowText(nw->buddy, buf, sizeof buf);
        // Commas are dropped as thousands separators, so "1,200" parses as 1200 and, with a range
        // of 0 to 100, is clamped to 100. Parsing as long long lets a number beyond 32 bits reach
        // the clamp instead of being cut off.
        QString s = QString::fromUtf8(buf).trimmed().remove(',');
        bool ok = false;
        long long v = s.toLongLong(&ok);
        if (ok)
            d->pos = static_cast<int32_t>(
                std::clamp<long long>(v, std::min(d->lo, d->hi), std::max(d->lo, d->hi)));
    }
    return d->pos;
}

// Performs one arrow click: sync from the buddy, ask the parent, move, update the buddy, then send
// the scroll message. With lo = 0 and hi = 100, dir = +1 gives a delta of +1; with lo = 100 and hi
// = 0 it gives -1, which again moves toward hi.
void upDownStep(NativeWindow* nw, int dir)
{
    auto* d = static_cast<UpDownData*>(nw->control);
    readBuddy(nw, d);
    // Positive steps go toward the high end whichever way the range runs.
    int delta = (d->hi >= d->lo) ? dir : -dir;
    NmUpDown nm;
    nm.pos = d->pos;
    nm.delta = delta;
    // A nonzero answer from the parent cancels the step before the position changes.
    if (nw->parent && notifyParentRecord(nw, &nm.hdr, UDN_DELTAPOS)) return;
    // The parent's handler may have destroyed the control, and d must not be used after that.
    if (!::isWindow(nw)) return;
    int lo = std::min(d->lo, d->hi), hi = std::max(d->lo, d->hi);
    // The sum is made in 64 bits so that a step at the edge of the int32_t range cannot overflow
    // before it is checked.
    long long np = static_cast<long long>(d->pos) + delta;
    // In a range of 0 to 100, a step up from 100 gives 101, which becomes 0 with UDS_WRAP and 100
    // without it.
    if (np < lo) np = (nw->style & UDS_WRAP) ? hi : lo;
    if (np > hi) np = (nw->style & UDS_WRAP) ? lo : hi;
    // At a bound without wrapping nothing has changed, so neither the buddy nor the parent's
    // scroll handler is bothered.
    if (np == d->pos) return;
    d->pos = static_cast<int32_t>(np);
    setBuddyInt(nw, d);
    if (nw->parent)
        deliver(nw->parent, (nw->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                makeWParam(SB_THUMBPOSITION, d->pos), reinterpret_cast<LParam>(nw));
}

}  // namespace

// The initial text is set before textChanged is connected, so creation raises no EN_CHANGE. Later
// changes raise it whether they come from the user or from the program.
QWidget* createEditControl(NativeWindow* nw, const QString& text, QWidget* parent)
{
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    nw->kind = WindowKind::Edit;
    if (st & ES_MULTILINE) {
        auto* e = new QPlainTextEdit(parent);
        e->setPlainText(text);
        e->setReadOnly((st & ES_READONLY) != 0);
        e->setLineWrapMode((st & ES_AUTOHSCROLL) || (st & WS_HSCROLL) ? QPlainTextEdit::NoWrap
                                                                      : QPlainTextEdit::WidgetWidth);
        e->setTabChangesFocus(false);  // Tab types a tab, as in the classic multi-line edit
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [nw]() {
            if (::isWindow(nw)) notifyParent(nw, EN_CHANGE);
        });
        w = e;
    } else {
        auto* e = new QLineEdit(text, parent);
        e->setReadOnly((st & ES_READONLY) != 0);
        // Rejects typed characters other than digits while still allowing an empty field. The
        // validator is a child of the edit and is deleted with it.
        if (st & ES_NUMBER) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        e->setAlignment((st & ES_RIGHT)    ? Qt::AlignRight
                        : (st & ES_CENTER) ? Qt::AlignHCenter
                                           : Qt::AlignLeft);
        e->setFrame((nw->exStyle & WS_EX_CLIENTEDGE) || (st & WS_BORDER));
        QObject::connect(e, &QLineEdit::textChanged, e, [nw](const QString&) {
            if (::isWindow(nw)) notifyParent(nw, EN_CHANGE);
        });
        w = e;
    }
    w->setFocusPolicy(Qt::StrongFocus);
    return w;
}

// Must run before nw is added to its parent's children, since UDS_AUTOBUDDY takes the last entry
// of that list. The UpDownData is stored in nw->control, where the step code and upDownProc expect
// it.
QWidget* createUpDownControl(NativeWindow* nw, const QString&, QWidget* parent)
{
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    nw->kind = WindowKind::UpDown;
    auto* d = new UpDownData;
    nw->control = d;
    auto* box = new QWidget(parent);
    bool horz = (st & UDS_HORZ) != 0;
    d->up = new QToolButton(box);
    d->down = new QToolButton(box);
    d->up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
    d->down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
    // The arrows split the control in two halves: up above down, or down (left) beside up (right).
    auto* lay = new QBoxLayout(horz ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(horz ? d->down : d->up);
    lay->addWidget(horz ? d->up : d->down);
    for (QToolButton* b : {d->up, d->down}) {
        // Holding an arrow down repeats clicked, and each repeat goes through the whole of
        // upDownStep.
        b->setAutoRepeat(true);
        // The arrows never take focus, so the caret can stay in the buddy edit while the user
        // steps.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);  // the control's size decides
    }
    QObject::connect(d->up, &QToolButton::clicked, d->up, [nw]() {
        if (::isWindow(nw)) upDownStep(nw, +1);
    });
    QObject::connect(d->down, &QToolButton::clicked, d->down, [nw]() {
        if (::isWindow(nw)) upDownStep(nw, -1);
    });
    w = box;
    // The buddy is the sibling created just before the spin.
    if ((st & UDS_AUTOBUDDY) && nw->parent && !nw->parent->children.empty())
        nw->buddy = nw->parent->children.back();
    return w;
}

LResult editProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
    auto* le = qobject_cast<QLineEdit*>(nw->client.data());
    auto* pe = qobject_cast<QPlainTextEdit*>(nw->client.data());
    switch (m) {
        case WM_SETTEXT:
            if (le) {
                le->setText(fromUtf8(textArg(l)));
            } else if (pe) {
                pe->setPlainText(fromUtf8(textArg(l)).replace("\r\n", "\n"));
            }
            return 1;
        case WM_GETTEXT: {
            QString t = le ? le->text() : pe ? pe->toPlainText().replace("\n", "\r\n") : QString();
            return copyUtf8Out(t, reinterpret_cast<char*>(l), static_cast<int>(w));
        }
        case WM_GETTEXTLENGTH: {
            QString t = le ? le->text() : pe ? pe->toPlainText().replace("\n", "\r\n") : QString();
            return static_cast<LResult>(t.toUtf8().size());
        }
        case EM_SETSEL:
            if (le) {
                int a = static_cast<int>(static_cast<intptr_t>(w)), b = static_cast<int>(l);
                if (a < 0)
                    le->deselect();
                else if (b < 0 || b > le->text().size())
                    le->setSelection(a, static_cast<int>(le->text().size()) - a);
                else
                    le->setSelection(std::min(a, b), std::abs(b - a));
            } else if (pe) {
                int a = static_cast<int>(static_cast<intptr_t>(w));
                if (a >= 0) pe->selectAll();
            }
            return 0;
        case EM_GETSEL: {
            int a = 0, b = 0;
            if (le) {
                a = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
                b = a + (le->hasSelectedText() ? static_cast<int>(le->selectedText().size()) : 0);
            } else if (pe) {
                a = pe->textCursor().selectionStart();
                b = pe->textCursor().selectionEnd();
            }
            if (auto* out = reinterpret_cast<uint32_t*>(w)) *out = static_cast<uint32_t>(a);
            if (auto* out = reinterpret_cast<uint32_t*>(l)) *out = static_cast<uint32_t>(b);
            return makeLParam(a, b);
        }
        case EM_LIMITTEXT:
            if (le) le->setMaxLength(w ? static_cast<int>(w) : 32767);
            return 0;
        case EM_SETREADONLY:
            if (le) le->setReadOnly(w != 0);
            if (pe) pe->setReadOnly(w != 0);
            return 1;
        case EM_REPLACESEL:
            if (le) le->insert(fromUtf8(textArg(l)));
            if (pe) pe->insertPlainText(fromUtf8(textArg(l)));
            return 0;
        case WM_GETDLGCODE: {
            LResult r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (pe && (nw->style & ES_WANTRETURN)) r |= DLGC_WANTALLKEYS;
            return r;
        }
        default:
            return notAnswered(nw);
    }
}

LResult upDownProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
    auto* d = static_cast<UpDownData*>(nw->control);
    switch (m) {
        case UDM_SETRANGE:
            d->hi = static_cast<int16_t>(l & 0xffff);
            d->lo = static_cast<int16_t>((l >> 16) & 0xffff);
            return 0;
        case UDM_SETRANGE32:
            d->lo = static_cast<int32_t>(static_cast<intptr_t>(w));
            d->hi = static_cast<int32_t>(l);
            return 0;
        case UDM_GETRANGE32:
            if (w) *reinterpret_cast<int32_t*>(w) = d->lo;
            if (l) *reinterpret_cast<int32_t*>(l) = d->hi;
            return 0;
        case UDM_GETRANGE:
            return makeLParam(d->hi, d->lo);
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            int32_t old = d->pos;
            int32_t v = m == UDM_SETPOS ? static_cast<int16_t>(l & 0xffff) : static_cast<int32_t>(l);
            d->pos = std::clamp(v, std::min(d->lo, d->hi), std::max(d->lo, d->hi));
            setBuddyInt(nw, d);
            return old;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32:
            return readBuddy(nw, d);
        case UDM_SETBUDDY: {
            NativeWindow* old = nw->buddy;
            nw->buddy = reinterpret_cast<NativeWindow*>(w);
            return reinterpret_cast<LResult>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LResult>(nw->buddy);
        default:
            return notAnswered(nw);
    }
}

// Steps the spin by sending a real press and release to the arrow, so the normal clicked path
// runs. True means the events were sent, not that the position moved: the parent may refuse the
// step or the value may be at its bound. A direction of 0 counts as down.
bool simulateSpinStep(WindowHandle spin, int direction)
{
    if (!::isWindow(spin) || spin->kind != WindowKind::UpDown || !spin->control) return false;
    auto* d = static_cast<UpDownData*>(spin->control);
    QWidget* box = spin->client;
    if (!box || !d->up || !d->down) return false;
    // childAt depends on the buttons' geometry, so a pending layout has to be applied first.
    if (box->layout()) box->layout()->activate();
    // Press where the user would: the middle of the upper/lower (right/left) half of the control.
    bool horz = (spin->style & UDS_HORZ) != 0;
    int w = box->width(), h = box->height();
    // For a vertical control of 20 by 40 the point is (10, 10) for up and (10, 30) for down.
    QPoint at = horz ? QPoint(direction > 0 ? w * 3 / 4 : w / 4, h / 2)
                     : QPoint(w / 2, direction > 0 ? h / 4 : h * 3 / 4);
    auto* b = qobject_cast<QToolButton*>(box->childAt(at));
    if (!b || !b->isEnabled()) return false;
    // Mouse events carry positions local to their receiver, so the point is converted from the box
    // to the button.
    QPoint c = b->mapFrom(box, at);
    QMouseEvent press(QEvent::MouseButtonPress, c, b->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, c, b->mapToGlobal(c), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
    return true;
}
