// Combo boxes, list boxes (optionally owner-drawn) and report-style list views.

#include "platform/controls_internal.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "platform/native_p.h"
#include "platform/surface.h"
#include "platform/ui_text.h"
#include "platform/ui_text.h"

namespace {

// Owner-drawn list items.
class OwnerDelegate : public QStyledItemDelegate {
public:
    // The delegate borrows the window pointer and tests it at each paint instead of owning it. The
    // QObject parent p is what frees the delegate.
    OwnerDelegate(NativeWindow* n, QObject* p, uint32_t type) : QStyledItemDelegate(p), nw(n), ctlType(type)
    {
    }
    NativeWindow* nw;
    uint32_t ctlType;
    // One row height in pixels for the whole list, handed out by sizeHint and changed by
    // LB_SETITEMHEIGHT. It is not kept per row, even under LBS_OWNERDRAWVARIABLE, because the list
    // is created with uniform item sizes.
    int itemHeight = 16;
    // Has the parent draw the row: state, rectangle and data are packed into a DrawItemStruct and
    // delivered as WM_DRAWITEM. The base class paint is not called, so a row the parent ignores
    // gets no text or highlight from here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!::isWindow(nw) || !nw->parent) return;
        // The surface and dis live on this stack frame and borrow Qt's painter, so the parent must
        // finish with them before WM_DRAWITEM returns and keep no pointer to either.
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
        // Right and bottom are exclusive here, while QRect::right() is left + width - 1. A row at
        // left 0 with width 100 must give 100, not 99, so the edges are computed from the size.
        dis.rcItem = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        // Reads the role that LB_SETITEMDATA writes. A row with no data set yields an invalid
        // variant, which converts to 0.
        dis.itemData = static_cast<uintptr_t>(index.data(Qt::UserRole).toULongLong());
        // The parent's handler may change pen, brush or clipping. Saving and restoring keeps that
        // from leaking into the next row, which is drawn with the same painter.
        painter->save();
        deliver(nw->parent, WM_DRAWITEM, static_cast<WParam>(nw->id), reinterpret_cast<LParam>(&dis));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), itemHeight);
    }
};

// Case-insensitive whole-text search that begins after start and wraps round, so the start row
// itself is tried last. With 4 rows and start 2 the order is 3, 0, 1, 2. A negative start searches
// from the top. An empty list skips the loop, so the remainder is not taken with n at 0.
int listFindExact(QListWidget* lw, int start, const QString& s)
{
    int n = lw->count();
    for (int k = 0; k < n; ++k) {
        int i = (start + 1 + k) % n;
        if (start < 0) i = k;
        if (lw->item(i)->text().compare(s, Qt::CaseInsensitive) == 0) return i;
    }
    return LB_ERR;
}

// The same circular search as listFindExact, over a combo's texts. A start at or past the end is
// folded back by the remainder: with 3 items and start 2, the first one tried is 0.
int comboFindExact(QComboBox* cb, int start, const QString& s)
{
    int n = cb->count();
    for (int k = 0; k < n; ++k) {
        int i = (start + 1 + k) % n;
        if (start < 0) i = k;
        if (cb->itemText(i).compare(s, Qt::CaseInsensitive) == 0) return i;
    }
    return CB_ERR;
}

// Returns the index at which s keeps the texts in case-insensitive order. Equal texts are stepped
// over, so a duplicate lands after those already there: "pear" into "Apple", "Pear" gives 2. The
// result is only meaningful if the existing entries are already sorted; an empty control gives 0.
int sortedPosition(int count, const std::function<QString(int)>& textAt, const QString& s)
{
    int i = 0;
    while (i < count && textAt(i).compare(s, Qt::CaseInsensitive) <= 0) ++i;
    return i;
}

}  // namespace

