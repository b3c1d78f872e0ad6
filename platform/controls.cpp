// Standard controls on Qt widgets. Each control is a handle whose procedure (standardControlProc)
// answers the control messages and lets the Qt events it receives continue to the widget's own
// behaviour; user actions become the classic notifications to the parent.

#include "platform/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

#include "platform/native_p.h"
#include "platform/surface.h"

namespace {

const char* textArg(LParam l) { return l ? reinterpret_cast<const char*>(l) : ""; }

// Owner-drawn button: the parent draws it on WM_DRAWITEM.
class OwnerButton : public QPushButton {
public:
    explicit OwnerButton(QWidget* p) : QPushButton(p) {}
    NativeWindow* nw = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override {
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
        if (isDown()) dis.itemState |= ODS_SELECTED;
        if (!isEnabled()) dis.itemState |= ODS_DISABLED;
        if (hasFocus()) dis.itemState |= ODS_FOCUS;
        dis.item = nw;
        dis.surface = &s;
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
    int frameKind = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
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
        case SS_BLACKRECT: painter.fillRect(rect(), Qt::black); break;
        case SS_GRAYRECT: painter.fillRect(rect(), QColor(0x80, 0x80, 0x80)); break;
        case SS_WHITERECT: painter.fillRect(rect(), Qt::white); break;
        case SS_BLACKFRAME: painter.setPen(Qt::black); painter.drawRect(rect().adjusted(0, 0, -1, -1)); break;
        case SS_GRAYFRAME:
        case SS_ETCHEDFRAME:
            painter.setPen(QColor(0xa0, 0xa0, 0xa0));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
            break;
        case SS_ETCHEDHORZ: painter.setPen(QColor(0xa0, 0xa0, 0xa0)); painter.drawLine(0, 0, width(), 0); break;
        default: break;
        }
    }
};

// Owner-drawn list items.
class OwnerDelegate : public QStyledItemDelegate {
public:
    OwnerDelegate(NativeWindow* n, QObject* p, uint32_t type) : QStyledItemDelegate(p), nw(n), ctlType(type) {}
    NativeWindow* nw;
    uint32_t ctlType;
    int itemHeight = 16;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!::isWindow(nw) || !nw->parent) return;
        Surface s;
        s.painter = painter;
        s.window = nw;
        s.font = nw->font;
        DrawItemStruct dis;
        dis.ctlType = ctlType;
        dis.ctlId = static_cast<uint32_t>(nw->id);
        dis.itemId = static_cast<uint32_t>(index.row());
        dis.itemAction = ODA_DRAWENTIRE;
        if (option.state & QStyle::State_Selected) dis.itemState |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus) dis.itemState |= ODS_FOCUS;
        dis.item = nw;
        dis.surface = &s;
        QRect r = option.rect;
        dis.rcItem = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        dis.itemData = static_cast<uintptr_t>(index.data(Qt::UserRole).toULongLong());
        painter->save();
        deliver(nw->parent, WM_DRAWITEM, static_cast<WParam>(nw->id), reinterpret_cast<LParam>(&dis));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), itemHeight);
    }
};

struct UpDownData : ControlData {
    int32_t lo = 0, hi = 100, pos = 0;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
};

struct ToolbarData : ControlData {
    int imageW = 16, imageH = 15;
    std::vector<QImage> images;
    struct Btn {
        QToolButton* button = nullptr;
        ToolbarButton info;
    };
    std::vector<Btn> buttons;
    int x = 0;
};

struct TooltipData : ControlData {
    int maxWidth = 500;
};

uint32_t typeOf(NativeWindow* nw) { return nw->style & BS_TYPEMASK; }

// Classic grouping of auto radio buttons: the run of radio buttons between WS_GROUP marks.
void checkRadioInGroup(NativeWindow* nw) {
    NativeWindow* parent = nw->parent;
    if (!parent) return;
    auto& ch = parent->children;
    auto it = std::find(ch.begin(), ch.end(), nw);
    if (it == ch.end()) return;
    size_t idx = static_cast<size_t>(it - ch.begin());
    size_t first = idx;
    while (first > 0 && !(ch[first]->style & WS_GROUP)) --first;
    size_t last = idx + 1;
    while (last < ch.size() && !(ch[last]->style & WS_GROUP)) ++last;
    for (size_t i = first; i < last; ++i) {
        NativeWindow* c = ch[i];
        if (c == nw || c->kind != WindowKind::Button) continue;
        uint32_t t = typeOf(c);
        if (t != BS_AUTORADIOBUTTON && t != BS_RADIOBUTTON) continue;
        if (auto* rb = qobject_cast<QAbstractButton*>(c->client.data())) {
            QSignalBlocker b(rb);
            rb->setChecked(false);
        }
    }
}

Qt::Alignment staticAlign(uint32_t style) {
    Qt::Alignment a = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: return a | Qt::AlignHCenter;
    case SS_RIGHT: return a | Qt::AlignRight;
    default: return a | Qt::AlignLeft;
    }
}


void setBuddyInt(NativeWindow* nw, UpDownData* d) {
    if ((nw->style & UDS_SETBUDDYINT) && nw->buddy && ::isWindow(nw->buddy)) {
        QString t = QString::number(d->pos);
        if ((nw->style & UDS_NOTHOUSANDS) == 0 && std::abs(d->pos) >= 1000) t = QString::number(d->pos);
        setWindowText(nw->buddy, t.toUtf8().constData());
    }
}

int readBuddy(NativeWindow* nw, UpDownData* d) {
    if (nw->buddy && ::isWindow(nw->buddy) && (nw->style & UDS_SETBUDDYINT)) {
        char buf[64];
        getWindowText(nw->buddy, buf, sizeof buf);
        QString s = QString::fromUtf8(buf).trimmed().remove(',');
        bool ok = false;
        long long v = s.toLongLong(&ok);
        if (ok) d->pos = static_cast<int32_t>(std::clamp<long long>(v, std::min(d->lo, d->hi), std::max(d->lo, d->hi)));
    }
    return d->pos;
}

