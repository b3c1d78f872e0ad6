// Menus on QMenuBar/QMenu, rebuilt from our own item lists each time they open.

#include "platform/menu.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <functional>
#include <map>

#include "platform/dialog.h"
#include "platform/native_p.h"
#include "platform/ui_text.h"

// An item is a command with an id, a separator, or an entry that opens sub. Pop-up entries keep id
// 0, because insertMenu stores the submenu pointer instead.
struct MenuItem {
    QString text;
    int id = 0;
    uint32_t flags = 0;
    // Deleted along with the containing menu by destroyMenu; removeMenu detaches it without
    // deleting it.
    NativeMenu* sub = nullptr;
    // Handed unchanged to the owner window when it measures and draws the item.
    uintptr_t data = 0;
};

// The items list is the truth; the Qt objects are derived from it and may be refilled at any time.
// A pop-up gets its qmenu the first time rebuild runs on it, while a bar shows its items in the
// QMenuBar of barWindow.
struct NativeMenu {
    bool bar = false;
    std::vector<MenuItem> items;
    QMenu* qmenu = nullptr;         // pop-ups
    NativeWindow* owner = nullptr;  // the window receiving commands
    NativeWindow* barWindow = nullptr;
    // Set by getSystemMenu alone. Removing an item from such a menu also updates the window's
    // title-bar buttons.
    NativeWindow* systemOf = nullptr;
    NativeMenu* barParent = nullptr;  // the menu bar of a first-level pop-up
};

