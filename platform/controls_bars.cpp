// Scroll-bar controls, progress bars, tab controls, toolbars and tooltips.

#include "platform/controls_internal.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "platform/native_p.h"
#include "platform/ui_text.h"
#include "platform/ui_text.h"

namespace {

// State of one toolbar. Whether a button is checked or enabled lives in its QToolButton;
// info.state is only the starting value and is not updated afterwards.
struct ToolbarData : ControlData {
    int imageW = 16, imageH = 15;
    // Filled by toolbarAddBitmap and indexed by ToolbarButton::bitmap.
    std::vector<QImage> images;
    struct Btn {
        // Stays null for a separator, so loops over the buttons must test it or the style first.
        QToolButton* button = nullptr;
        ToolbarButton info;
    };
    // Kept in display order, separators included, so an index here is the item index of
    // TB_GETITEMRECT.
    std::vector<Btn> buttons;
    // Total width found by the last layoutToolbar run, reported by TB_GETMAXSIZE.
    int x = 0;
};

struct TooltipData : ControlData {
    int maxWidth = 500;
};

// Finds the bar by the object name that createTabControl gives it, so the two strings must stay
// equal. The result is null when there is no client widget.
QTabBar* tabBarOf(NativeWindow* nw)
{
    return nw->client ? nw->client->findChild<QTabBar*>("tabs") : nullptr;
}

// Places the buttons from left to right and records the total width. With 16 by 15 images a button
// is 24 by 22 and a separator 8 wide, so button, separator, button start at 0, 24 and 32 and end
// at 56. It has to run after each change of the image size or the button list. TB_GETITEMRECT
// repeats the same sums, so the constants must be changed together.
void layoutToolbar(NativeWindow* nw, ToolbarData* d)
{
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

}  // namespace

QWidget* createScrollBarControl(NativeWindow* nw, const QString&, QWidget* parent)
{
    uint32_t st = nw->style;
    QWidget* w = nullptr;
    nw->kind = WindowKind::ScrollBar;
    auto* sb = new QScrollBar((st & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    // The range starts empty, with nothing to scroll until a range is set through
    // scrollControlMessage.
    sb->setRange(0, 0);
    unsigned msg = (st & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    connectScrollSignals(sb, nw, 0, msg, true);
    w = sb;
    return w;
}

QWidget* createProgressControl(NativeWindow* nw, const QString&, QWidget* parent)
{
    QWidget* w = nullptr;
    nw->kind = WindowKind::Progress;
    auto* p = new QProgressBar(parent);
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    w = p;
    return w;
}

QWidget* createTabControl(NativeWindow* nw, const QString&, QWidget* parent)
{
    QWidget* w = nullptr;
    nw->kind = WindowKind::Tab;
    // The client is a plain box with the bar as its child, which leaves the area below the tabs
    // free. No layout manages the bar; tabProc sizes it.
    auto* box = new QWidget(parent);
    auto* bar = new QTabBar(box);
    bar->setObjectName("tabs");
    bar->setDrawBase(true);
    bar->setExpanding(false);
    // Runs for changes made by code as well as by the user, which is why tabProc raises nw->silent
    // around its own changes. The handle is checked first because the lambda holds a bare pointer.
    QObject::connect(bar, &QTabBar::currentChanged, bar, [nw](int) {
        if (!::isWindow(nw)) return;
        NotifyHeader h;
        notifyParentRecord(nw, &h, TCN_SELCHANGE);
    });
    w = box;
    return w;
}

QWidget* createToolbarControl(NativeWindow* nw, const QString&, QWidget* parent)
{
    QWidget* w = nullptr;
    nw->kind = WindowKind::Toolbar;
    // Must be set before the first toolbar message or image strip, since toolbarProc and
    // toolbarAddBitmap cast nw->control without a null check.
    nw->control = new ToolbarData;
    w = new QWidget(parent);
    return w;
}

QWidget* createTooltipControl(NativeWindow* nw, const QString&, QWidget* parent)
{
    QWidget* w = nullptr;
    nw->kind = WindowKind::Tooltip;
    nw->control = new TooltipData;
    w = new QWidget(parent);
    // The widget only gives the handle something to own. The tips themselves are shown by Qt for
    // the windows passed to tooltipAddTool, so this one stays hidden even when its parent is
    // shown.
    w->hide();
    return w;
}

// ---------------------------------------------------------------------------------------------------
// Scroll-bar controls (op 0 probe, 1 range, 2 info, 3 position)

LResult scrollControlMessage(NativeWindow* nw, int op, ScrollInfo* info, int pos, bool disable)
{
    if (nw->kind != WindowKind::ScrollBar) return op == 0 ? -1 : 0;
    auto* sb = qobject_cast<QScrollBar*>(nw->client.data());
    if (!sb) return 0;
    // A scroll-bar control has a single axis, so entry 0 serves for both horizontal and vertical
    // bars.
    ScrollInfo& si = nw->scroll[0];
    auto apply = [&]() {
        // Blocks the signals connected in createScrollBarControl, so a change made by code is not
        // taken for scrolling by the user.
        QSignalBlocker b(sb);
        // The last position is the one where the final page is in view: range 0 to 99 with page 10
        // ends at 90. A page of 0 counts as 1, giving 99, and a page larger than the range gives
        // min.
        int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
        sb->setRange(si.min, maxPos);
        sb->setPageStep(static_cast<int>(std::max(1u, si.page)));
        sb->setValue(si.pos);
        sb->setSliderPosition(si.pos);
    };
    switch (op) {
        case 0:
            return 1;
        case 1: {
            si.min = info->min;
            si.max = info->max;
            si.page = info->page;
            int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
            // The position in info is not used; the current one is kept and only pulled into the
            // new limits. Op 3 is the way to move it.
            si.pos = std::clamp(si.pos, si.min, maxPos);
            apply();
            // The bar is needed only if the range holds more than one page: 0 to 99 is 100 units,
            // so page 100 disables it and page 99 does not. The 64-bit sum cannot overflow on
            // extreme ranges.
            bool needed = static_cast<int64_t>(si.max) - si.min + 1 > static_cast<int64_t>(si.page);
            if (disable) sb->setEnabled(needed);
            return 1;
        }
        case 2:
            *info = si;
            return 1;
        case 3: {
            // The caller gets the position from before the move, while the new one is clamped to
            // the limits first.
            int old = si.pos;
            int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
            si.pos = std::clamp(pos, si.min, maxPos);
            apply();
            return old;
        }
        default:
            return 0;
    }
}

LResult progressProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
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
            p->setValue(
                std::clamp(old + static_cast<int>(static_cast<intptr_t>(w)), p->minimum(), p->maximum()));
            return old;
        }
        case PBM_SETSTEP: {
            const int old = nw->progressStep;
            nw->progressStep = static_cast<int>(static_cast<intptr_t>(w));
            return old;
        }
        case PBM_STEPIT: {
            // Past the end the bar starts over from the beginning.
            const int old = p->value();
            int64_t next = int64_t{old} + nw->progressStep;
            if (next > p->maximum()) next = int64_t{p->minimum()} + (next - p->maximum());
            p->setValue(static_cast<int>(std::clamp<int64_t>(next, p->minimum(), p->maximum())));
            return old;
        }
        case PBM_GETPOS:
            return p->value();
        default:
            return notAnswered(nw);
    }
}

LResult tabProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
    QTabBar* bar = tabBarOf(nw);
    if (!bar) return -1;
    bar->setGeometry(0, 0, nw->client->width(), bar->sizeHint().height());
    switch (m) {
        case TCM_INSERTITEM: {
            auto* it = reinterpret_cast<const TabItem*>(l);
            ++nw->silent;
            int i = bar->insertTab(static_cast<int>(w), it ? fromUtf8(localisedText(it->text)) : QString());
            if (it) bar->setTabData(i, QVariant::fromValue<qlonglong>(it->lParam));
            --nw->silent;
            bar->setGeometry(0, 0, nw->client->width(), bar->sizeHint().height());
            return i;
        }
        case TCM_GETITEMCOUNT:
            return bar->count();
        case TCM_GETCURSEL:
            return bar->currentIndex();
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
        default:
            return notAnswered(nw);
    }
}