void upDownStep(NativeWindow* nw, int dir) {
    auto* d = static_cast<UpDownData*>(nw->control);
    readBuddy(nw, d);
    // Positive steps go toward the high end whichever way the range runs.
    int delta = (d->hi >= d->lo) ? dir : -dir;
    NmUpDown nm;
    nm.pos = d->pos;
    nm.delta = delta;
    if (nw->parent && notifyParentRecord(nw, &nm.hdr, UDN_DELTAPOS)) return;
    if (!::isWindow(nw)) return;
    int lo = std::min(d->lo, d->hi), hi = std::max(d->lo, d->hi);
    long long np = static_cast<long long>(d->pos) + delta;
    if (np < lo) np = (nw->style & UDS_WRAP) ? hi : lo;
    if (np > hi) np = (nw->style & UDS_WRAP) ? lo : hi;
    if (np == d->pos) return;
    d->pos = static_cast<int32_t>(np);
    setBuddyInt(nw, d);
    if (nw->parent)
        deliver(nw->parent, (nw->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                makeWParam(SB_THUMBPOSITION, d->pos), reinterpret_cast<LParam>(nw));
}

// ---------------------------------------------------------------------------------------------------

int listFindExact(QListWidget* lw, int start, const QString& s) {
    int n = lw->count();
    for (int k = 0; k < n; ++k) {
        int i = (start + 1 + k) % n;
        if (start < 0) i = k;
        if (lw->item(i)->text().compare(s, Qt::CaseInsensitive) == 0) return i;
    }
    return LB_ERR;
}

int comboFindExact(QComboBox* cb, int start, const QString& s) {
    int n = cb->count();
    for (int k = 0; k < n; ++k) {
        int i = (start + 1 + k) % n;
        if (start < 0) i = k;
        if (cb->itemText(i).compare(s, Qt::CaseInsensitive) == 0) return i;
    }
    return CB_ERR;
}

int sortedPosition(int count, const std::function<QString(int)>& textAt, const QString& s) {
    int i = 0;
    while (i < count && textAt(i).compare(s, Qt::CaseInsensitive) <= 0) ++i;
    return i;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Creation

bool createStandardControl(NativeWindow* nw, const char* className, const char* title, QWidget* parent) {
    QString cls = QString::fromUtf8(className);
    QString text = fromUtf8(title);
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    if (cls.compare("BUTTON", Qt::CaseInsensitive) == 0) {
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
                    b->setCheckState(b->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                }
                notifyParent(nw, BN_CLICKED);
            });
            w = b;
        } else if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
            auto* b = new QRadioButton(text, parent);
            b->setAutoExclusive(false);
            QObject::connect(b, &QRadioButton::clicked, b, [nw, b, t](bool) {
                if (!::isWindow(nw)) return;
                if (t == BS_RADIOBUTTON) {
                    QSignalBlocker blk(b);
                    b->setChecked(!b->isChecked());
                } else {
                    QSignalBlocker blk(b);
                    b->setChecked(true);
                    checkRadioInGroup(nw);
                }
                notifyParent(nw, BN_CLICKED);
            });
            w = b;
        } else if (t == BS_GROUPBOX) {
            auto* g = new QGroupBox(text, parent);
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
            b->setAutoDefault(false);
            b->setDefault(t == BS_DEFPUSHBUTTON);
            QObject::connect(b, &QPushButton::clicked, b, [nw](bool) {
                if (::isWindow(nw)) notifyParent(nw, BN_CLICKED);
            });
            w = b;
        }
        w->setFocusPolicy((st & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    } else if (cls.compare("STATIC", Qt::CaseInsensitive) == 0) {
        nw->kind = WindowKind::Static;
        uint32_t t = st & SS_TYPEMASK;
        if (t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_LEFTNOWORDWRAP) {
            auto* l = new QLabel(parent);
            l->setTextFormat(Qt::PlainText);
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
            s->setWindowTitle(text);
            w = s;
        }
        w->setFocusPolicy(Qt::NoFocus);
    } else if (cls.compare("EDIT", Qt::CaseInsensitive) == 0) {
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
            if (st & ES_NUMBER) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
            e->setAlignment((st & ES_RIGHT) ? Qt::AlignRight : (st & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
            e->setFrame((nw->exStyle & WS_EX_CLIENTEDGE) || (st & WS_BORDER));
            QObject::connect(e, &QLineEdit::textChanged, e, [nw](const QString&) {
                if (::isWindow(nw)) notifyParent(nw, EN_CHANGE);
            });
            w = e;
        }
        w->setFocusPolicy(Qt::StrongFocus);
    } else if (cls.compare("COMBOBOX", Qt::CaseInsensitive) == 0) {
        nw->kind = WindowKind::ComboBox;
        auto* c = new QComboBox(parent);
        c->setEditable((st & 3) == CBS_DROPDOWN || (st & 3) == CBS_SIMPLE);
        c->setMaxVisibleItems(std::max(5, 20));
        QObject::connect(c, &QComboBox::currentIndexChanged, c, [nw](int) {
            if (::isWindow(nw)) notifyParent(nw, CBN_SELCHANGE);
        });
        if (c->isEditable())
            QObject::connect(c, &QComboBox::editTextChanged, c, [nw](const QString&) {
                if (::isWindow(nw)) notifyParent(nw, CBN_EDITCHANGE);
            });
        w = c;
        w->setFocusPolicy(Qt::StrongFocus);
    } else if (cls.compare("LISTBOX", Qt::CaseInsensitive) == 0) {
        nw->kind = WindowKind::ListBox;
        auto* l = new QListWidget(parent);
        l->setSelectionMode((st & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                            : (st & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                     : QAbstractItemView::SingleSelection);
        l->setUniformItemSizes(true);
        if (st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
            auto* d = new OwnerDelegate(nw, l, ODT_LISTBOX);
            l->setItemDelegate(d);
        }
        QObject::connect(l, &QListWidget::currentRowChanged, l, [nw](int) {
            if (::isWindow(nw) && (nw->style & LBS_NOTIFY)) notifyParent(nw, LBN_SELCHANGE);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [nw](QListWidgetItem*) {
            if (::isWindow(nw) && (nw->style & LBS_NOTIFY)) notifyParent(nw, LBN_DBLCLK);
        });
        w = l;
        w->setFocusPolicy(Qt::StrongFocus);
    } else if (cls.compare("SCROLLBAR", Qt::CaseInsensitive) == 0) {
        nw->kind = WindowKind::ScrollBar;
        auto* sb = new QScrollBar((st & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        sb->setRange(0, 0);
        unsigned msg = (st & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        QObject::connect(sb, &QScrollBar::actionTriggered, sb, [nw, sb, msg](int action) {
            if (!::isWindow(nw) || !nw->parent) return;
            unsigned code;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: return;
            }
            int pos = sb->sliderPosition();
            nw->scroll[0].trackPos = pos;
            if (code != SB_THUMBTRACK) {
                QSignalBlocker b(sb);
                sb->setSliderPosition(nw->scroll[0].pos);
            }
            deliver(nw->parent, msg, makeWParam(code, pos), reinterpret_cast<LParam>(nw));
        });
        QObject::connect(sb, &QScrollBar::sliderReleased, sb, [nw, sb, msg]() {
            if (!::isWindow(nw) || !nw->parent) return;
            deliver(nw->parent, msg, makeWParam(SB_THUMBPOSITION, sb->sliderPosition()), reinterpret_cast<LParam>(nw));
            if (!::isWindow(nw) || !nw->parent) return;
            deliver(nw->parent, msg, makeWParam(SB_ENDSCROLL, 0), reinterpret_cast<LParam>(nw));
            if (!::isWindow(nw)) return;
            QSignalBlocker b(sb);
            sb->setSliderPosition(nw->scroll[0].pos);
        });
        w = sb;
    } else if (cls.compare("msctls_updown32", Qt::CaseInsensitive) == 0) {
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
            b->setAutoRepeat(true);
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
        if ((st & UDS_AUTOBUDDY) && nw->parent && !nw->parent->children.empty()) nw->buddy = nw->parent->children.back();
    } else if (cls.compare("msctls_progress32", Qt::CaseInsensitive) == 0) {
        nw->kind = WindowKind::Progress;
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        w = p;
    } else if (cls.compare("SysListView32", Qt::CaseInsensitive) == 0) {
        nw->kind = WindowKind::ListView;
        auto* t = new QTreeWidget(parent);
        t->setRootIsDecorated(false);
        t->setColumnCount(0);
        t->setSelectionMode((st & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
        t->setSelectionBehavior(QAbstractItemView::SelectItems);
        t->header()->setSectionsClickable(false);
        t->header()->setStretchLastSection(false);
        QObject::connect(t, &QTreeWidget::itemChanged, t, [nw, t](QTreeWidgetItem* item, int col) {
            if (!::isWindow(nw) || col != 0) return;
            NmListView nm;
            nm.item = t->indexOfTopLevelItem(item);
            nm.changed = LVIF_STATE;
            nm.newState = (item->checkState(0) == Qt::Checked ? 2u : 1u) << 12;
            nm.oldState = (item->checkState(0) == Qt::Checked ? 1u : 2u) << 12;
            nm.lParam = static_cast<intptr_t>(item->data(0, Qt::UserRole).toLongLong());
            notifyParentRecord(nw, &nm.hdr, LVN_ITEMCHANGED);
        });
        QObject::connect(t, &QTreeWidget::currentItemChanged, t, [nw, t](QTreeWidgetItem* cur, QTreeWidgetItem*) {
            if (!::isWindow(nw) || !cur) return;
            NmListView nm;
            nm.item = t->indexOfTopLevelItem(cur);
            nm.changed = LVIF_STATE;
            nm.newState = LVIS_SELECTED | LVIS_FOCUSED;
            nm.lParam = static_cast<intptr_t>(cur->data(0, Qt::UserRole).toLongLong());
            notifyParentRecord(nw, &nm.hdr, LVN_ITEMCHANGED);
        });
        QObject::connect(t, &QTreeWidget::itemClicked, t, [nw, t](QTreeWidgetItem* it, int col) {
            if (!::isWindow(nw)) return;
            NmListView nm;
            nm.item = t->indexOfTopLevelItem(it);
            nm.subItem = col;
            notifyParentRecord(nw, &nm.hdr, NM_CLICK);
        });
        QObject::connect(t, &QTreeWidget::itemDoubleClicked, t, [nw, t](QTreeWidgetItem* it, int col) {
            if (!::isWindow(nw)) return;
            NmListView nm;
            nm.item = t->indexOfTopLevelItem(it);
            nm.subItem = col;
            notifyParentRecord(nw, &nm.hdr, NM_DBLCLK);
        });
        w = t;
        w->setFocusPolicy(Qt::StrongFocus);
    } else if (cls.compare("SysTabControl32", Qt::CaseInsensitive) == 0) {
        nw->kind = WindowKind::Tab;
        auto* box = new QWidget(parent);
        auto* bar = new QTabBar(box);
        bar->setObjectName("tabs");
        bar->setDrawBase(true);
        bar->setExpanding(false);
        QObject::connect(bar, &QTabBar::currentChanged, bar, [nw](int) {
            if (!::isWindow(nw)) return;
            NotifyHeader h;
            notifyParentRecord(nw, &h, TCN_SELCHANGE);
        });
        w = box;
    } else if (cls.compare("ToolbarWindow32", Qt::CaseInsensitive) == 0) {
        nw->kind = WindowKind::Toolbar;
        nw->control = new ToolbarData;
        w = new QWidget(parent);
    } else if (cls.compare("tooltips_class32", Qt::CaseInsensitive) == 0) {
        nw->kind = WindowKind::Tooltip;
        nw->control = new TooltipData;
        w = new QWidget(parent);
        w->hide();
    } else {
        return false;
    }
    nw->frame = w;
    nw->client = w;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        nw->viewport = area->viewport();
        area->viewport()->setMouseTracking(true);
    }
    w->setMouseTracking(true);
    if (!(st & WS_VISIBLE)) w->hide();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Scroll-bar controls (op 0 probe, 1 range, 2 info, 3 position)

LResult scrollControlMessage(NativeWindow* nw, int op, ScrollInfo* info, int pos, bool disable) {
    if (nw->kind != WindowKind::ScrollBar) return op == 0 ? -1 : 0;
    auto* sb = qobject_cast<QScrollBar*>(nw->client.data());
    if (!sb) return 0;
    ScrollInfo& si = nw->scroll[0];
    auto apply = [&]() {
        QSignalBlocker b(sb);
        int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
        sb->setRange(si.min, maxPos);
        sb->setPageStep(static_cast<int>(std::max(1u, si.page)));
        sb->setValue(si.pos);
        sb->setSliderPosition(si.pos);
    };
    switch (op) {
    case 0: return 1;
    case 1: {
        si.min = info->min;
        si.max = info->max;
        si.page = info->page;
        int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
        si.pos = std::clamp(si.pos, si.min, maxPos);
        apply();
        bool needed = static_cast<int64_t>(si.max) - si.min + 1 > static_cast<int64_t>(si.page);
        if (disable) sb->setEnabled(needed);
        return 1;
    }
    case 2: *info = si; return 1;
    case 3: {
        int old = si.pos;
        int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
        si.pos = std::clamp(pos, si.min, maxPos);
        apply();
        return old;
    }
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// Procedure

namespace {

bool isInputMessage(unsigned m) {
    return (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || (m >= WM_KEYDOWN && m <= WM_SYSCHAR) || m == WM_PAINT ||
           m == WM_SETCURSOR || m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_CONTEXTMENU ||
           m == WM_MOUSELEAVE || m == WM_ERASEBKGND;
}

LResult buttonProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
    auto* ab = qobject_cast<QAbstractButton*>(nw->client.data());
    switch (m) {
    case BM_GETCHECK: {
        auto* cb = qobject_cast<QCheckBox*>(ab);
        if (cb) return cb->checkState() == Qt::Checked ? BST_CHECKED : cb->checkState() == Qt::PartiallyChecked ? 2 : 0;
        return (ab && ab->isChecked()) ? BST_CHECKED : BST_UNCHECKED;
    }
    case BM_SETCHECK: {
        if (!ab) return 0;
        QSignalBlocker b(ab);
        if (auto* cb = qobject_cast<QCheckBox*>(ab))
            cb->setCheckState(w == BST_CHECKED ? Qt::Checked : w == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        else if (ab->isCheckable() || qobject_cast<QRadioButton*>(ab)) ab->setChecked(w == BST_CHECKED);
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
        if (ab) ab->setText(fromUtf8(textArg(l)));
        else if (auto* g = qobject_cast<QGroupBox*>(nw->client.data())) g->setTitle(fromUtf8(textArg(l)));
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
    default: return 0;
    }
}

LResult staticProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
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
        if (auto* lb = qobject_cast<QLabel*>(wd)) return copyUtf8Out(lb->text(), reinterpret_cast<char*>(l), static_cast<int>(w));
        return wd ? copyUtf8Out(wd->windowTitle(), reinterpret_cast<char*>(l), static_cast<int>(w)) : 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        markDefaultReached(nw, m);
        if (nw->style & SS_NOTIFY) notifyParent(nw, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        markDefaultReached(nw, m);
        if (nw->style & SS_NOTIFY) notifyParent(nw, STN_DBLCLK);
        return 0;
    default: return 0;
    }
}

LResult editProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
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
            if (a < 0) le->deselect();
            else if (b < 0 || b > le->text().size()) le->setSelection(a, static_cast<int>(le->text().size()) - a);
            else le->setSelection(std::min(a, b), std::abs(b - a));
        } else if (pe) {
            int a = static_cast<int>(static_cast<intptr_t>(w));
            if (a >= 0) pe->selectAll();
        }
        return 0;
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
    default: return 0;
    }
}

LResult comboProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
    auto* cb = qobject_cast<QComboBox*>(nw->client.data());
    if (!cb) return CB_ERR;
    auto addAt = [&](int pos, const QString& s) {
        ++nw->silent;
        int cur = cb->currentIndex();
        cb->insertItem(pos, s);
        if (cur < 0 && !cb->isEditable()) cb->setCurrentIndex(-1);
        --nw->silent;
        return pos;
    };
    switch (m) {
    case CB_ADDSTRING: {
        QString s = fromUtf8(textArg(l));
        int pos = cb->count();
        if (nw->style & CBS_SORT) pos = sortedPosition(cb->count(), [cb](int i) { return cb->itemText(i); }, s);
        return addAt(pos, s);
    }
    case CB_INSERTSTRING: {
        int pos = static_cast<int>(static_cast<intptr_t>(w));
        if (pos < 0 || pos > cb->count()) pos = cb->count();
        return addAt(pos, fromUtf8(textArg(l)));
    }
    case CB_DELETESTRING: {
        int i = static_cast<int>(w);
        if (i < 0 || i >= cb->count()) return CB_ERR;
        ++nw->silent;
        cb->removeItem(i);
        --nw->silent;
        return cb->count();
    }
    case CB_RESETCONTENT:
        ++nw->silent;
        cb->clear();
        --nw->silent;
        return 0;
    case CB_GETCOUNT: return cb->count();
    case CB_GETCURSEL: return cb->currentIndex();
    case CB_SETCURSEL: {
        int i = static_cast<int>(static_cast<intptr_t>(w));
        ++nw->silent;
        cb->setCurrentIndex(i >= 0 && i < cb->count() ? i : -1);
        --nw->silent;
        return (i >= 0 && i < cb->count()) ? i : CB_ERR;
    }
    case CB_GETLBTEXT: {
        int i = static_cast<int>(w);
        if (i < 0 || i >= cb->count()) return CB_ERR;
        return copyUtf8Out(cb->itemText(i), reinterpret_cast<char*>(l), 1 << 20);
    }
    case CB_GETLBTEXTLEN: {
        int i = static_cast<int>(w);
        if (i < 0 || i >= cb->count()) return CB_ERR;
        return static_cast<LResult>(cb->itemText(i).toUtf8().size());
    }
    case CB_GETITEMDATA: {
        int i = static_cast<int>(w);
        if (i < 0 || i >= cb->count()) return CB_ERR;
        return static_cast<LResult>(cb->itemData(i).toLongLong());
    }
    case CB_SETITEMDATA: {
        int i = static_cast<int>(w);
        if (i < 0 || i >= cb->count()) return CB_ERR;
        cb->setItemData(i, QVariant::fromValue<qlonglong>(l));
        return 1;
    }
    case CB_FINDSTRINGEXACT: return comboFindExact(cb, static_cast<int>(static_cast<intptr_t>(w)), fromUtf8(textArg(l)));
    case CB_FINDSTRING: {
        QString s = fromUtf8(textArg(l));
        for (int i = 0; i < cb->count(); ++i)
            if (cb->itemText(i).startsWith(s, Qt::CaseInsensitive)) return i;
        return CB_ERR;
    }
    case CB_SELECTSTRING: {
        QString s = fromUtf8(textArg(l));
        for (int i = 0; i < cb->count(); ++i)
            if (cb->itemText(i).startsWith(s, Qt::CaseInsensitive)) {
                ++nw->silent;
                cb->setCurrentIndex(i);
                --nw->silent;
                return i;
            }
        return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
        if (w) cb->showPopup();
        else cb->hidePopup();
        return 1;
    case WM_SETTEXT:
        if (cb->isEditable()) {
            cb->setEditText(fromUtf8(textArg(l)));
            return 1;
        }
        return 0;
    case WM_GETTEXT: return copyUtf8Out(cb->currentText(), reinterpret_cast<char*>(l), static_cast<int>(w));
    case WM_GETTEXTLENGTH: return static_cast<LResult>(cb->currentText().toUtf8().size());
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    default: return 0;
    }
}

LResult listProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
    auto* lw = qobject_cast<QListWidget*>(nw->client.data());
    if (!lw) return LB_ERR;
    auto item = [&](WParam i) -> QListWidgetItem* {
        int k = static_cast<int>(static_cast<intptr_t>(i));
        return (k >= 0 && k < lw->count()) ? lw->item(k) : nullptr;
    };
    auto insertAt = [&](int pos, const QString& s) {
        ++nw->silent;
        lw->insertItem(pos, s);
        --nw->silent;
        return pos;
    };
    switch (m) {
    case LB_ADDSTRING: {
        QString s = fromUtf8(textArg(l));
        int pos = lw->count();
        if (nw->style & LBS_SORT) pos = sortedPosition(lw->count(), [lw](int i) { return lw->item(i)->text(); }, s);
        return insertAt(pos, s);
    }
    case LB_INSERTSTRING: {
        int pos = static_cast<int>(static_cast<intptr_t>(w));
        if (pos < 0 || pos > lw->count()) pos = lw->count();
        return insertAt(pos, fromUtf8(textArg(l)));
    }
    case LB_DELETESTRING: {
        QListWidgetItem* it = item(w);
        if (!it) return LB_ERR;
        ++nw->silent;
        delete lw->takeItem(static_cast<int>(w));
        --nw->silent;
        return lw->count();
    }
    case LB_RESETCONTENT:
        ++nw->silent;
        lw->clear();
        --nw->silent;
        return 0;
    case LB_GETCOUNT: return lw->count();
    case LB_GETCURSEL: {
        if (lw->selectionMode() == QAbstractItemView::SingleSelection) {
            QListWidgetItem* c = lw->currentItem();
            return (c && c->isSelected()) ? lw->row(c) : LB_ERR;
        }
        return lw->currentRow();
    }
    case LB_SETCURSEL: {
        int i = static_cast<int>(static_cast<intptr_t>(w));
        ++nw->silent;
        if (i < 0 || i >= lw->count()) {
            lw->clearSelection();
            lw->setCurrentRow(-1);
        } else {
            lw->setCurrentRow(i);
            lw->scrollToItem(lw->item(i));
        }
        --nw->silent;
        return (i >= 0 && i < lw->count()) ? i : LB_ERR;
    }
    case LB_SETSEL: {
        int i = static_cast<int>(static_cast<intptr_t>(l));
        ++nw->silent;
        if (i < 0) {
            for (int k = 0; k < lw->count(); ++k) lw->item(k)->setSelected(w != 0);
        } else if (i < lw->count()) {
            lw->item(i)->setSelected(w != 0);
        }
        --nw->silent;
        return 0;
    }
    case LB_GETSEL: {
        QListWidgetItem* it = item(w);
        return it ? (it->isSelected() ? 1 : 0) : LB_ERR;
    }
    case LB_GETTEXT: {
        QListWidgetItem* it = item(w);
        if (!it) return LB_ERR;
        return copyUtf8Out(it->text(), reinterpret_cast<char*>(l), 1 << 20);
    }
    case LB_GETTEXTLEN: {
        QListWidgetItem* it = item(w);
        return it ? static_cast<LResult>(it->text().toUtf8().size()) : LB_ERR;
    }
    case LB_GETITEMDATA: {
        QListWidgetItem* it = item(w);
        return it ? static_cast<LResult>(it->data(Qt::UserRole).toLongLong()) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        QListWidgetItem* it = item(w);
        if (!it) return LB_ERR;
        it->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(l));
        return 1;
    }
    case LB_FINDSTRINGEXACT: return listFindExact(lw, static_cast<int>(static_cast<intptr_t>(w)), fromUtf8(textArg(l)));
    case LB_FINDSTRING: {
        QString s = fromUtf8(textArg(l));
        for (int i = 0; i < lw->count(); ++i)
            if (lw->item(i)->text().startsWith(s, Qt::CaseInsensitive)) return i;
        return LB_ERR;
    }
    case LB_GETTOPINDEX: {
        QListWidgetItem* t = lw->itemAt(2, 2);
        return t ? lw->row(t) : 0;
    }
    case LB_SETTOPINDEX: {
        QListWidgetItem* it = item(w);
        if (it) lw->scrollToItem(it, QAbstractItemView::PositionAtTop);
        return it ? 0 : LB_ERR;
    }
    case LB_GETITEMRECT: {
        QListWidgetItem* it = item(w);
        auto* r = reinterpret_cast<WinRect*>(l);
        if (!it || !r) return LB_ERR;
        QRect q = lw->visualItemRect(it);
        QPoint o = lw->viewport()->mapTo(lw, QPoint(0, 0));
        *r = {q.left() + o.x(), q.top() + o.y(), q.left() + o.x() + q.width(), q.top() + o.y() + q.height()};
        return 1;
    }
    case LB_SETITEMHEIGHT:
        if (auto* d = dynamic_cast<OwnerDelegate*>(lw->itemDelegate())) {
            d->itemHeight = std::max(1, static_cast<int>(l & 0xffff));
            lw->doItemsLayout();
        }
        return 0;
    case LB_GETITEMHEIGHT:
        if (auto* d = dynamic_cast<OwnerDelegate*>(lw->itemDelegate())) return d->itemHeight;
        return lw->count() ? lw->visualItemRect(lw->item(0)).height() : lw->fontMetrics().height();
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return 0;
    }
}

LResult upDownProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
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
    case UDM_GETRANGE: return makeLParam(d->hi, d->lo);
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int32_t old = d->pos;
        int32_t v = m == UDM_SETPOS ? static_cast<int16_t>(l & 0xffff) : static_cast<int32_t>(l);
        d->pos = std::clamp(v, std::min(d->lo, d->hi), std::max(d->lo, d->hi));
        setBuddyInt(nw, d);
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: return readBuddy(nw, d);
    case UDM_SETBUDDY: {
        NativeWindow* old = nw->buddy;
        nw->buddy = reinterpret_cast<NativeWindow*>(w);
        return reinterpret_cast<LResult>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LResult>(nw->buddy);
    default: return 0;
    }
}

LResult progressProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
    auto* p = qobject_cast<QProgressBar*>(nw->client.data());
    if (!p) return 0;
    switch (m) {
    case PBM_SETRANGE: {
        LResult old = makeLParam(p->minimum(), p->maximum());
        p->setRange(static_cast<uint16_t>(l & 0xffff), static_cast<uint16_t>((l >> 16) & 0xffff));
        return old;
    }
    case PBM_SETRANGE32: {
        LResult old = makeLParam(p->minimum(), p->maximum());
        p->setRange(static_cast<int>(static_cast<intptr_t>(w)), static_cast<int>(l));
        return old;
    }
    case PBM_SETPOS: {
        int old = p->value();
        p->setValue(std::clamp(static_cast<int>(static_cast<intptr_t>(w)), p->minimum(), p->maximum()));
        return old;
    }
    case PBM_DELTAPOS: {
        int old = p->value();
        p->setValue(std::clamp(old + static_cast<int>(static_cast<intptr_t>(w)), p->minimum(), p->maximum()));
        return old;
    }
    case PBM_GETPOS: return p->value();
    default: return 0;
    }
}

LResult listViewProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
    auto* t = qobject_cast<QTreeWidget*>(nw->client.data());
    if (!t) return -1;
    static std::map<NativeWindow*, uint32_t> exStyles;
    auto itemAt = [&](int i) -> QTreeWidgetItem* { return (i >= 0 && i < t->topLevelItemCount()) ? t->topLevelItem(i) : nullptr; };
    switch (m) {
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        uint32_t mask = w ? static_cast<uint32_t>(w) : 0xFFFFFFFFu;
        uint32_t& ex = exStyles[nw];
        uint32_t old = ex;
        ex = (ex & ~mask) | (static_cast<uint32_t>(l) & mask);
        t->setSelectionBehavior((ex & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        t->setStyleSheet((ex & LVS_EX_GRIDLINES) ? "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }" : "");
        ++nw->silent;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = t->topLevelItem(i);
            if (ex & LVS_EX_CHECKBOXES) {
                if (!(it->flags() & Qt::ItemIsUserCheckable)) {
                    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                    it->setCheckState(0, Qt::Unchecked);
                }
            }
        }
        --nw->silent;
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return exStyles[nw];
    case LVM_INSERTCOLUMN: {
        auto* c = reinterpret_cast<const ListViewColumn*>(l);
        if (!c) return -1;
        int n = t->columnCount();
        int pos = std::clamp(static_cast<int>(w), 0, n);
        QStringList labels;
        for (int i = 0; i < n; ++i) labels << t->headerItem()->text(i);
        labels.insert(pos, fromUtf8(c->text));
        t->setColumnCount(n + 1);
        t->setHeaderLabels(labels);
        t->setColumnWidth(pos, c->width);
        return pos;
    }
    case LVM_INSERTITEM: {
        auto* it = reinterpret_cast<const ListViewItem*>(l);
        if (!it) return -1;
        int pos = std::clamp(it->item, 0, t->topLevelItemCount());
        auto* q = new QTreeWidgetItem;
        if (it->mask & LVIF_TEXT) q->setText(0, fromUtf8(it->text));
        if (it->mask & LVIF_PARAM) q->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(it->lParam));
        ++nw->silent;
        if (exStyles[nw] & LVS_EX_CHECKBOXES) {
            q->setFlags(q->flags() | Qt::ItemIsUserCheckable);
            q->setCheckState(0, Qt::Unchecked);
        }
        t->insertTopLevelItem(pos, q);
        --nw->silent;
        return pos;
    }
    case LVM_SETITEMTEXT: {
        auto* it = reinterpret_cast<const ListViewItem*>(l);
        QTreeWidgetItem* q = itemAt(static_cast<int>(w));
        if (!it || !q || it->subItem < 0) return 0;
        ++nw->silent;
        q->setText(it->subItem, fromUtf8(it->text));
        --nw->silent;
        return 1;
    }
    case LVM_SETITEM: {
        auto* it = reinterpret_cast<const ListViewItem*>(l);
        if (!it) return 0;
        QTreeWidgetItem* q = itemAt(it->item);
        if (!q) return 0;
        ++nw->silent;
        if (it->mask & LVIF_TEXT) q->setText(it->subItem, fromUtf8(it->text));
        if (it->mask & LVIF_PARAM) q->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(it->lParam));
        --nw->silent;
        return 1;
    }
    case LVM_GETITEM: {
        auto* it = reinterpret_cast<ListViewItem*>(l);
        if (!it) return 0;
        QTreeWidgetItem* q = itemAt(it->item);
        if (!q) return 0;
        if (it->mask & LVIF_PARAM) it->lParam = static_cast<intptr_t>(q->data(0, Qt::UserRole).toLongLong());
        if ((it->mask & LVIF_TEXT) && it->textOut) copyUtf8Out(q->text(it->subItem), it->textOut, it->textCapacity);
        if (it->mask & LVIF_STATE) {
            it->state = (q->isSelected() ? LVIS_SELECTED : 0u);
            if (q->flags() & Qt::ItemIsUserCheckable) it->state |= (q->checkState(0) == Qt::Checked ? 2u : 1u) << 12;
        }
        return 1;
    }
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const ListViewItem*>(l);
        if (!it) return 0;
        int idx = static_cast<int>(static_cast<intptr_t>(w));
        ++nw->silent;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            if (idx >= 0 && i != idx) continue;
            QTreeWidgetItem* q = t->topLevelItem(i);
            if (it->stateMask & LVIS_SELECTED) q->setSelected((it->state & LVIS_SELECTED) != 0);
            if ((it->stateMask & LVIS_FOCUSED) && (it->state & LVIS_FOCUSED)) t->setCurrentItem(q);
            if (it->stateMask & LVIS_STATEIMAGEMASK) {
                q->setFlags(q->flags() | Qt::ItemIsUserCheckable);
                q->setCheckState(0, ((it->state >> 12) & 0xF) == 2 ? Qt::Checked : Qt::Unchecked);
            }
        }
        --nw->silent;
        return 1;
    }
    case LVM_GETITEMSTATE: {
        QTreeWidgetItem* q = itemAt(static_cast<int>(w));
        if (!q) return 0;
        uint32_t s = q->isSelected() ? LVIS_SELECTED : 0u;
        if (t->currentItem() == q) s |= LVIS_FOCUSED;
        if (q->flags() & Qt::ItemIsUserCheckable) s |= (q->checkState(0) == Qt::Checked ? 2u : 1u) << 12;
        return static_cast<LResult>(s & static_cast<uint32_t>(l));
    }
    case LVM_GETNEXTITEM: {
        int start = static_cast<int>(static_cast<intptr_t>(w));
        for (int i = start + 1; i < t->topLevelItemCount(); ++i)
            if (!(l & LVNI_SELECTED) || t->topLevelItem(i)->isSelected()) return i;
        return -1;
    }
    case LVM_GETITEMCOUNT: return t->topLevelItemCount();
    case LVM_DELETEITEM: {
        QTreeWidgetItem* q = itemAt(static_cast<int>(w));
        if (!q) return 0;
        ++nw->silent;
        delete q;
        --nw->silent;
        return 1;
    }
    case LVM_DELETEALLITEMS:
        ++nw->silent;
        t->clear();
        --nw->silent;
        return 1;
    case LVM_ENSUREVISIBLE: {
        QTreeWidgetItem* q = itemAt(static_cast<int>(w));
        if (q) t->scrollToItem(q);
        return q ? 1 : 0;
    }
    case WM_NCDESTROY: exStyles.erase(nw); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return 0;
    }
}

QTabBar* tabBarOf(NativeWindow* nw) { return nw->client ? nw->client->findChild<QTabBar*>("tabs") : nullptr; }

LResult tabProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
    QTabBar* bar = tabBarOf(nw);
    if (!bar) return -1;
    bar->setGeometry(0, 0, nw->client->width(), bar->sizeHint().height());
    switch (m) {
    case TCM_INSERTITEM: {
        auto* it = reinterpret_cast<const TabItem*>(l);
        ++nw->silent;
        int i = bar->insertTab(static_cast<int>(w), it ? fromUtf8(it->text) : QString());
        if (it) bar->setTabData(i, QVariant::fromValue<qlonglong>(it->lParam));
        --nw->silent;
        bar->setGeometry(0, 0, nw->client->width(), bar->sizeHint().height());
        return i;
    }
    case TCM_GETITEMCOUNT: return bar->count();
    case TCM_GETCURSEL: return bar->currentIndex();
    case TCM_SETCURSEL: {
        int old = bar->currentIndex();
        ++nw->silent;
        bar->setCurrentIndex(static_cast<int>(w));
        --nw->silent;
        return old;
    }
    case TCM_DELETEALLITEMS:
        ++nw->silent;
        while (bar->count()) bar->removeTab(0);
        --nw->silent;
        return 1;
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<WinRect*>(l);
        if (!r) return 0;
        int h = bar->sizeHint().height();
        if (w) {
            r->top -= h + 2;
            r->left -= 2;
            r->right += 2;
            r->bottom += 2;
        } else {
            r->top += h + 2;
            r->left += 2;
            r->right -= 2;
            r->bottom -= 2;
        }
        return 0;
    }
    default: return 0;
    }
}