namespace {

// Template number to item array and length. The array itself is not copied, so it must stay alive
// as long as templates are loaded from it.
std::map<int, std::pair<const MenuTemplateItem*, int>>& menuTemplates()
{
    static auto* m = new std::map<int, std::pair<const MenuTemplateItem*, int>>;
    return *m;
}

// Answer for the next trackPopupMenu: -1 means none is waiting, 0 closes the menu without a
// choice, and a positive value is the command to choose.
int g_autoChoice = -1;
int g_tracking = 0;           // >0 while trackPopupMenu runs: it reports the choice itself
QAction* g_forced = nullptr;  // the action chosen through chooseMenuCommand

QString itemText(const QString& t)
{
    // QMenu puts the text after a tab in its shortcut column, so "Save\bCtrl+S" shows Ctrl+S
    // aligned at the right.
    QString s = t;
    s.replace('\b', '\t');
    return s;
}

// Declared early because fillQMenu and rebuild call each other for submenus.
void rebuild(NativeMenu* m);

// A single owner-drawn item. The owner window decides its size once, at construction, and paints
// it on request; the widget supplies the surface, the hover state and the click.
class OwnerItemWidget : public QWidget {
public:
    OwnerItemWidget(NativeMenu* menu, const MenuItem& item, QWidgetAction* action)
        : menu_(menu), id_(item.id), data_(item.data), action_(action)
    {
        setMouseTracking(true);
        MeasureItemStruct mis;
        mis.ctlType = ODT_MENU;
        mis.itemId = static_cast<uint32_t>(item.id);
        mis.itemData = item.data;
        // Starting size that stays in force when there is no owner or its handler leaves the
        // fields alone.
        mis.itemWidth = 30;
        mis.itemHeight = 17;
        if (menu->owner && ::isWindow(menu->owner))
            deliver(menu->owner, WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&mis));
        setFixedSize(static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!menu_->owner || !::isWindow(menu_->owner)) return;
        QPainter p(this);
        Surface s;
        s.painter = &p;
        DrawItemStruct dis;
        dis.ctlType = ODT_MENU;
        dis.itemId = static_cast<uint32_t>(id_);
        dis.itemAction = ODA_DRAWENTIRE;
        // The selected look depends on the mouse position, which is why entering and leaving both
        // ask for a repaint.
        if (underMouse()) dis.itemState |= ODS_SELECTED;
        dis.surface = &s;
        dis.rcItem = {0, 0, width(), height()};
        dis.itemData = data_;
        deliver(menu_->owner, WM_DRAWITEM, 0, reinterpret_cast<LParam>(&dis));
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    // The command id is already in the action's data, put there by fillQMenu, so triggering is
    // enough.
    void mouseReleaseEvent(QMouseEvent*) override { action_->trigger(); }

private:
    NativeMenu* menu_;
    int id_;
    uintptr_t data_;
    QWidgetAction* action_;
};

// Owner-drawn items laid out in columns (an item with MF_MENUBARBREAK or MF_MENUBREAK starts a new
// column), as one widget; choosing a cell triggers the action with the cell's command.
class OwnerGridWidget : public QWidget {
public:
    // Lays the items out column by column. For items A, B, C with a break flag, and D, the cells
    // are A (0,0), B (0,1), C (1,0) and D (1,1), giving two columns and two rows.
    OwnerGridWidget(NativeMenu* menu, QWidgetAction* action) : menu_(menu), action_(action)
    {
        setMouseTracking(true);
        int col = 0, row = 0;
        for (const MenuItem& it : menu->items) {
            if (it.flags & MF_SEPARATOR) continue;
            // A break on the very first item is ignored; otherwise column 0 would stay empty.
            if ((it.flags & (MF_MENUBARBREAK | MF_MENUBREAK)) && !cells_.empty()) {
                ++col;
                row = 0;
            }
            cells_.push_back({col, row++, it.id, it.data});
            // The tallest column sets the height, so shorter columns leave blank space at the
            // bottom.
            rows_ = std::max(rows_, row);
        }
        cols_ = col + 1;
        // Just the first cell is measured and its size is used for the whole grid. The lower bound
        // of 1 keeps the cells from collapsing when the owner answers 0.
        if (!cells_.empty() && menu->owner && ::isWindow(menu->owner)) {
            MeasureItemStruct mis;
            mis.ctlType = ODT_MENU;
            mis.itemId = static_cast<uint32_t>(cells_[0].id);
            mis.itemData = cells_[0].data;
            mis.itemWidth = static_cast<uint32_t>(cw_);
            mis.itemHeight = static_cast<uint32_t>(ch_);
            deliver(menu->owner, WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&mis));
            cw_ = std::max(1, static_cast<int>(mis.itemWidth));
            ch_ = std::max(1, static_cast<int>(mis.itemHeight));
        }
        setFixedSize(cols_ * cw_, rows_ * ch_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!menu_->owner || !::isWindow(menu_->owner)) return;
        QPainter p(this);
        for (size_t i = 0; i < cells_.size(); ++i) {
            const Cell& c = cells_[i];
            Surface s;
            s.painter = &p;
            DrawItemStruct dis;
            dis.ctlType = ODT_MENU;
            dis.itemId = static_cast<uint32_t>(c.id);
            dis.itemAction = ODA_DRAWENTIRE;
            if (static_cast<int>(i) == hover_) dis.itemState |= ODS_SELECTED;
            dis.surface = &s;
            // Right and bottom are exclusive edges: with cells of 30 by 17, column 1 and row 1
            // give {30, 17, 60, 34}.
            dis.rcItem = {c.col * cw_, c.row * ch_, c.col * cw_ + cw_, c.row * ch_ + ch_};
            dis.itemData = c.data;
            // The cells share one painter. Saving and restoring keeps a clip, pen or font that the
            // owner sets for one cell from leaking into the next.
            p.save();
            deliver(menu_->owner, WM_DRAWITEM, 0, reinterpret_cast<LParam>(&dis));
            p.restore();
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        int h = cellAt(e->position().toPoint());
        // Repaints when the pointer changes cells, not on every movement within one.
        if (h != hover_) {
            hover_ = h;
            update();
        }
    }
    void leaveEvent(QEvent*) override
    {
        hover_ = -1;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        int h = cellAt(e->position().toPoint());
        if (h < 0) return;
        // The whole grid is one action, so the chosen cell's id has to be in its data before the
        // trigger; the listeners read the id from there.
        action_->setData(cells_[static_cast<size_t>(h)].id);
        action_->trigger();
        // The embedded widget takes the mouse release itself, so the menu has to be closed
        // explicitly. That comes after the trigger, so trackPopupMenu has noted the choice by the
        // time the menu ends.
        if (auto* m = qobject_cast<QMenu*>(parentWidget())) m->close();
    }

private:
    struct Cell {
        int col, row, id;
        uintptr_t data;
    };
    // Gives -1 for a point outside the cells, such as the blank space under a shorter column.
    int cellAt(QPoint p) const
    {
        for (size_t i = 0; i < cells_.size(); ++i)
            if (QRect(cells_[i].col * cw_, cells_[i].row * ch_, cw_, ch_).contains(p))
                return static_cast<int>(i);
        return -1;
    }

public:
    // Chooses a cell from code, by command id. It does not close the menu; chooseMenuCommand does
    // that afterwards.
    bool choose(int id)
    {
        for (const Cell& c : cells_)
            if (c.id == id) {
                action_->setData(id);
                action_->trigger();
                return true;
            }
        return false;
    }

private:
    NativeMenu* menu_;
    QWidgetAction* action_;
    std::vector<Cell> cells_;
    int cols_ = 1, rows_ = 0, cw_ = 30, ch_ = 17, hover_ = -1;
};

// True when at least one item starts a new column and all items except separators are owner-drawn
// without a submenu. A single ordinary item makes the menu an ordinary list, and an empty menu is
// no grid.
bool isOwnerGrid(const NativeMenu* m)
{
    bool breaks = false, allOwner = !m->items.empty();
    for (const MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR) continue;
        if (it.sub || !(it.flags & MF_OWNERDRAW)) allOwner = false;
        if (it.flags & (MF_MENUBARBREAK | MF_MENUBREAK)) breaks = true;
    }
    return breaks && allOwner;
}

