// Every handler slot: which message reaches it and with which unpacked parameters.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "toolkit/window_object.h"

namespace {

std::string fmt(const char* name, long long a = -1, long long b = -1, long long c = -1, long long d = -1)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %lld %lld %lld %lld", name, a, b, c, d);
    return buf;
}
long long p(const void* v)
{
    return static_cast<long long>(reinterpret_cast<intptr_t>(v));
}

// Every handler answers handled, records its call and writes 7 where it has an out result.
struct Every : WindowObject {
    std::string last;
    int calls = 0;
    int rec(const std::string& s)
    {
        last = s;
        ++calls;
        return 1;
    }
    int onInitDialog(LResult* r) override
    {
        *r = 7;
        return rec(fmt("onInitDialog"));
    }
    int onNcCreate(CreateStruct* cs) override { return rec(fmt("onNcCreate", p(cs))); }
    int onCreate(CreateStruct* cs) override { return rec(fmt("onCreate", p(cs))); }
    int onClose() override { return rec(fmt("onClose")); }
    int onNcDestroy() override { return rec(fmt("onNcDestroy")); }
    int onDestroy() override { return rec(fmt("onDestroy")); }
    int onEndSession(bool e) override { return rec(fmt("onEndSession", e)); }
    int onInitMenu(MenuHandle m) override { return rec(fmt("onInitMenu", p(m))); }
    int onInitMenuPopup(MenuHandle m, int pos, bool sys) override
    {
        return rec(fmt("onInitMenuPopup", p(m), pos, sys));
    }
    int onMenuSelect(unsigned i, unsigned f, MenuHandle m) override
    {
        return rec(fmt("onMenuSelect", i, f, p(m)));
    }
    int onContextMenu(WindowHandle w, int x, int y) override { return rec(fmt("onContextMenu", p(w), x, y)); }
    int onSysChar(unsigned c, LParam k) override { return rec(fmt("onSysChar", c, k)); }
    int onSysKeyUp(unsigned v, LParam k) override { return rec(fmt("onSysKeyUp", v, k)); }
    int onSysKeyDown(unsigned v, LParam k) override { return rec(fmt("onSysKeyDown", v, k)); }
    int onSysCommand(unsigned c, int x, int y) override { return rec(fmt("onSysCommand", c, x, y)); }
    int onWindowPosChanging(WindowPos* wp) override { return rec(fmt("onWindowPosChanging", p(wp))); }
    int onWindowPosChanged(WindowPos* wp) override { return rec(fmt("onWindowPosChanged", p(wp))); }
    int onDropFiles(WParam d) override { return rec(fmt("onDropFiles", static_cast<long long>(d))); }
    int onTimer(uintptr_t id) override { return rec(fmt("onTimer", static_cast<long long>(id))); }
    int onCommand(int id, int code, WindowHandle c) override { return rec(fmt("onCommand", id, code, p(c))); }
    int onNcActivate(bool a, LParam l) override { return rec(fmt("onNcActivate", a, l)); }
    int onActivate(unsigned s, WindowHandle o, bool m) override { return rec(fmt("onActivate", s, p(o), m)); }
    int onActivateApp(bool a, uint32_t t) override { return rec(fmt("onActivateApp", a, t)); }
    int onChildActivate() override { return rec(fmt("onChildActivate")); }
    int onEnterIdle(WParam w, LParam l) override
    {
        return rec(fmt("onEnterIdle", static_cast<long long>(w), l));
    }
    int onKillFocus(WindowHandle g) override { return rec(fmt("onKillFocus", p(g))); }
    int onSetFocus(WindowHandle l) override { return rec(fmt("onSetFocus", p(l))); }
    int onShowWindow(bool s, int st) override { return rec(fmt("onShowWindow", s, st)); }
    int onMouseActivate(WindowHandle t, int h, unsigned m, LResult* r) override
    {
        *r = 7;
        return rec(fmt("onMouseActivate", p(t), h, m));
    }
#define NC(name)                           \
    int name(int h, int x, int y) override \
    {                                      \
        return rec(fmt(#name, h, x, y));   \
    }
    NC(onNcMouseMove)
    NC(onNcMButtonDblClk) NC(onNcMButtonUp) NC(onNcMButtonDown) NC(onNcLButtonDblClk) NC(onNcLButtonUp)
        NC(onNcLButtonDown) NC(onNcRButtonDblClk) NC(onNcRButtonUp) NC(onNcRButtonDown)
#undef NC
#define MOUSE(name)                             \
    int name(unsigned k, int x, int y) override \
    {                                           \
        return rec(fmt(#name, k, x, y));        \
    }
            MOUSE(onMouseMove) MOUSE(onMButtonDblClk) MOUSE(onMButtonUp) MOUSE(onMButtonDown)
                MOUSE(onLButtonDblClk) MOUSE(onLButtonUp) MOUSE(onLButtonDown) MOUSE(onRButtonDblClk)
                    MOUSE(onRButtonUp) MOUSE(onRButtonDown)
#undef MOUSE
                        int onSetCursor(WindowHandle w, int h, unsigned m) override
    {
        return rec(fmt("onSetCursor", p(w), h, m));
    }
    int onMouseWheel(unsigned k, unsigned d, int x, int y) override
    {
        return rec(fmt("onMouseWheel", k, d, x, y));
    }
    int onCaptureChanged(WindowHandle g) override
    {
        return rec(fmt("onCaptureChanged", p(g)));
    }
    int onMouseLeave() override
    {
        return rec(fmt("onMouseLeave"));
    }
    int onMouseHover() override
    {
        return rec(fmt("onMouseHover"));
    }
    int onNcHitTest(int x, int y, LResult* r) override
    {
        *r = 7;
        return rec(fmt("onNcHitTest", x, y));
    }
    int onKeyUp(unsigned v, LParam k) override
    {
        return rec(fmt("onKeyUp", v, k));
    }
    int onKeyDown(unsigned v, LParam k) override
    {
        return rec(fmt("onKeyDown", v, k));
    }
    int onChar(unsigned c, LParam k) override
    {
        return rec(fmt("onChar", c, k));
    }
    int onHotKey(int id, unsigned m, unsigned v) override
    {
        return rec(fmt("onHotKey", id, m, v));
    }
    int onNcPaint() override
    {
        return rec(fmt("onNcPaint"));
    }
    int onPaint() override
    {
        return rec(fmt("onPaint"));
    }
    int onEraseBkgnd(SurfaceHandle s, LResult* r) override
    {
        *r = 7;
        return rec(fmt("onEraseBkgnd", p(s)));
    }
    int onMeasureItem(MeasureItemStruct* m) override
    {
        return rec(fmt("onMeasureItem", p(m)));
    }
    int onDrawItem(DrawItemStruct* d) override
    {
        return rec(fmt("onDrawItem", p(d)));
    }
    int onVScroll(unsigned c, unsigned pos, WindowHandle b) override
    {
        return rec(fmt("onVScroll", c, pos, p(b)));
    }
    int onHScroll(unsigned c, unsigned pos, WindowHandle b) override
    {
        return rec(fmt("onHScroll", c, pos, p(b)));
    }
    int onSize(unsigned t, int w, int h) override
    {
        return rec(fmt("onSize", t, w, h));
    }
    int onSizing(unsigned e, WinRect* r) override
    {
        return rec(fmt("onSizing", e, p(r)));
    }
    int onMove(int x, int y) override
    {
        return rec(fmt("onMove", x, y));
    }
    int onMoving(unsigned e, WinRect* r) override
    {
        return rec(fmt("onMoving", e, p(r)));
    }
    int onNotify(int id, NotifyHeader* h, LResult* r) override
    {
        *r = 7;
        return rec(fmt("onNotify", id, p(h)));
    }
    int onParentNotify(unsigned e, unsigned c, LParam l) override
    {
        return rec(fmt("onParentNotify", e, c, l));
    }
    int onUserMessage(unsigned m, WParam w, LParam l) override
    {
        return rec(fmt("onUserMessage", m, static_cast<long long>(w), l));
    }
    int onGetDlgCode(MessageRecord* m, LResult* r) override
    {
        *r = 7;
        return rec(fmt("onGetDlgCode", p(m)));
    }
};

struct Case {
    unsigned message;
    WParam w;
    LParam l;
    std::string expected;
    LResult result;  // the message result for a handled message
};

TEST(DispatchTable, EveryMessageReachesItsSlotWithSplitParameters)
{
    // Halves above 0x7FFF show that x and y are unsigned; 0xABCD0012 shows the halves of the first parameter.
    const WParam w = 0xABCD0012u;
    const LParam l = makeLParam(0xFFFE, 0x8001);
    const long long lw = 0xFFFE, hw = 0x8001;
    const long long wl = 0x12, wh = 0xABCD;
    const long long wv = static_cast<long long>(w), lv = static_cast<long long>(l);
    const Case cases[] = {
        {WM_INITDIALOG, w, l, fmt("onInitDialog"), 7},
        {WM_NCCREATE, w, l, fmt("onNcCreate", lv), 0},
        {WM_CREATE, w, l, fmt("onCreate", lv), 0},
        {WM_CLOSE, w, l, fmt("onClose"), 0},
        {WM_NCDESTROY, w, l, fmt("onNcDestroy"), 0},
        {WM_DESTROY, w, l, fmt("onDestroy"), 0},
        {WM_ENDSESSION, 1, l, fmt("onEndSession", 1), 0},
        {WM_INITMENU, w, l, fmt("onInitMenu", wv), 0},
        {WM_INITMENUPOPUP, w, makeLParam(3, 1), fmt("onInitMenuPopup", wv, 3, 1), 0},
        {WM_MENUSELECT, w, l, fmt("onMenuSelect", wl, wh, lv), 0},
        {WM_CONTEXTMENU, w, l, fmt("onContextMenu", wv, lw, hw), 0},
        {WM_SYSCHAR, 'a', l, fmt("onSysChar", 'a', lv), 0},
        {WM_SYSKEYUP, 0x12, l, fmt("onSysKeyUp", 0x12, lv), 0},
        {WM_SYSKEYDOWN, 0x12, l, fmt("onSysKeyDown", 0x12, lv), 0},
        {WM_SYSCOMMAND, SC_CLOSE, l, fmt("onSysCommand", SC_CLOSE, lw, hw), 0},
        {WM_WINDOWPOSCHANGING, w, l, fmt("onWindowPosChanging", lv), 0},
        {WM_WINDOWPOSCHANGED, w, l, fmt("onWindowPosChanged", lv), 0},
        {WM_DROPFILES, w, l, fmt("onDropFiles", wv), 0},
        {WM_TIMER, 42, l, fmt("onTimer", 42), 0},
        {WM_COMMAND, w, l, fmt("onCommand", wl, wh, lv), 0},
        {WM_NCACTIVATE, 1, l, fmt("onNcActivate", 1, lv), 0},
        {WM_ACTIVATE, makeWParam(2, 1), l, fmt("onActivate", 2, lv, 1), 0},
        {WM_ACTIVATEAPP, 1, 77, fmt("onActivateApp", 1, 77), 0},
        {WM_CHILDACTIVATE, w, l, fmt("onChildActivate"), 0},
        {WM_ENTERIDLE, w, l, fmt("onEnterIdle", wv, lv), 0},
        {WM_KILLFOCUS, w, l, fmt("onKillFocus", wv), 0},
        {WM_SETFOCUS, w, l, fmt("onSetFocus", wv), 0},
        {WM_SHOWWINDOW, 1, 3, fmt("onShowWindow", 1, 3), 0},
        {WM_MOUSEACTIVATE, w, makeLParam(HTCLIENT, WM_LBUTTONDOWN),
         fmt("onMouseActivate", wv, HTCLIENT, WM_LBUTTONDOWN), 7},
        {WM_NCMOUSEMOVE, 2, l, fmt("onNcMouseMove", 2, lw, hw), 0},
        {WM_NCMBUTTONDBLCLK, 2, l, fmt("onNcMButtonDblClk", 2, lw, hw), 0},
        {WM_NCMBUTTONUP, 2, l, fmt("onNcMButtonUp", 2, lw, hw), 0},
        {WM_NCMBUTTONDOWN, 2, l, fmt("onNcMButtonDown", 2, lw, hw), 0},
        {WM_NCLBUTTONDBLCLK, 2, l, fmt("onNcLButtonDblClk", 2, lw, hw), 0},
        {WM_NCLBUTTONUP, 2, l, fmt("onNcLButtonUp", 2, lw, hw), 0},
        {WM_NCLBUTTONDOWN, 2, l, fmt("onNcLButtonDown", 2, lw, hw), 0},
        {WM_NCRBUTTONDBLCLK, 2, l, fmt("onNcRButtonDblClk", 2, lw, hw), 0},
        {WM_NCRBUTTONUP, 2, l, fmt("onNcRButtonUp", 2, lw, hw), 0},
        {WM_NCRBUTTONDOWN, 2, l, fmt("onNcRButtonDown", 2, lw, hw), 0},
        {WM_MOUSEMOVE, MK_SHIFT, l, fmt("onMouseMove", MK_SHIFT, lw, hw), 0},
        {WM_MBUTTONDBLCLK, MK_SHIFT, l, fmt("onMButtonDblClk", MK_SHIFT, lw, hw), 0},
        {WM_MBUTTONUP, MK_SHIFT, l, fmt("onMButtonUp", MK_SHIFT, lw, hw), 0},
        {WM_MBUTTONDOWN, MK_SHIFT, l, fmt("onMButtonDown", MK_SHIFT, lw, hw), 0},
        {WM_LBUTTONDBLCLK, MK_SHIFT, l, fmt("onLButtonDblClk", MK_SHIFT, lw, hw), 0},
        {WM_LBUTTONUP, MK_SHIFT, l, fmt("onLButtonUp", MK_SHIFT, lw, hw), 0},
        {WM_LBUTTONDOWN, MK_SHIFT, l, fmt("onLButtonDown", MK_SHIFT, lw, hw), 0},
        {WM_RBUTTONDBLCLK, MK_SHIFT, l, fmt("onRButtonDblClk", MK_SHIFT, lw, hw), 0},
        {WM_RBUTTONUP, MK_SHIFT, l, fmt("onRButtonUp", MK_SHIFT, lw, hw), 0},
        {WM_RBUTTONDOWN, MK_SHIFT, l, fmt("onRButtonDown", MK_SHIFT, lw, hw), 0},
        {WM_SETCURSOR, w, makeLParam(HTCLIENT, WM_MOUSEMOVE), fmt("onSetCursor", wv, HTCLIENT, WM_MOUSEMOVE),
         0},
        // A wheel step down: delta 0xFF88 as an unsigned 16-bit number.
        {WM_MOUSEWHEEL, makeWParam(MK_CONTROL, -120), l, fmt("onMouseWheel", MK_CONTROL, 0xFF88, lw, hw), 0},
        {WM_CAPTURECHANGED, w, l, fmt("onCaptureChanged", lv), 0},
        {WM_MOUSELEAVE, w, l, fmt("onMouseLeave"), 0},
        {WM_MOUSEHOVER, w, l, fmt("onMouseHover"), 0},
        {WM_NCHITTEST, w, l, fmt("onNcHitTest", lw, hw), 7},
        {WM_KEYUP, 'A', l, fmt("onKeyUp", 'A', lv), 0},
        {WM_KEYDOWN, 'A', l, fmt("onKeyDown", 'A', lv), 0},
        {WM_CHAR, 'a', l, fmt("onChar", 'a', lv), 0},
        {WM_HOTKEY, 5, makeLParam(2, 'K'), fmt("onHotKey", 5, 2, 'K'), 0},
        {WM_NCPAINT, w, l, fmt("onNcPaint"), 0},
        {WM_PAINT, w, l, fmt("onPaint"), 0},
        {WM_ERASEBKGND, w, l, fmt("onEraseBkgnd", wv), 7},
        {WM_MEASUREITEM, w, l, fmt("onMeasureItem", lv), 0},
        {WM_DRAWITEM, w, l, fmt("onDrawItem", lv), 0},
        {WM_VSCROLL, w, l, fmt("onVScroll", wl, wh, lv), 0},
        {WM_HSCROLL, w, l, fmt("onHScroll", wl, wh, lv), 0},
        {WM_SIZE, 2, l, fmt("onSize", 2, lw, hw), 0},
        {WM_SIZING, 4, l, fmt("onSizing", 4, lv), 0},
        {WM_MOVE, 0, l, fmt("onMove", lw, hw), 0},
        {WM_MOVING, 4, l, fmt("onMoving", 4, lv), 0},
        {WM_NOTIFY, 1234, l, fmt("onNotify", 1234, lv), 7},
        {WM_PARENTNOTIFY, w, l, fmt("onParentNotify", wl, wh, lv), 0},
        {WM_GETDLGCODE, w, l, fmt("onGetDlgCode", lv), 7},
        {0x400, w, l, fmt("onUserMessage", 0x400, wv, lv), 0},
        {0x7FF0, w, l, fmt("onUserMessage", 0x7FF0, wv, lv), 0},
        {0x7FFF, w, l, fmt("onUserMessage", 0x7FFF, wv, lv), 0},
    };
    Every e;
    for (const Case& c : cases) {
        e.last.clear();
        e.calls = 0;
        EXPECT_EQ(e.dispatchMessage(c.message, c.w, c.l), c.result) << std::hex << c.message;
        EXPECT_EQ(e.calls, 1) << std::hex << c.message;
        EXPECT_EQ(e.last, c.expected) << std::hex << c.message;
    }
    // Numbers with no slot reach no handler, inside the tested ranges as well as outside them.
    for (unsigned m : {0x00u, 0x0Du, 0x24u, 0x2Du, 0x31u, 0x80u, 0xA0u - 1, 0xAAu, 0x109u, 0x11Eu, 0x122u,
                       0x20Bu, 0x3FFu, 0x8000u, 0xC000u}) {
        e.calls = 0;
        e.dispatchMessage(m, 0, 0);
        EXPECT_EQ(e.calls, 0) << std::hex << m;
    }
}

}  // namespace
