// Painting: invalidation, updates and the paint surface of WM_PAINT.

#include "platform/window.h"

#include "platform/window_internal.h"

// A stack, because painting one window can start the painting of another. The vector is never
// destroyed, so it stays usable during shutdown.
std::vector<PaintContext>& paintStack()
{
    static std::vector<PaintContext>* s = new std::vector<PaintContext>;
    return *s;
}

// ---------------------------------------------------------------------------------------------------
// Painting

bool invalidateRect(WindowHandle window, const WinRect* rect, bool erase)
{
    if (!::isWindow(window) || !window->client) return false;
    QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                   : window->client->rect();
    // An area wholly outside the client leaves nothing to do, which counts as success.
    r = r.intersected(window->client->rect());
    if (r.isEmpty()) return true;
    window->dirty += r;
    window->client->update(r);
    return true;
}

bool updateWindow(WindowHandle window)
{
    if (!::isWindow(window) || !window->client) return false;
    if (!window->dirty.isEmpty() && window->client->isVisible()) {
        // Painting runs inside repaint and may change window->dirty, so a copy is passed.
        QRegion r = window->dirty;
        window->client->repaint(r);
    }
    return true;
}

SurfaceHandle beginPaint(WindowHandle window, PaintStruct* ps)
{
    if (!::isWindow(window) || !ps) return nullptr;
    auto& st = paintStack();
    PaintContext* ctx = nullptr;
    for (auto it = st.rbegin(); it != st.rend(); ++it)
        if (it->window == window) {
            ctx = &*it;
            break;
        }
    // Fails outside a paint event and when this paint already has a surface, since a widget takes
    // one active painter at a time.
    if (!ctx || ctx->surface) return nullptr;
    auto* s = new Surface;
    s->painter = new QPainter(window->client);
    s->ownsPainter = true;
    s->window = window;
    s->font = window->font;
    ctx->surface = s;
    ctx->painted = true;
    ps->surface = s;
    ps->erase = true;
    // The right and bottom edges are exclusive, unlike QRect::right(): left 10 and width 5 give
    // 15.
    ps->rcPaint = {ctx->rect.left(), ctx->rect.top(), ctx->rect.left() + ctx->rect.width(),
                   ctx->rect.top() + ctx->rect.height()};
    s->painter->setClipRect(ctx->rect);
    if (window->kind == WindowKind::Custom || window->kind == WindowKind::Dialog) {
        // The surface must be complete by now because the erase handler draws on it. A non-zero
        // answer means the background is done.
        if (deliver(window, WM_ERASEBKGND, reinterpret_cast<WParam>(s), 0)) ps->erase = false;
    }
    return s;
}

void endPaint(WindowHandle window, PaintStruct* ps)
{
    if (!ps || !ps->surface) return;
    auto& st = paintStack();
    for (auto it = st.rbegin(); it != st.rend(); ++it)
        if (it->surface == ps->surface) {
            // Only the surface is cleared; painted stays true for the rest of the event.
            it->surface = nullptr;
            break;
        }
    Surface* s = ps->surface;
    if (s->ownsPainter) {
        s->painter->end();
        delete s->painter;
    }
    delete s;
    // Makes a second endPaint with the same struct do nothing.
    ps->surface = nullptr;
    (void)window;
}