// Passed down through the submenus because each pop-up sends its messages to its own owner field.
void setOwner(NativeMenu* m, NativeWindow* owner)
{
    m->owner = owner;
    for (MenuItem& it : m->items)
        if (it.sub) setOwner(it.sub, owner);
}

void fillQMenu(NativeMenu* m, QMenu* q)
{
    // Deletes the actions this menu owns, along with their owner-drawn widgets. A submenu's action
    // belongs to the submenu's own QMenu, so it survives and can be added again below.
    q->clear();
    if (isOwnerGrid(m)) {
        auto* wa = new QWidgetAction(q);
        wa->setDefaultWidget(new OwnerGridWidget(m, wa));
        q->addAction(wa);
        return;
    }
    for (MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR) {
            q->addSeparator();
            continue;
        }
        if (it.sub) {
            // A submenu's QMenu is created once and then reused. Its contents are refreshed by its
            // own aboutToShow handler.
            if (!it.sub->qmenu) rebuild(it.sub);
            it.sub->qmenu->setTitle(itemText(it.text));
            QAction* a = q->addMenu(it.sub->qmenu);
            a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            continue;
        }
        QAction* a;
        if (it.flags & MF_OWNERDRAW) {
            auto* wa = new QWidgetAction(q);
            wa->setDefaultWidget(new OwnerItemWidget(m, it, wa));
            q->addAction(wa);
            a = wa;
        } else {
            a = q->addAction(itemText(it.text));
        }
        // The hover and trigger handlers, trackPopupMenu and chooseIn read the command id back
        // from here. Pop-up entries get no data, which is how their id reads as missing.
        a->setData(it.id);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

// Brings the Qt side in line with the items list. A bar is cleared and filled anew; a pop-up has
// its QMenu created and connected on the first call and refilled on later ones.
void rebuild(NativeMenu* m)
{
    if (m->bar) {
        NativeWindow* w = m->barWindow;
        if (!w || !::isWindow(w) || !w->menuBar) return;
        w->menuBar->clear();
        for (MenuItem& it : m->items) {
            if (it.sub) {
                // Marks the pop-up as first level: its handlers use this to send WM_INITMENU and
                // to find its position on the bar.
                it.sub->barParent = m;
                if (!it.sub->qmenu) rebuild(it.sub);
                it.sub->qmenu->setTitle(itemText(it.text));
                QAction* a = w->menuBar->addMenu(it.sub->qmenu);
                a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            } else if (!(it.flags & MF_SEPARATOR)) {
                QAction* a = w->menuBar->addAction(itemText(it.text));
                a->setData(it.id);
                a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
                // A command directly on the bar (no pop-up) reports itself like a pop-up's item.
                const int id = it.id;
                // Captures the window and the id by value, not the item, because the items vector
                // may change before the click. The window is checked again at that moment.
                QObject::connect(a, &QAction::triggered, a, [w, id]() {
                    if (::isWindow(w)) postMessage(w, WM_COMMAND, makeWParam(id, 0), 0);
                });
            }
        }
        return;
    }
    // The signals are connected inside this branch so that later rebuilds do not connect them
    // twice. The QMenu has no parent and is deleted in destroyMenu.
    if (!m->qmenu) {
        m->qmenu = new QMenu;
        // The owner hears WM_INITMENU and WM_INITMENUPOPUP before the menu is filled, so changes
        // its handlers make to the items appear in the menu that is about to open.
        QObject::connect(m->qmenu, &QMenu::aboutToShow, m->qmenu, [m]() {
            if (m->owner && ::isWindow(m->owner)) {
                // Sent here for pop-ups of a bar; for a menu opened by trackPopupMenu that
                // function sends it.
                if (m->barParent) deliver(m->owner, WM_INITMENU, reinterpret_cast<WParam>(m->barParent), 0);
                // The pop-up's index on the bar, such as 2 for the third entry. Deeper submenus
                // and tracked menus report 0.
                int pos = 0;
                if (m->barParent)
                    for (size_t i = 0; i < m->barParent->items.size(); ++i)
                        if (m->barParent->items[i].sub == m) pos = static_cast<int>(i);
                // Checked a second time because the WM_INITMENU handler may have destroyed the
                // window.
                if (::isWindow(m->owner))
                    deliver(m->owner, WM_INITMENUPOPUP, reinterpret_cast<WParam>(m), makeLParam(pos, 0));
            }
            fillQMenu(m, m->qmenu);
        });
        QObject::connect(m->qmenu, &QMenu::hovered, m->qmenu, [m](QAction* a) {
            if (!m->owner || !::isWindow(m->owner) || !a) return;
            bool ok = false;
            int id = a->data().toInt(&ok);
            uint32_t flags = a->menu() ? MF_POPUP : 0;
            if (!a->isEnabled()) flags |= MF_GRAYED;
            if (a->isChecked()) flags |= MF_CHECKED;
            // An entry that opens a submenu has no id in its data, so it is reported as 0 together
            // with MF_POPUP.
            deliver(m->owner, WM_MENUSELECT, makeWParam(ok ? id : 0, static_cast<int>(flags)),
                    reinterpret_cast<LParam>(m));
        });
        QObject::connect(m->qmenu, &QMenu::aboutToHide, m->qmenu, [m]() {
            // A first-level pop-up of a menu bar closing ends the menu: flags 0xFFFF and no menu.
            if (m->barParent && m->owner && ::isWindow(m->owner))
                postMessage(m->owner, WM_MENUSELECT, makeWParam(0, 0xFFFF), 0);
        });
        QObject::connect(m->qmenu, &QMenu::triggered, m->qmenu, [m](QAction* a) {
            // Only the menu that owns the action reports it (sub-menus bubble the signal).
            if (a->parent() != m->qmenu && a->associatedObjects().indexOf(m->qmenu) < 0) return;
            if (a->menu()) return;
            bool ok = false;
            int id = a->data().toInt(&ok);
            // While trackPopupMenu runs it reports the choice itself; posting here as well would
            // deliver the command twice.
            if (ok && m->owner && ::isWindow(m->owner) && g_tracking == 0)
                postMessage(m->owner, WM_COMMAND, makeWParam(id, 0), 0);
        });
    }
    // Filled at once and not just on showing, because trackPopupMenu measures the menu with
    // sizeHint before it opens.
    fillQMenu(m, m->qmenu);
}

// By position it looks at this menu alone; by command it searches the submenus too, depth first.
// where and index then name the menu that really holds the item, which may be a submenu. The
// pointer returned goes into the items vector and is valid until that vector changes.
MenuItem* findItem(NativeMenu* m, unsigned item, uint32_t flags, NativeMenu** where = nullptr,
                   size_t* index = nullptr)
{
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (where) *where = m;
        if (index) *index = item;
        return &m->items[item];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        // Separators and pop-up entries cannot be found by command. They keep id 0, which would
        // otherwise match a search for 0.
        if (!it.sub && !(it.flags & MF_SEPARATOR) && it.id == static_cast<int>(item)) {
            if (where) *where = m;
            if (index) *index = i;
            return &it;
        }
        if (it.sub)
            if (MenuItem* f = findItem(it.sub, item, flags, where, index)) return f;
    }
    return nullptr;
}