QWidget* createComboBoxControl(NativeWindow* nw, const QString&, QWidget* parent)
{
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    nw->kind = WindowKind::ComboBox;
    auto* c = new QComboBox(parent);
    // The low two bits hold one value, not two flags, so they are compared as a whole. Testing the
    // CBS_DROPDOWN bit alone would also match the non-editable drop-down list, whose value has
    // both bits set.
    c->setEditable((st & 3) == CBS_DROPDOWN || (st & 3) == CBS_SIMPLE);
    c->setMaxVisibleItems(std::max(5, 20));
    // This signal also fires for changes made in code, which is why comboProc raises nw->silent
    // around its own edits. Using c as the context object ends the connection when the combo is
    // destroyed.
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [nw](int) {
        if (::isWindow(nw)) notifyParent(nw, CBN_SELCHANGE);
    });
    // Edit notifications are wired only where there is an edit field. The editable state must
    // therefore be set before this point.
    if (c->isEditable())
        QObject::connect(c, &QComboBox::editTextChanged, c, [nw](const QString&) {
            if (::isWindow(nw)) notifyParent(nw, CBN_EDITCHANGE);
        });
    w = c;
    w->setFocusPolicy(Qt::StrongFocus);
    return w;
}

QWidget* createListBoxControl(NativeWindow* nw, const QString&, QWidget* parent)
{
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    nw->kind = WindowKind::ListBox;
    auto* l = new QListWidget(parent);
    // LBS_EXTENDEDSEL is tested first and wins when both multi-selection styles are set. The mode
    // chosen here also decides how LB_GETCURSEL answers.
    l->setSelectionMode((st & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                        : (st & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                 : QAbstractItemView::SingleSelection);
    l->setUniformItemSizes(true);
    if (st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
        // The list is the delegate's QObject parent and so frees it; setItemDelegate does not take
        // ownership. LB_SETITEMHEIGHT and LB_GETITEMHEIGHT later recognise an owner-drawn list by
        // this delegate.
        auto* d = new OwnerDelegate(nw, l, ODT_LISTBOX);
        l->setItemDelegate(d);
    }
    // A click moves the current row before it selects it; the parent learns of the change once the
    // selection is there to be read.
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [nw]() {
        // LBS_NOTIFY is read from the live style at each event, so a later change to nw->style
        // takes effect without reconnecting.
        if (::isWindow(nw) && (nw->style & LBS_NOTIFY)) notifyParent(nw, LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [nw](QListWidgetItem*) {
        if (::isWindow(nw) && (nw->style & LBS_NOTIFY)) notifyParent(nw, LBN_DBLCLK);
    });
    w = l;
    w->setFocusPolicy(Qt::StrongFocus);
    return w;
}

// Maps a report view onto a flat tree: each row is a top-level item, each subitem a column, and
// the row's lParam sits in column 0 under Qt::UserRole. The handlers below turn Qt signals into
// NmListView records, which live on the stack and last only for the notification.
QWidget* createListViewControl(NativeWindow* nw, const QString&, QWidget* parent)
{
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    nw->kind = WindowKind::ListView;
    auto* t = new QTreeWidget(parent);
    t->setRootIsDecorated(false);
    // A tree widget starts with one column. Dropping to 0 lets the first LVM_INSERTCOLUMN produce
    // exactly one.
    t->setColumnCount(0);
    t->setSelectionMode((st & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                             : QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->header()->setSectionsClickable(false);
    // Without this the last column would be stretched to fill the view and lose the width given in
    // LVM_INSERTCOLUMN.
    t->header()->setStretchLastSection(false);
    QObject::connect(t, &QTreeWidget::itemChanged, t, [nw, t](QTreeWidgetItem* item, int col) {
        // Tick boxes live in column 0, so changes to other columns are not reported.
        if (!::isWindow(nw) || col != 0) return;
        NmListView nm;
        nm.item = t->indexOfTopLevelItem(item);
        nm.changed = LVIF_STATE;
        // The tick is encoded as a state image index in bits 12 and up: 1 for unticked (0x1000), 2
        // for ticked (0x2000). LVM_SETITEMSTATE and LVM_GETITEMSTATE use the same encoding.
        nm.newState = (item->checkState(0) == Qt::Checked ? 2u : 1u) << 12;
        // Qt does not pass the earlier state, so it is taken to be the opposite of the current
        // one.
        nm.oldState = (item->checkState(0) == Qt::Checked ? 1u : 2u) << 12;
        nm.lParam = static_cast<intptr_t>(item->data(0, Qt::UserRole).toLongLong());
        notifyParentRecord(nw, &nm.hdr, LVN_ITEMCHANGED);
    });
    QObject::connect(t, &QTreeWidget::currentItemChanged, t, [nw, t](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        // cur is null when the view loses its current item, for instance when the last row goes;
        // there is no row to report then.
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
    return w;
}

// Answers combo messages against the live QComboBox. Edits to the list or selection are bracketed
// by raising and lowering nw->silent, since Qt emits the same signals for them as for user
// actions. It is a counter, so brackets may nest, but each path must lower it before returning.
LResult comboProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
    auto* cb = qobject_cast<QComboBox*>(nw->client.data());
    // The cast also yields null when the client widget is already gone, so late messages get an
    // error instead of touching a dead combo.
    if (!cb) return CB_ERR;
    auto addAt = [&](int pos, const QString& s) {
        ++nw->silent;
        int cur = cb->currentIndex();
        cb->insertItem(pos, s);
        // Qt selects the first item put into an empty non-editable combo by itself. If nothing was
        // selected before, that is undone, so filling the list leaves CB_GETCURSEL at -1.
        if (cur < 0 && !cb->isEditable()) cb->setCurrentIndex(-1);
        --nw->silent;
        return pos;
    };
    switch (m) {
        case CB_ADDSTRING: {
            QString s = fromUtf8(textArg(l));
            int pos = cb->count();
            if (nw->style & CBS_SORT)
                pos = sortedPosition(
                    cb->count(), [cb](int i) { return cb->itemText(i); }, s);
            return addAt(pos, s);
        }
        case CB_INSERTSTRING: {
            int pos = static_cast<int>(static_cast<intptr_t>(w));
            // An index of -1 or one past the end appends. CBS_SORT is not consulted here, so
            // inserting by position can break the order that CB_ADDSTRING relies on.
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
        case CB_GETCOUNT:
            return cb->count();
        case CB_GETCURSEL:
            return cb->currentIndex();
        case CB_SETCURSEL: {
            int i = static_cast<int>(static_cast<intptr_t>(w));
            ++nw->silent;
            cb->setCurrentIndex(i >= 0 && i < cb->count() ? i : -1);
            --nw->silent;
            // Any w out of range, -1 included, clears the selection and still returns CB_ERR, so
            // that result is also what a deliberate clear gives.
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
            // The length is in UTF-8 bytes without the terminator, not in characters: "é" counts
            // as 2. A caller sizing a buffer must add one.
            return static_cast<LResult>(cb->itemText(i).toUtf8().size());
        }
        case CB_GETITEMDATA: {
            int i = static_cast<int>(w);
            if (i < 0 || i >= cb->count()) return CB_ERR;
            // Data that was never set reads as 0. A stored -1 cannot be told from CB_ERR.
            return static_cast<LResult>(cb->itemData(i).toLongLong());
        }
        case CB_SETITEMDATA: {
            int i = static_cast<int>(w);
            if (i < 0 || i >= cb->count()) return CB_ERR;
            cb->setItemData(i, QVariant::fromValue<qlonglong>(l));
            return 1;
        }
        case CB_FINDSTRINGEXACT:
            return comboFindExact(cb, static_cast<int>(static_cast<intptr_t>(w)), fromUtf8(textArg(l)));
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
            if (w)
                cb->showPopup();
            else
                cb->hidePopup();
            return 1;
        case WM_SETTEXT:
            // Only a combo with an edit field takes free text. For a plain drop-down list the
            // message changes nothing and returns 0, and the selection must be set by index or
            // string.
            if (cb->isEditable()) {
                cb->setEditText(fromUtf8(textArg(l)));
                return 1;
            }
            return 0;
        case WM_GETTEXT:
            return copyUtf8Out(cb->currentText(), reinterpret_cast<char*>(l), static_cast<int>(w));
        case WM_GETTEXTLENGTH:
            return static_cast<LResult>(cb->currentText().toUtf8().size());
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS;
        default:
            return notAnswered(nw);
    }
}

// List box counterpart of comboProc, with the same use of nw->silent around edits. Row text and
// data live in the QListWidgetItem objects, so inserting or deleting rows carries the data along
// with them.
LResult listProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
    auto* lw = qobject_cast<QListWidget*>(nw->client.data());
    if (!lw) return LB_ERR;
    // Turns a message index into an item, or null when out of range. Narrowing through the signed
    // type makes a w of -1 negative instead of huge, so it is rejected by the same test.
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
            if (nw->style & LBS_SORT)
                pos = sortedPosition(
                    lw->count(), [lw](int i) { return lw->item(i)->text(); }, s);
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
            // takeItem removes the row and passes ownership to the caller, so the item must be
            // deleted here or it would leak.
            delete lw->takeItem(static_cast<int>(w));
            --nw->silent;
            return lw->count();
        }
        case LB_RESETCONTENT:
            ++nw->silent;
            lw->clear();
            --nw->silent;
            return 0;
        case LB_GETCOUNT:
            return lw->count();
        case LB_GETCURSEL: {
            // In single selection the current row may be unselected, for example when it only
            // holds the keyboard focus. Such a row is reported as no selection.
            if (lw->selectionMode() == QAbstractItemView::SingleSelection) {
                QListWidgetItem* c = lw->currentItem();
                return (c && c->isSelected()) ? lw->row(c) : LB_ERR;
            }
            // In the multiple modes the answer is the row with the focus, selected or not;
            // LB_GETSEL tells whether a given row is selected.
            return lw->currentRow();
        }
        case LB_SETCURSEL: {
            int i = static_cast<int>(static_cast<intptr_t>(w));
            ++nw->silent;
            if (i < 0 || i >= lw->count()) {
                // Clearing takes both steps: the selection and the current row are separate in Qt,
                // and the multiple modes answer LB_GETCURSEL from the current row alone.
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
            // The operands are swapped compared with the other messages: l carries the row and w
            // the on/off flag. A negative row applies the flag to the whole list; a row past the
            // end is ignored, and the answer is still 0.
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
        case LB_FINDSTRINGEXACT:
            return listFindExact(lw, static_cast<int>(static_cast<intptr_t>(w)), fromUtf8(textArg(l)));
        case LB_FINDSTRING: {
            QString s = fromUtf8(textArg(l));
            for (int i = 0; i < lw->count(); ++i)
                if (lw->item(i)->text().startsWith(s, Qt::CaseInsensitive)) return i;
            return LB_ERR;
        }
        case LB_SELECTSTRING: {
            // The first item from the one after w (from the top for -1) whose text begins with l.
            const QString prefix = fromUtf8(textArg(l));
            const int count = lw->count();
            // Values below -1 are treated as -1, so the first index tried is not negative. The
            // 64-bit type keeps from + 1 + n from overflowing when w is the largest int.
            const int64_t from = std::max<int64_t>(-1, static_cast<int>(static_cast<intptr_t>(w)));
            for (int n = 0; n < count; ++n) {
                // With 5 rows and w at 3 this visits 4, 0, 1, 2, 3, so row w itself is the last
                // candidate.
                const int i = static_cast<int>((from + 1 + n) % count);
                if (!lw->item(i)->text().startsWith(prefix, Qt::CaseInsensitive)) continue;
                ++nw->silent;
                lw->setCurrentRow(i);
                --nw->silent;
                return i;
            }
            return LB_ERR;
        }
        case LB_GETTOPINDEX: {
            // The top row is found by asking what lies just inside the viewport's corner. An empty
            // list has nothing there and reports 0.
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
            // visualItemRect is relative to the viewport, which sits inside the list's border, so
            // the offset is added to get list coordinates. With a 1 pixel border, a first row of
            // 100 by 16 becomes 1, 1, 101, 17.
            QPoint o = lw->viewport()->mapTo(lw, QPoint(0, 0));
            *r = {q.left() + o.x(), q.top() + o.y(), q.left() + o.x() + q.width(),
                  q.top() + o.y() + q.height()};
            return 1;
        }
        case LB_SETITEMHEIGHT:
            // Only owner-drawn lists take a height; others keep the one Qt derives from the style
            // and font. dynamic_cast is used because OwnerDelegate has no Q_OBJECT macro for
            // qobject_cast to work with.
            if (auto* d = dynamic_cast<OwnerDelegate*>(lw->itemDelegate())) {
                // The height is in the low 16 bits of l and is held to at least 1, so rows cannot
                // collapse to nothing. The row index in w plays no part.
                d->itemHeight = std::max(1, static_cast<int>(l & 0xffff));
                // The view keeps the sizes it has already laid out, so it must be told to ask
                // sizeHint again.
                lw->doItemsLayout();
            }
            return 0;
        case LB_GETITEMHEIGHT:
            if (auto* d = dynamic_cast<OwnerDelegate*>(lw->itemDelegate())) return d->itemHeight;
            // An empty list has no row to measure, so the font height serves as the estimate.
            return lw->count() ? lw->visualItemRect(lw->item(0)).height() : lw->fontMetrics().height();
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return notAnswered(nw);
    }
}

// Answers list view messages against the QTreeWidget. Rows are addressed by top-level index, and
// extended styles, which have no place in the widget, are kept in a side table. Edits are
// bracketed with nw->silent because setText, setData and setCheckState all emit itemChanged.
LResult listViewProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
    auto* t = qobject_cast<QTreeWidget*>(nw->client.data());
    if (!t) return -1;
    // Extended styles by window. Looking up a window without an entry creates one with value 0, so
    // a list starts with no extended style.
    static std::map<NativeWindow*, uint32_t> exStyles;
    auto itemAt = [&](int i) -> QTreeWidgetItem* {
        return (i >= 0 && i < t->topLevelItemCount()) ? t->topLevelItem(i) : nullptr;
    };
    switch (m) {
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            // w says which bits may change, and 0 stands for all of them. With 0x21 stored, a mask
            // of 0x20 and l of 0 leave 0x01.
            uint32_t mask = w ? static_cast<uint32_t>(w) : 0xFFFFFFFFu;
            uint32_t& ex = exStyles[nw];
            uint32_t old = ex;
            ex = (ex & ~mask) | (static_cast<uint32_t>(l) & mask);
            t->setSelectionBehavior((ex & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                                : QAbstractItemView::SelectItems);
            t->setStyleSheet(
                (ex & LVS_EX_GRIDLINES)
                    // An item rule replaces the style's own selection look, so the selected rows
                    // name their colours too (else their text shows white on a pale background).
                    ? "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
                      "QTreeView::item:selected { background: palette(highlight); color: "
                      "palette(highlighted-text); }"
                    : "");
            ++nw->silent;
            for (int i = 0; i < t->topLevelItemCount(); ++i) {
                QTreeWidgetItem* it = t->topLevelItem(i);
                if (ex & LVS_EX_CHECKBOXES) {
                    // Rows that are already checkable are skipped, so setting the style again does
                    // not wipe the user's ticks.
                    if (!(it->flags() & Qt::ItemIsUserCheckable)) {
                        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                        it->setCheckState(0, Qt::Unchecked);
                    }
                }
            }
            --nw->silent;
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return exStyles[nw];
        case LVM_INSERTCOLUMN: {
            auto* c = reinterpret_cast<const ListViewColumn*>(l);
            if (!c) return -1;
            int n = t->columnCount();
            // The position is clamped, so a large index appends. The header is then rebuilt from a
            // full label list: inserting "Type" at 1 into "Name", "Size" gives "Name", "Type",
            // "Size".
            int pos = std::clamp(static_cast<int>(w), 0, n);
            QStringList labels;
            for (int i = 0; i < n; ++i) labels << t->headerItem()->text(i);
            labels.insert(pos, fromUtf8(localisedText(c->text)));
            t->setColumnCount(n + 1);
            t->setHeaderLabels(labels);
            t->setColumnWidth(pos, c->width);
            return pos;
        }
        case LVM_INSERTITEM: {
            auto* it = reinterpret_cast<const ListViewItem*>(l);
            if (!it) return -1;
            int pos = std::clamp(it->item, 0, t->topLevelItemCount());
            // Text and data are set before the row joins the tree, while it has no view to emit
            // itemChanged through.
            auto* q = new QTreeWidgetItem;
            if (it->mask & LVIF_TEXT) q->setText(0, fromUtf8(it->text));
            if (it->mask & LVIF_PARAM)
                q->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(it->lParam));
            ++nw->silent;
            // New rows get their tick box here, since the loop in LVM_SETEXTENDEDLISTVIEWSTYLE
            // reaches only rows present at that time.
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
            if (it->mask & LVIF_PARAM)
                q->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(it->lParam));
            --nw->silent;
            return 1;
        }
        case LVM_GETITEM: {
            auto* it = reinterpret_cast<ListViewItem*>(l);
            if (!it) return 0;
            QTreeWidgetItem* q = itemAt(it->item);
            if (!q) return 0;
            if (it->mask & LVIF_PARAM)
                it->lParam = static_cast<intptr_t>(q->data(0, Qt::UserRole).toLongLong());
            // Text is copied only when asked for and when there is a buffer; textCapacity is
            // passed on as the limit.
            if ((it->mask & LVIF_TEXT) && it->textOut)
                copyUtf8Out(q->text(it->subItem), it->textOut, it->textCapacity);
            if (it->mask & LVIF_STATE) {
                it->state = (q->isSelected() ? LVIS_SELECTED : 0u);
                if (q->flags() & Qt::ItemIsUserCheckable)
                    it->state |= (q->checkState(0) == Qt::Checked ? 2u : 1u) << 12;
            }
            return 1;
        }
        case LVM_SETITEMSTATE: {
            auto* it = reinterpret_cast<const ListViewItem*>(l);
            if (!it) return 0;
            int idx = static_cast<int>(static_cast<intptr_t>(w));
            ++nw->silent;
            for (int i = 0; i < t->topLevelItemCount(); ++i) {
                // A negative index applies the change to every row. stateMask then picks which
                // parts of the state are touched, so unmasked bits leave the row as it was.
                if (idx >= 0 && i != idx) continue;
                QTreeWidgetItem* q = t->topLevelItem(i);
                if (it->stateMask & LVIS_SELECTED) q->setSelected((it->state & LVIS_SELECTED) != 0);
                if ((it->stateMask & LVIS_FOCUSED) && (it->state & LVIS_FOCUSED)) t->setCurrentItem(q);
                if (it->stateMask & LVIS_STATEIMAGEMASK) {
                    q->setFlags(q->flags() | Qt::ItemIsUserCheckable);
                    // Only image index 2 ticks the box: 0x2000 >> 12 is 2, while 0x1000 and 0 both
                    // untick it. A row without a box gains one first.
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
            // l is the caller's mask, so only the requested bits come back.
            return static_cast<LResult>(s & static_cast<uint32_t>(l));
        }
        case LVM_GETNEXTITEM: {
            int start = static_cast<int>(static_cast<intptr_t>(w));
            // The search starts strictly after w and does not wrap, so callers can walk the
            // selection by passing back each result. With rows 1 and 4 selected, -1 gives 1, 1
            // gives 4 and 4 gives -1.
            for (int i = start + 1; i < t->topLevelItemCount(); ++i)
                if (!(l & LVNI_SELECTED) || t->topLevelItem(i)->isSelected()) return i;
            return -1;
        }
        case LVM_GETITEMCOUNT:
            return t->topLevelItemCount();
        case LVM_DELETEITEM: {
            QTreeWidgetItem* q = itemAt(static_cast<int>(w));
            if (!q) return 0;
            ++nw->silent;
            // Deleting a tree item also takes it out of its tree. That can move the current item
            // and emit signals, hence the bracket.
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
        case WM_NCDESTROY:
            // The table is keyed by address, so the entry is dropped here lest a later window at
            // the same address inherit these styles.
            exStyles.erase(nw);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return notAnswered(nw);
    }
}