namespace {

constexpr int kLargestIconScale = 4;

// A bitmap for a button at every whole scale of the screen, each pixel repeated (never smoothed),
// so that icons stay sharp on a high-resolution screen.
QIcon crispIcon(const QImage& image)
{
    QIcon icon;
    for (int scale = 1; scale <= kLargestIconScale; ++scale) {
        QPixmap pm = QPixmap::fromImage(
            image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace

LResult toolbarProc(NativeWindow* nw, unsigned m, WParam w, LParam l)
{
    auto* d = static_cast<ToolbarData*>(nw->control);
    auto find = [&](int cmd) -> ToolbarData::Btn* {
        for (auto& b : d->buttons)
            if (!(b.info.style & TBSTYLE_SEP) && b.info.command == cmd) return &b;
        return nullptr;
    };
    switch (m) {
        case TB_BUTTONSTRUCTSIZE:
            return 0;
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
                    if (img >= 0 && img < static_cast<int>(d->images.size()))
                        tb->setIcon(crispIcon(d->images[static_cast<size_t>(img)]));
                    tb->setIconSize(QSize(d->imageW, d->imageH));
                    if (b.info.tooltip) {
                        tb->setToolTip(fromUtf8(localisedText(b.info.tooltip)));
                        tb->setAttribute(Qt::WA_AlwaysShowToolTips, true);
                    }
                    int cmd = b.info.command;
                    bool group = (b.info.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
                    QObject::connect(tb, &QToolButton::clicked, tb, [nw, cmd, group, tb]() {
                        if (!::isWindow(nw)) return;
                        auto* dd = static_cast<ToolbarData*>(nw->control);
                        if (group) {
                            for (auto& o : dd->buttons)
                                if (o.button && o.button != tb &&
                                    (o.info.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
                                    o.button->setChecked(false);
                            tb->setChecked(true);
                        }
                        if (nw->parent)
                            deliver(nw->parent, WM_COMMAND, makeWParam(cmd, BN_CLICKED),
                                    reinterpret_cast<LParam>(nw));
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
                    if (o.button && &o != b && (o.info.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
                        o.button->setChecked(false);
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
        case TB_BUTTONCOUNT:
            return static_cast<LResult>(d->buttons.size());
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
        case TB_AUTOSIZE:
            return 0;
        default:
            return notAnswered(nw);
    }
}

int toolbarAddBitmap(WindowHandle toolbar, const uint32_t* pixels, int width, int height, int64_t transparent)
{
    if (!::isWindow(toolbar) || toolbar->kind != WindowKind::Toolbar || !pixels || width <= 0 || height <= 0)
        return -1;
    auto* d = static_cast<ToolbarData*>(toolbar->control);
    int first = static_cast<int>(d->images.size());
    // Only whole images count: a strip 70 wide with 16-pixel images yields 4, and the last 6
    // columns are dropped.
    int n = width / d->imageW;
    QColor face = QApplication::palette().color(QPalette::Button);
    for (int k = 0; k < n; ++k) {
        // A strip lower than the image height gives lower images, and surplus rows are left out.
        QImage img(d->imageW, std::min(height, d->imageH), QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < d->imageW; ++x) {
                // Rows are as long as the whole strip. With width 64 and 16-pixel images, pixel
                // (3, 1) of image 2 is at 64 + 32 + 3 = 99. The mask drops the top byte so that
                // the comparison sees only the colour.
                uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                                    static_cast<size_t>(k * d->imageW + x)] &
                             0xffffff;
                // The 64-bit parameter keeps -1 apart from every colour, so black (0) can be the
                // transparent one. Matching pixels get alpha 0, which lets the button face show
                // through.
                if (transparent >= 0 && p == static_cast<uint32_t>(transparent))
                    img.setPixel(x, y, face.rgba() & 0x00ffffff);
                else
                    img.setPixel(x, y, 0xff000000u | p);
            }
        d->images.push_back(img);
    }
    return first;
}

bool tooltipAddTool(WindowHandle tooltip, WindowHandle window, const char* text)
{
    if (!::isWindow(tooltip) || !::isWindow(window) || !window->client) return false;
    window->client->setToolTip(fromUtf8(localisedText(text)));
    window->client->setAttribute(Qt::WA_AlwaysShowToolTips, true);  // palettes are often inactive
    return true;
}

bool tooltipSetMaxWidth(WindowHandle tooltip, int width)
{
    // The kind is tested before the cast, because nw->control has a different type for other
    // controls.
    if (!::isWindow(tooltip) || tooltip->kind != WindowKind::Tooltip) return false;
    static_cast<TooltipData*>(tooltip->control)->maxWidth = width;
    return true;
}