// Brings the bar's actions up to date where its items are still the same ones: clearing the bar
// would close a pop-up being opened from the keyboard (its WM_INITMENU handler changes items).
bool updateBarInPlace(NativeMenu* m)
{
    // Works in two passes: the first just compares, so returning false leaves the bar untouched
    // for a full rebuild; the second changes texts and enabled states.
    NativeWindow* w = m->barWindow;
    if (!w || !::isWindow(w) || !w->menuBar) return false;
    const QList<QAction*> actions = w->menuBar->actions();
    qsizetype i = 0;
    for (const MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR) continue;
        if (i >= actions.size()) return false;
        QAction* a = actions[i++];
        // A pop-up must still be the same QMenu, and a direct command must still have the same id.
        if (it.sub ? a->menu() != it.sub->qmenu : (a->menu() || a->data().toInt() != it.id)) return false;
    }
    // Actions left over mean that items were removed from the end.
    if (i != actions.size()) return false;
    i = 0;
    for (MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR) continue;
        QAction* a = actions[i++];
        if (it.sub) {
            it.sub->qmenu->setTitle(itemText(it.text));
        } else if (a->text() != itemText(it.text)) {
            a->setText(itemText(it.text));
        }
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    }
    return true;
}

// A pop-up that is not showing needs nothing, since it is refilled when it opens. The bar and a
// visible pop-up have to change now.
void refresh(NativeMenu* m)
{
    if (m->bar) {
        if (!updateBarInPlace(m)) rebuild(m);
    } else if (m->qmenu && m->qmenu->isVisible()) {
        fillQMenu(m, m->qmenu);
    }
}

