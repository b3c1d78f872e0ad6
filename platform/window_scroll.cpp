// Window scroll bars (controls are handled by the scroll-bar control).

#include "platform/window.h"

#include <QScrollBar>

#include "platform/window_internal.h"

// The scroll array of a window holds the true range, page and position, and the Qt bar only
// displays them. A user action on the bar becomes a scroll message to the owner, which answers
// through setScrollRange or setScrollPos; these store a clamped value and push it to the bar with
// signals blocked. Calls for SB_CTL go to scrollControlMessage instead, with 1 to set the range, 2
// to read and 3 to set the position.
void connectScrollSignals(QScrollBar* sb, NativeWindow* nw, int scrollIndex, unsigned msg, bool isControl)
{
    // A scroll-bar control reports to its parent with its own handle; a window's bar to the window.
    auto target = [nw, isControl]() -> NativeWindow* { return isControl ? nw->parent : nw; };
    const LParam from = isControl ? reinterpret_cast<LParam>(nw) : 0;
    QObject::connect(sb, &QScrollBar::actionTriggered, sb,
                     [nw, sb, msg, scrollIndex, target, from](int action) {
                         if (!::isWindow(nw) || !target()) return;
                         unsigned code;
                         switch (action) {
                             case QAbstractSlider::SliderSingleStepAdd:
                                 code = SB_LINEDOWN;
                                 break;
                             case QAbstractSlider::SliderSingleStepSub:
                                 code = SB_LINEUP;
                                 break;
                             case QAbstractSlider::SliderPageStepAdd:
                                 code = SB_PAGEDOWN;
                                 break;
                             case QAbstractSlider::SliderPageStepSub:
                                 code = SB_PAGEUP;
                                 break;
                             case QAbstractSlider::SliderToMinimum:
                                 code = SB_TOP;
                                 break;
                             case QAbstractSlider::SliderToMaximum:
                                 code = SB_BOTTOM;
                                 break;
                             case QAbstractSlider::SliderMove:
                                 code = SB_THUMBTRACK;
                                 break;
                             default:
                                 return;
                         }
                         // Qt has already moved the slider position but not yet the value. With
                         // the stored position at 10, a single step of 1 reports 11 while the bar
                         // is put back to 10.
                         int pos = sb->sliderPosition();
                         nw->scroll[scrollIndex].trackPos = pos;
                         // During a drag the thumb is left alone so that it stays under the mouse.
                         if (code != SB_THUMBTRACK) {
                             // The owner decides the new position; the bar shows the old one until told.
                             QSignalBlocker block(sb);
                             sb->setSliderPosition(nw->scroll[scrollIndex].pos);
                         }
                         deliver(target(), msg, makeWParam(code, pos), from);
                     });
    QObject::connect(sb, &QScrollBar::sliderReleased, sb, [nw, sb, msg, scrollIndex, target, from]() {
        if (!::isWindow(nw) || !target()) return;
        deliver(target(), msg, makeWParam(SB_THUMBPOSITION, sb->sliderPosition()), from);
        // Each delivery can destroy the window or its parent, so both are tested again before the
        // next one.
        if (!::isWindow(nw) || !target()) return;
        deliver(target(), msg, makeWParam(SB_ENDSCROLL, 0), from);
        if (!::isWindow(nw)) return;
        QSignalBlocker block(sb);
        // After a drag the bar falls back to the stored position, which undoes the drag if the
        // owner did not accept it.
        sb->setSliderPosition(nw->scroll[scrollIndex].pos);
    });
}

void connectScrollBar(NativeWindow* nw, int bar)
{
    // SB_HORZ and SB_VERT serve as indexes into bars and scroll, and the bar must already exist.
    connectScrollSignals(nw->bars[bar], nw, bar, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, false);
}

namespace {
void applyBar(QScrollBar* sb, const ScrollInfo& si)
{
    // With tracking on, setSliderPosition raises actionTriggered, which would come back to the
    // owner as SB_THUMBTRACK.
    QSignalBlocker block(sb);
    // The last position leaves a full page in view: range 0 to 99 with page 10 ends at 90. A page
    // of 0 counts as 1 and gives 99; a page of 200 gives the minimum, 0.
    int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
    sb->setRange(si.min, maxPos);
    sb->setPageStep(static_cast<int>(std::max(1u, si.page)));
    sb->setSingleStep(1);
    sb->setSliderPosition(si.pos);
    sb->setValue(si.pos);
}
}  // namespace