void layoutToolbar(NativeWindow* nw, ToolbarData* d) {
    int x = 0;
    int h = d->imageH + 7;
    for (auto& b : d->buttons) {
        if (b.info.style & TBSTYLE_SEP) {
            x += 8;
            continue;
        }
        int w = d->imageW + 8;
        b.button->setGeometry(x, 0, w, h);
        x += w;
    }
    d->x = x;
    (void)nw;
}

LResult toolbarProc(NativeWindow* nw, unsigned m, WParam w, LParam l) {
    auto* d = static_cast<ToolbarData*>(nw->control);
    auto find = [&](int cmd) -> ToolbarData::Btn* {
        for (auto& b : d->buttons)
            if (!(b.info.style & TBSTYLE_SEP) && b.info.command == cmd) return &b;
        return nullptr;
    };
    switch (m) {
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_SETBITMAPSIZE:
        d->imageW = std::max(1, static_cast<int>(l & 0xffff));
        d->imageH = std::max(1, static_cast<int>((l >> 16) & 0xffff));
        layoutToolbar(nw, d);
        return 1;
    case TB_ADDBUTTONS: {
        auto* arr = reinterpret_cast<const ToolbarButton*>(l);
        for (WParam i = 0; arr && i < w; ++i) {
            ToolbarData::Btn b;
            b.info = arr[i];
            if (!(b.info.style & TBSTYLE_SEP)) {
                auto* tb = new QToolButton(nw->client);
                tb->setAutoRaise(true);
                tb->setFocusPolicy(Qt::NoFocus);
                tb->setCheckable((b.info.style & TBSTYLE_CHECK) != 0);
                tb->setChecked((b.info.state & TBSTATE_CHECKED) != 0);
                tb->setEnabled((b.info.state & TBSTATE_ENABLED) != 0);
                int img = b.info.bitmap;
                if (img >= 0 && img < static_cast<int>(d->images.size())) tb->setIcon(QIcon(QPixmap::fromImage(d->images[static_cast<size_t>(img)])));
                tb->setIconSize(QSize(d->imageW, d->imageH));
                if (b.info.tooltip) {
                    tb->setToolTip(fromUtf8(b.info.tooltip));
                    tb->setAttribute(Qt::WA_AlwaysShowToolTips, true);
                }
                int cmd = b.info.command;
                bool group = (b.info.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
                QObject::connect(tb, &QToolButton::clicked, tb, [nw, cmd, group, tb]() {
                    if (!::isWindow(nw)) return;
                    auto* dd = static_cast<ToolbarData*>(nw->control);
                    if (group) {
                        for (auto& o : dd->buttons)
                            if (o.button && o.button != tb && (o.info.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) o.button->setChecked(false);
                        tb->setChecked(true);
                    }
                    if (nw->parent) deliver(nw->parent, WM_COMMAND, makeWParam(cmd, BN_CLICKED), reinterpret_cast<LParam>(nw));
                });
                tb->show();
                b.button = tb;
            }
            d->buttons.push_back(b);
        }
        layoutToolbar(nw, d);
        return 1;
    }
    case TB_CHECKBUTTON: {
        auto* b = find(static_cast<int>(w));
        if (!b) return 0;
        if (l && (b->info.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
            for (auto& o : d->buttons)
                if (o.button && &o != b && (o.info.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) o.button->setChecked(false);
        b->button->setChecked(l != 0);
        return 1;
    }
    case TB_ISBUTTONCHECKED: {
        auto* b = find(static_cast<int>(w));
        return b ? (b->button->isChecked() ? 1 : 0) : -1;
    }
    case TB_ENABLEBUTTON: {
        auto* b = find(static_cast<int>(w));
        if (!b) return 0;
        b->button->setEnabled(l != 0);
        return 1;
    }
    case TB_BUTTONCOUNT: return static_cast<LResult>(d->buttons.size());
    case TB_GETITEMRECT: {
        auto* r = reinterpret_cast<WinRect*>(l);
        size_t i = static_cast<size_t>(w);
        if (!r || i >= d->buttons.size()) return 0;
        int x = 0;
        for (size_t k = 0; k < i; ++k) x += (d->buttons[k].info.style & TBSTYLE_SEP) ? 8 : d->imageW + 8;
        int wd = (d->buttons[i].info.style & TBSTYLE_SEP) ? 8 : d->imageW + 8;
        *r = {x, 0, x + wd, d->imageH + 7};
        return 1;
    }
    case TB_GETRECT: {
        auto* b = find(static_cast<int>(w));
        auto* r = reinterpret_cast<WinRect*>(l);
        if (!b || !r) return 0;
        QRect g = b->button->geometry();
        *r = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        return 1;
    }
    case TB_GETMAXSIZE: {
        auto* p = reinterpret_cast<Point*>(l);
        if (!p) return 0;
        *p = {d->x, d->imageH + 7};
        return 1;
    }
    case TB_AUTOSIZE: return 0;
    default: return 0;
    }
}

}  // namespace

LResult standardControlProc(WindowHandle window, unsigned m, WParam w, LParam l) {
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
    switch (nw->kind) {
    case WindowKind::Button: r = buttonProc(nw, m, w, l); break;
    case WindowKind::Static: r = staticProc(nw, m, w, l); break;
    case WindowKind::Edit: r = editProc(nw, m, w, l); break;
    case WindowKind::ComboBox: r = comboProc(nw, m, w, l); break;
    case WindowKind::ListBox: r = listProc(nw, m, w, l); break;
    case WindowKind::UpDown: r = upDownProc(nw, m, w, l); break;
    case WindowKind::Progress: r = progressProc(nw, m, w, l); break;
    case WindowKind::ListView: r = listViewProc(nw, m, w, l); break;
    case WindowKind::Tab: r = tabProc(nw, m, w, l); break;
    case WindowKind::Toolbar: r = toolbarProc(nw, m, w, l); break;
    default: break;
    }
    if (isInputMessage(m)) markDefaultReached(nw, m);
    if (m == WM_MOUSEACTIVATE) return MA_ACTIVATE;
    if (m == WM_SETTEXT && r == 0 && nw->kind != WindowKind::ComboBox) return defWindowProc(nw, m, w, l);
    if (m == WM_GETTEXT && (nw->kind == WindowKind::ScrollBar || nw->kind == WindowKind::Progress)) return 0;
    return r;
}

int toolbarAddBitmap(WindowHandle toolbar, const uint32_t* pixels, int width, int height, int64_t transparent) {
    if (!::isWindow(toolbar) || toolbar->kind != WindowKind::Toolbar || !pixels || width <= 0 || height <= 0) return -1;
    auto* d = static_cast<ToolbarData*>(toolbar->control);
    int first = static_cast<int>(d->images.size());
    int n = width / d->imageW;
    QColor face = QApplication::palette().color(QPalette::Button);
    for (int k = 0; k < n; ++k) {
        QImage img(d->imageW, std::min(height, d->imageH), QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < d->imageW; ++x) {
                uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(k * d->imageW + x)] & 0xffffff;
                if (transparent >= 0 && p == static_cast<uint32_t>(transparent)) img.setPixel(x, y, face.rgba() & 0x00ffffff);
                else img.setPixel(x, y, 0xff000000u | p);
            }
        d->images.push_back(img);
    }
    return first;
}

bool tooltipAddTool(WindowHandle tooltip, WindowHandle window, const char* text) {
    if (!::isWindow(tooltip) || !::isWindow(window) || !window->client) return false;
    window->client->setToolTip(fromUtf8(text));
    window->client->setAttribute(Qt::WA_AlwaysShowToolTips, true);  // palettes are often inactive
    return true;
}

bool tooltipSetMaxWidth(WindowHandle tooltip, int width) {
    if (!::isWindow(tooltip) || tooltip->kind != WindowKind::Tooltip) return false;
    static_cast<TooltipData*>(tooltip->control)->maxWidth = width;
    return true;
}

bool simulateClick(WindowHandle control) {
    if (!::isWindow(control) || !control->client) return false;
    QWidget* w = control->client;
    if (auto* ab = qobject_cast<QAbstractButton*>(w)) {
        if (!ab->isEnabled()) return false;
        ab->click();
        return true;
    }
    QPoint c(w->width() / 2, w->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    return true;
}

bool simulateSpinStep(WindowHandle spin, int direction) {
    if (!::isWindow(spin) || spin->kind != WindowKind::UpDown || !spin->control) return false;
    auto* d = static_cast<UpDownData*>(spin->control);
    QWidget* box = spin->client;
    if (!box || !d->up || !d->down) return false;
    if (box->layout()) box->layout()->activate();
    // Press where the user would: the middle of the upper/lower (right/left) half of the control.
    bool horz = (spin->style & UDS_HORZ) != 0;
    int w = box->width(), h = box->height();
    QPoint at = horz ? QPoint(direction > 0 ? w * 3 / 4 : w / 4, h / 2)
                     : QPoint(w / 2, direction > 0 ? h / 4 : h * 3 / 4);
    auto* b = qobject_cast<QToolButton*>(box->childAt(at));
    if (!b || !b->isEnabled()) return false;
    QPoint c = b->mapFrom(box, at);
    QMouseEvent press(QEvent::MouseButtonPress, c, b->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, c, b->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
    return true;
}