void applySystemMenu(NativeMenu* m)
{
    NativeWindow* w = m->systemOf;
    // Applies to top-level frames; a child window has no title-bar buttons from the desktop.
    if (!w || !::isWindow(w) || !w->frame || !w->frame->isWindow()) return;
    bool hasMin = false, hasMax = false, hasClose = false;
    for (const MenuItem& it : m->items) {
        hasMin |= it.id == static_cast<int>(SC_MINIMIZE);
        hasMax |= it.id == static_cast<int>(SC_MAXIMIZE);
        hasClose |= it.id == static_cast<int>(SC_CLOSE);
    }
    QWidget* f = w->frame;
    bool vis = f->isVisible();
    Qt::WindowFlags fl = f->windowFlags();
    // A button is taken away when its item is gone but not added: the hint must already have been
    // set. Deleting SC_CLOSE clears the close button, and a window made without a maximise button
    // does not gain one.
    fl.setFlag(Qt::WindowMinimizeButtonHint, hasMin && (fl & Qt::WindowMinimizeButtonHint));
    fl.setFlag(Qt::WindowMaximizeButtonHint, hasMax && (fl & Qt::WindowMaximizeButtonHint));
    fl.setFlag(Qt::WindowCloseButtonHint, hasClose && (fl & Qt::WindowCloseButtonHint));
    // setWindowFlags hides the widget, hence the show afterwards if it was visible. Unchanged
    // flags are skipped to avoid that round trip.
    if (fl != f->windowFlags()) {
        f->setWindowFlags(fl);
        if (vis) f->show();
    }
}

}  // namespace

void attachMenuBar(NativeWindow* nw, MenuHandle menu)
{
    if (!nw->frame) return;
    // Taking the bar off a window deletes the QMenuBar but not the menu itself, which stays with
    // whoever holds its handle.
    if (!menu) {
        delete nw->menuBar;
        nw->menuBar = nullptr;
        nw->menu = nullptr;
        return;
    }
    if (!nw->menuBar) nw->menuBar = new QMenuBar(nw->frame);
    nw->menu = menu;
    // These fields and the owner must be set before rebuild, which reads them to find the bar and
    // to send messages.
    menu->bar = true;
    menu->barWindow = nw;
    setOwner(menu, nw);
    rebuild(menu);
    nw->menuBar->show();
}

// Lets Alt plus a letter pressed in an owned window without a bar of its own open the matching
// menu of its owner. False means that nothing matched and the key is still free.
bool openOwnerMenuByMnemonic(NativeWindow* top, int qtKey)
{
    if (!top || top->menuBar || !top->owner || !::isWindow(top->owner)) return false;
    NativeWindow* owner = top->owner;
    QMenuBar* bar = owner->menuBar;
    if (!bar || !owner->frame || !owner->frame->isVisible()) return false;
    // QKeySequence::mnemonic turns "&File" into Alt+F, so the key is made into the same form for
    // the comparison.
    const QKeySequence chord(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(qtKey)));
    for (QAction* a : bar->actions()) {
        if (!a->isEnabled() || !a->isVisible() || QKeySequence::mnemonic(a->text()) != chord) continue;
        // The owner is activated before its menu opens, as the bar belongs to that window.
        owner->frame->activateWindow();
        bar->setActiveAction(a);
        return true;
    }
    return false;
}

namespace {
// A template's texts are shown in the interface language, looked up within the template's scope.
MenuHandle buildMenuTemplate(const MenuTemplateItem* items, int count, bool bar, int scope)
{
    auto* root = bar ? createMenu() : createPopupMenu();
    // The menus being filled, innermost last. A pop-up entry pushes its submenu and an end entry
    // returns to the parent: File, Open, end, Edit puts Open in File and Edit next to File. An end
    // at the outermost level empties the stack and finishes the loop.
    std::vector<NativeMenu*> stack{root};
    for (int i = 0; i < count && !stack.empty(); ++i) {
        const MenuTemplateItem& t = items[i];
        if (t.end) {
            stack.pop_back();
            continue;
        }
        NativeMenu* cur = stack.back();
        if (t.flags & MF_POPUP) {
            NativeMenu* sub = createPopupMenu();
            appendMenu(cur, t.flags, reinterpret_cast<uintptr_t>(sub), localisedText(scope, t.text));
            stack.push_back(sub);
        } else if ((t.flags & MF_SEPARATOR) || (!t.text && t.id == 0)) {
            appendMenu(cur, MF_SEPARATOR, 0, nullptr);
        } else {
            appendMenu(cur, t.flags, static_cast<uintptr_t>(t.id), localisedText(scope, t.text));
        }
    }
    return root;
}
}  // namespace

MenuHandle loadMenuTemplate(const MenuTemplateItem* items, int count, bool bar)
{
    return buildMenuTemplate(items, count, bar, kAnyTextScope);
}

void registerMenuTemplate(int number, const MenuTemplateItem* items, int count)
{
    // Registering a number again replaces its earlier template; menus already built from it are
    // not affected.
    menuTemplates()[number] = {items, count};
}

MenuHandle loadMenu(int number)
{
    auto it = menuTemplates().find(number);
    if (it == menuTemplates().end()) return nullptr;
    // Builds a bar, and uses the template number as the scope in which its texts are looked up.
    return buildMenuTemplate(it->second.first, it->second.second, true, number);
}