LResult scrollControlMessage(NativeWindow* nw, int op, ScrollInfo* info, int pos, bool disable);

bool setScrollRange(WindowHandle window, int bar, int min, int max, uint32_t page, bool disableNoScroll)
{
    if (!::isWindow(window)) return false;
    if (bar == SB_CTL) {
        ScrollInfo si;
        si.min = min;
        si.max = max;
        si.page = page;
        return scrollControlMessage(window, 1, &si, 0, disableNoScroll) != 0;
    }
    if (bar != SB_HORZ && bar != SB_VERT) return false;
    ScrollInfo& si = window->scroll[bar];
    si.min = min;
    si.max = max;
    si.page = page;
    int maxPos = std::max(min, max - static_cast<int>(std::max(1u, page)) + 1);
    // A shorter range pulls the position back: 95 becomes 90 for range 0 to 99 with page 10.
    si.pos = std::clamp(si.pos, min, maxPos);
    QScrollBar* sb = window->bars[bar];
    // The new values are already stored at this point, even though a window without this bar gets
    // false.
    if (!sb) return false;
    applyBar(sb, si);
    // Range 0 to 99 has 100 units, so page 99 needs a bar and page 100 does not. The 64-bit sum
    // keeps wide ranges from overflowing.
    bool needed = max >= min && static_cast<int64_t>(max) - min + 1 > static_cast<int64_t>(page);
    uint32_t flag = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    bool visible = (window->style & flag) != 0;
    // With disableNoScroll a bar that is not needed stays visible but greyed, so the client area
    // keeps its size. Otherwise it is hidden.
    if (disableNoScroll) {
        sb->setEnabled(needed);
    } else {
        sb->setEnabled(true);
        visible = visible && needed;
    }
    // The frame is laid out again only when a bar appears or disappears.
    if (visible != window->barVisible[bar]) {
        window->barVisible[bar] = visible;
        layoutFrame(window);
    }
    return true;
}

bool getScrollInfo(WindowHandle window, int bar, ScrollInfo* info)
{
    if (!::isWindow(window) || !info) return false;
    if (bar == SB_CTL) return scrollControlMessage(window, 2, info, 0, false) != 0;
    // The record that is copied out includes trackPos, so a handler can read the position of the
    // latest user action, which differs from pos until the owner accepts it.
    if (bar != SB_HORZ && bar != SB_VERT) return false;
    *info = window->scroll[bar];
    return true;
}

int setScrollPos(WindowHandle window, int bar, int pos, bool redraw)
{
    if (!::isWindow(window)) return 0;
    if (bar == SB_CTL) return static_cast<int>(scrollControlMessage(window, 3, nullptr, pos, false));
    if (bar != SB_HORZ && bar != SB_VERT) return 0;
    ScrollInfo& si = window->scroll[bar];
    // The caller gets the previous position; 0 is also the answer on failure.
    int old = si.pos;
    int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
    si.pos = std::clamp(pos, si.min, maxPos);
    if (window->bars[bar]) applyBar(window->bars[bar], si);
    (void)redraw;
    return old;
}

int getScrollPos(WindowHandle window, int bar)
{
    ScrollInfo si;
    if (!getScrollInfo(window, bar, &si)) return 0;
    return si.pos;
}

bool showScrollBar(WindowHandle window, int bar, bool show)
{
    if (!::isWindow(window)) return false;
    if (bar == SB_CTL) {
        if (window->frame) window->frame->setVisible(show);
        return true;
    }
    if (bar != SB_HORZ && bar != SB_VERT) return false;
    uint32_t flag = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    if (show)
        window->style |= flag;
    else
        window->style &= ~flag;
    // The bar is shown whether or not the range needs it. The style bit is kept in step because
    // setScrollRange consults it when it next decides on visibility.
    window->barVisible[bar] = show;
    layoutFrame(window);
    return true;
}