bool findMenuTemplate(int number, const MenuTemplateItem** items, int* count)
{
    auto it = menuTemplates().find(number);
    if (it == menuTemplates().end()) return false;
    *items = it->second.first;
    *count = it->second.second;
    return true;
}

std::vector<int> registeredMenuTemplates()
{
    // The numbers come out in ascending order, since the map is sorted by key.
    std::vector<int> numbers;
    for (const auto& [number, entry] : menuTemplates()) numbers.push_back(number);
    return numbers;
}

MenuHandle createMenu()
{
    platformInitialise();
    auto* m = new NativeMenu;
    // Provisional: inserting the menu into another one turns it into a pop-up.
    m->bar = true;
    return m;
}

MenuHandle createPopupMenu()
{
    platformInitialise();
    return new NativeMenu;
}

bool destroyMenu(MenuHandle menu)
{
    if (!menu) return false;
    // Recurses through the submenus; items without one pass null, which returns at once. Parents
    // and windows that refer to this menu are not told, so detach it first, as removeItem does.
    for (MenuItem& it : menu->items) destroyMenu(it.sub);
    delete menu->qmenu;
    delete menu;
    return true;
}

bool setMenu(WindowHandle window, MenuHandle menu)
{
    // Menu bars belong to windows without a parent.
    if (!::isWindow(window) || window->parent) return false;
    attachMenuBar(window, menu);
    // The size has not changed, so Qt would send no resize by itself; this one makes the frame
    // react to the bar that came or went.
    QResizeEvent re(window->frame->size(), window->frame->size());
    QApplication::sendEvent(window->frame, &re);
    return true;
}

MenuHandle getMenu(WindowHandle window)
{
    return ::isWindow(window) ? window->menu : nullptr;
}

bool drawMenuBar(WindowHandle window)
{
    if (!::isWindow(window) || !window->menu) return false;
    refresh(window->menu);
    return true;
}

MenuHandle getSubMenu(MenuHandle menu, int position)
{
    if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
    return menu->items[static_cast<size_t>(position)].sub;
}

int getMenuItemCount(MenuHandle menu)
{
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

int getMenuItemId(MenuHandle menu, int position)
{
    if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return -1;
    const MenuItem& it = menu->items[static_cast<size_t>(position)];
    // Pop-up entries and separators have no command, so they give -1 just as a position out of
    // range does.
    if (it.sub || (it.flags & MF_SEPARATOR)) return -1;
    return it.id;
}

uint32_t getMenuState(MenuHandle menu, unsigned item, uint32_t flags)
{
    MenuItem* it = findItem(menu, item, flags);
    // All bits set stands for "no such item", which cannot be mistaken for an enabled, unchecked
    // command, whose state is 0.
    if (!it) return 0xFFFFFFFFu;
    return it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_OWNERDRAW);
}

bool insertMenu(MenuHandle menu, unsigned item, uint32_t flags, uintptr_t idOrSubmenu, const char* text)
{
    if (!menu) return false;
    size_t pos = menu->items.size();
    // The largest unsigned value means append, which is how appendMenu calls this.
    if (item != static_cast<unsigned>(-1)) {
        if (flags & MF_BYPOSITION) {
            // A position past the end is clamped: 9 in a menu of three items appends at 3.
            pos = std::min<size_t>(item, menu->items.size());
        } else {
            NativeMenu* where = nullptr;
            size_t idx = 0;
            // By command, the new item goes in front of the one found, in the menu that holds it,
            // which may be a submenu. If the command is not found, the item is appended to the
            // menu passed in.
            if (findItem(menu, item, flags, &where, &idx) && where) {
                menu = where;
                pos = idx;
            }
        }
    }
    MenuItem it;
    it.text = fromUtf8(localisedText(text));
    // MF_BYPOSITION says how the place was given and is no property of the item, so it is not
    // stored.
    it.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP) {
        it.sub = reinterpret_cast<NativeMenu*>(idOrSubmenu);
        if (it.sub) {
            // A menu made with createMenu would otherwise be rebuilt as a bar and get no QMenu to
            // open.
            it.sub->bar = false;
            setOwner(it.sub, menu->owner);
        }
    } else {
        it.id = static_cast<int>(idOrSubmenu);
    }
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(pos), it);
    refresh(menu);
    return true;
}

bool appendMenu(MenuHandle menu, uint32_t flags, uintptr_t idOrSubmenu, const char* text)
{
    return insertMenu(menu, static_cast<unsigned>(-1), flags & ~MF_BYPOSITION, idOrSubmenu, text);
}

namespace {
bool removeItem(MenuHandle menu, unsigned item, uint32_t flags, bool destroy)
{
    NativeMenu* where = nullptr;
    size_t idx = 0;
    if (!findItem(menu, item, flags, &where, &idx) || !where) return false;
    // Saved before the erase, which destroys the item holding it. Erasing first also means that no
    // item points to the submenu while it is destroyed.
    NativeMenu* sub = where->items[idx].sub;
    where->items.erase(where->items.begin() + static_cast<std::ptrdiff_t>(idx));
    if (destroy && sub) destroyMenu(sub);
    refresh(where);
    // The title-bar buttons follow the system menu, so they are checked after a removal.
    if (where->systemOf) applySystemMenu(where);
    return true;
}
}  // namespace

bool deleteMenu(MenuHandle menu, unsigned item, uint32_t flags)
{
    return removeItem(menu, item, flags, true);
}
bool removeMenu(MenuHandle menu, unsigned item, uint32_t flags)
{
    // Leaves a submenu alive; the caller may insert it elsewhere or has to destroy it.
    return removeItem(menu, item, flags, false);
}

uint32_t enableMenuItem(MenuHandle menu, unsigned item, uint32_t flags)
{
    MenuItem* it = findItem(menu, item, flags);
    if (!it) return 0xFFFFFFFFu;
    uint32_t old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so flags without either of them enable the item.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    refresh(menu);
    return old;
}

uint32_t checkMenuItem(MenuHandle menu, unsigned item, uint32_t flags)
{
    MenuItem* it = findItem(menu, item, flags);
    if (!it) return 0xFFFFFFFFu;
    uint32_t old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    refresh(menu);
    return old;
}

bool checkMenuRadioItem(MenuHandle menu, unsigned first, unsigned last, unsigned check, uint32_t flags)
{
    bool any = false;
    // Both ends are included and missing ids are skipped. With 10 to 12 and check 11, items 10 and
    // 12 lose their mark and 11 gets it. The result tells whether at least one item was found.
    for (unsigned i = first; i <= last; ++i) {
        MenuItem* it = findItem(menu, i, flags);
        if (!it) continue;
        any = true;
        it->flags = (it->flags & ~MF_CHECKED) | (i == check ? (MF_CHECKED | MF_RADIOCHECK) : 0);
    }
    refresh(menu);
    return any;
}

bool setMenuItemData(MenuHandle menu, unsigned item, uint32_t flags, uintptr_t data)
{
    MenuItem* it = findItem(menu, item, flags);
    if (!it) return false;
    it->data = data;
    return true;
}

// With TPM_RETURNCMD the result is the chosen command and nothing is posted. Otherwise the command
// is posted to the owner and the result is 1. Closing without a choice gives 0 in both modes.
int trackPopupMenu(MenuHandle menu, uint32_t flags, int x, int y, WindowHandle owner)
{
    if (!menu || !platformInitialise()) return 0;
    setOwner(menu, ::isWindow(owner) ? owner : nullptr);
    if (menu->owner) deliver(menu->owner, WM_INITMENU, reinterpret_cast<WParam>(menu), 0);
    auto closed = [menu]() {
        if (menu->owner && ::isWindow(menu->owner))
            deliver(menu->owner, WM_MENUSELECT, makeWParam(0, 0xFFFF), 0);
    };
    // A prepared answer skips the window but sends the same opening and closing messages. It is
    // cleared before use, so it serves one call.
    if (g_autoChoice >= 0) {
        if (menu->owner) deliver(menu->owner, WM_INITMENUPOPUP, reinterpret_cast<WParam>(menu), 0);
        int id = g_autoChoice;
        g_autoChoice = -1;
        closed();
        if (id == 0) return 0;
        if (flags & TPM_RETURNCMD) return id;
        if (menu->owner) postMessage(menu->owner, WM_COMMAND, makeWParam(id, 0), 0);
        return 1;
    }
    rebuild(menu);
    // Keeps the trigger handlers of this menu and its submenus from posting the command that is
    // reported below.
    ++g_tracking;
    // The choice as the menu reports it: also items drawn by the owner (cells of a column grid).
    QAction* chosen = nullptr;
    // The lambda refers to a local variable while the QMenu outlives this call, so the connection
    // must be cut before returning.
    QMetaObject::Connection conn = QObject::connect(menu->qmenu, &QMenu::triggered, menu->qmenu,
                                                    [&chosen](QAction* act) { chosen = act; });
    QSize hint = menu->qmenu->sizeHint();
    int px = x, py = y;
    // x names the edge or centre that the flags choose. With x = 500 and a menu 120 wide, right
    // alignment starts at 380 and centred at 440.
    if (flags & TPM_RIGHTALIGN)
        px -= hint.width();
    else if (flags & TPM_CENTERALIGN)
        px -= hint.width() / 2;
    if (flags & TPM_BOTTOMALIGN) py -= hint.height();
    QAction* a = nullptr;
    {
        const ModalRun run;
        NativeWindow* wrapper = wrapCommonDialog(menu->qmenu, menu->owner);
        announceModal(ModalMenu, wrapper);
        a = menu->qmenu->exec(QPoint(px, py));
        releaseCommonDialog(wrapper);
        QObject::disconnect(conn);
        // exec returns null when the menu was closed from code or by a grid cell. The triggered
        // action then counts, and after it the one set by chooseIn.
        if (!a) a = chosen ? chosen : g_forced;
        // Cleared even when unused, so that it cannot answer for the next menu.
        g_forced = nullptr;
    }
    --g_tracking;
    closed();
    if (!a || a->menu()) return 0;
    bool ok = false;
    int id = a->data().toInt(&ok);
    if (!ok) return 0;
    if (flags & TPM_RETURNCMD) return id;
    if (menu->owner && ::isWindow(menu->owner)) postMessage(menu->owner, WM_COMMAND, makeWParam(id, 0), 0);
    return 1;
}

MenuHandle getSystemMenu(WindowHandle window)
{
    if (!::isWindow(window)) return nullptr;
    // One menu per window, built on the first request and kept, so items removed by the program
    // stay removed on later calls.
    static auto* menus = new std::map<NativeWindow*, NativeMenu*>;
    NativeMenu*& m = (*menus)[window];
    if (!m) {
        m = createPopupMenu();
        m->systemOf = window;
        appendMenu(m, 0, SC_RESTORE, "元のサイズに戻す(&R)");
        appendMenu(m, 0, SC_MOVE, "移動(&M)");
        appendMenu(m, 0, SC_SIZE, "サイズ変更(&S)");
        appendMenu(m, 0, SC_MINIMIZE, "最小化(&N)");
        appendMenu(m, 0, SC_MAXIMIZE, "最大化(&X)");
        appendMenu(m, MF_SEPARATOR, 0, nullptr);
        appendMenu(m, 0, SC_CLOSE, "閉じる(&C)");
    }
    return m;
}

void setMenuAutoChoice(int command)
{
    g_autoChoice = command;
}

namespace {
// Searches depth first and stops at the first enabled item with the command.
bool chooseIn(QMenu* q, int command)
{
    for (QAction* a : q->actions()) {
        if (a->menu()) {
            if (chooseIn(a->menu(), command)) return true;
            continue;
        }
        // A grid is asked for its cells, because its single action holds no more than the id of
        // the last cell chosen.
        if (auto* wa = qobject_cast<QWidgetAction*>(a))
            if (auto* grid = dynamic_cast<OwnerGridWidget*>(wa->defaultWidget()))
                if (grid->choose(command)) {
                    g_forced = wa;
                    return true;
                }
        bool ok = false;
        // ok is needed because an action without data converts to 0 and would pass for command 0.
        if (a->data().toInt(&ok) == command && ok && a->isEnabled() && !a->isSeparator()) {
            g_forced = a;
            if (g_tracking == 0) a->trigger();  // a menu bar's pop-up posts its command itself
            return true;
        }
    }
    return false;
}
}  // namespace

bool chooseMenuCommand(WindowHandle runningMenu, int command)
{
    // trackPopupMenu wraps its QMenu as a window of this kind, so the handle must be the one
    // announced for the running menu.
    if (!::isWindow(runningMenu) || runningMenu->kind != WindowKind::Common) return false;
    auto* q = qobject_cast<QMenu*>(runningMenu->frame.data());
    if (!q) return false;
    // Sub-menus are filled when they open; fill them now so that their items can be found.
    std::function<void(QMenu*)> fill = [&](QMenu* m) {
        for (QAction* a : m->actions())
            if (a->menu()) {
                // Emitting the signal runs the same handler as a real opening, so the owner is
                // told first and can adjust the items. The submenu is filled before the recursion
                // looks for menus inside it.
                emit a->menu()->aboutToShow();
                fill(a->menu());
            }
    };
    fill(q);
    bool found = chooseIn(q, command);
    // Closes the menu even when the command was not found, which ends exec in trackPopupMenu.
    q->close();
    return found;
}

bool clickMenuBarCommand(WindowHandle window, int command)
{
    if (!::isWindow(window) || !window->menuBar) return false;
    for (QAction* a : window->menuBar->actions()) {
        bool ok = false;
        // Covers commands placed directly on the bar; those inside its pop-ups are not searched.
        // The trigger runs the handler from rebuild, which posts the command.
        if (!a->menu() && a->isEnabled() && a->data().toInt(&ok) == command && ok) {
            a->trigger();
            return true;
        }
    }
    return false;
}

bool menuBarPopupShowing(WindowHandle window)
{
    if (!::isWindow(window) || !window->menuBar) return false;
    QAction* a = window->menuBar->activeAction();
    // An entry can be highlighted without its menu being open, so the pop-up itself must be
    // visible.
    return a && a->menu() && a->menu()->isVisible();
}
