// Drawing surfaces on QPainter, memory surfaces on QImage, fonts on QFont.

#include "platform/surface.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>

#include <new>

#include "platform/font_mapping.h"
#include "platform/native_p.h"

namespace {

// Gives null for a null surface, a surface without a painter, or one whose painter is not between
// begin and end. The painting functions test for this and report failure instead of painting.
QPainter* painterOf(SurfaceHandle s)
{
    return (s && s->painter && s->painter->isActive()) ? s->painter : nullptr;
}

// WinRect excludes its right and bottom edges, and QRect is built here from a size, so no
// off-by-one correction is needed: left 2 and right 5 give a width of 3, covering columns 2, 3 and
// 4.
QRect qrect(const WinRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Runs `f` with hard pixel edges and the given composition mode. The save and restore pair keeps
// both settings from leaking into later drawing, such as text, on the same painter.
void withRaster(QPainter* p, QPainter::CompositionMode mode, const std::function<void()>& f)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(mode);
    f();
    p->restore();
}

// The font selected into the surface wins, then the font of the window's client widget, then the
// application's. `s` is dereferenced at once, so callers check it for null first.
QFont fontOf(SurfaceHandle s)
{
    if (s->font) return s->font->font;
    if (s->window && s->window->client) return s->window->client->font();
    return QApplication::font();
}

}  // namespace

// Copies part of a 32-bit image whose rows are stored bottom-up, while `sy` counts from the top of
// the picture. Pixels are opaque on arrival, whatever their top byte held.
bool surfaceBlitImage32(SurfaceHandle s, int dx, int dy, int w, int h, const uint32_t* pixels, int imageWidth,
                        int imageHeight, int sx, int sy)
{
    QPainter* p = painterOf(s);
    if (!p || !pixels || imageWidth <= 0 || imageHeight <= 0) return false;
    // Clip the source rectangle to the image.
    if (sx < 0) {
        // Moving the source start to 0 shifts the destination and shrinks the size by the same
        // amount, so the visible part stays in place: sx −3, dx 10, w 8 become sx 0, dx 13, w 5.
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min(w, imageWidth - sx);
    h = std::min(h, imageHeight - sy);
    // A rectangle that lies wholly outside the image leaves nothing to draw, which counts as
    // success.
    if (w <= 0 || h <= 0) return true;
    QImage tmp;
    try {
        tmp = QImage(w, h, QImage::Format_RGB32);
    } catch (...) {
        return false;
    }
    // QImage reports a failed allocation as a null image, so this test is needed besides the
    // catch.
    if (tmp.isNull()) return false;
    for (int y = 0; y < h; ++y) {
        // Turns the top-down row into the stored one: with imageHeight 4, sy 1 and y 0 the source
        // is stored row 2. The casts widen the product before it is formed, so large images do not
        // overflow int.
        const uint32_t* src =
            pixels + static_cast<size_t>(imageHeight - 1 - (sy + y)) * static_cast<size_t>(imageWidth) + sx;
        auto* dst = reinterpret_cast<uint32_t*>(tmp.scanLine(y));
        // Format_RGB32 expects the top byte to be 0xff.
        for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xff000000u;
    }
    withRaster(p, QPainter::CompositionMode_Source, [&]() { p->drawImage(QPoint(dx, dy), tmp); });
    return true;
}

// Copies between surfaces in logical pixels; the source must be a memory surface, since its image
// is read directly. The part is a separate copy, so source and destination may be the same
// surface, even with overlapping rectangles.
bool surfaceBlit(SurfaceHandle dst, int dx, int dy, int w, int h, SurfaceHandle src, int sx, int sy)
{
    QPainter* p = painterOf(dst);
    if (!p || !src || !src->image || w <= 0 || h <= 0) return false;
    const int f = memorySurfaceScale(src);
    // The image holds f × f device pixels for each logical one, so the source rectangle is scaled
    // up. QImage::copy fills whatever lies beyond the image with zero pixels, which arrive as
    // black.
    QImage part = src->image->copy(sx * f, sy * f, w * f, h * f);
    // With the ratio set, the part is drawn w by h logical pixels large instead of f times that.
    part.setDevicePixelRatio(f);
    withRaster(p, QPainter::CompositionMode_Source, [&]() { p->drawImage(QPoint(dx, dy), part); });
    return true;
}

bool surfaceFillRect(SurfaceHandle s, const WinRect& r, uint32_t colour)
{
    QPainter* p = painterOf(s);
    if (!p) return false;
    if (r.right <= r.left || r.bottom <= r.top) return true;
    withRaster(p, QPainter::CompositionMode_Source, [&]() { p->fillRect(qrect(r), colourFromRgb(colour)); });
    return true;
}

// Paints a one-pixel border just inside the rectangle. The strips overlap at the corners, which is
// harmless because Source mode writes the same colour twice; an inverting border could not be
// drawn this way.
bool surfaceFrameRect(SurfaceHandle s, const WinRect& r, uint32_t colour)
{
    QPainter* p = painterOf(s);
    if (!p) return false;
    if (r.right <= r.left || r.bottom <= r.top) return true;
    QColor c = colourFromRgb(colour);
    withRaster(p, QPainter::CompositionMode_Source, [&]() {
        p->fillRect(QRect(r.left, r.top, r.right - r.left, 1), c);
        p->fillRect(QRect(r.left, r.bottom - 1, r.right - r.left, 1), c);
        p->fillRect(QRect(r.left, r.top, 1, r.bottom - r.top), c);
        p->fillRect(QRect(r.right - 1, r.top, 1, r.bottom - r.top), c);
    });
    return true;
}

namespace {
// Bresenham points from (x1, y1) to (x2, y2); the end point included when `last`.
template <typename F>
void linePoints(int x1, int y1, int x2, int y2, bool last, F plot)
{
    // `dy` is kept negative, so `err` balances both axes in one sum. From (0,0) to (3,1) dx is 3,
    // dy −1 and err starts at 2; the points plotted are (0,0), (1,0) and (2,1), then (3,1) if
    // `last` is set.
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    for (;;) {
        if (x == x2 && y == y2) {
            if (last) plot(x, y);
            break;
        }
        plot(x, y);
        // Taken before either step changes `err`, so both tests judge the same state and one pass
        // can move diagonally.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}
}  // namespace

// The end point is left out, so joined segments do not paint their shared point twice and a line
// of zero length paints nothing.
bool surfaceLine(SurfaceHandle s, int x1, int y1, int x2, int y2, uint32_t colour)
{
    QPainter* p = painterOf(s);
    if (!p) return false;
    QColor c = colourFromRgb(colour);
    withRaster(p, QPainter::CompositionMode_Source, [&]() {
        linePoints(x1, y1, x2, y2, false, [&](int x, int y) { p->fillRect(QRect(x, y, 1, 1), c); });
    });
    return true;
}

bool surfaceSetPixel(SurfaceHandle s, int x, int y, uint32_t colour)
{
    QPainter* p = painterOf(s);
    if (!p) return false;
    withRaster(p, QPainter::CompositionMode_Source,
               [&]() { p->fillRect(QRect(x, y, 1, 1), colourFromRgb(colour)); });
    return true;
}

namespace {
// XOR with white flips the colour bits, so drawing the same points again restores the picture.
// Each point must occur once in the list, since a repeated one would cancel itself.
void invertPoints(QPainter* p, const std::vector<QPoint>& pts)
{
    withRaster(p, QPainter::RasterOp_SourceXorDestination, [&]() {
        for (const QPoint& q : pts) p->fillRect(QRect(q, QSize(1, 1)), Qt::white);
    });
}
}  // namespace

// Inverts a one-pixel outline; a second call with the same rectangle removes it. Corners may come
// in any order, and here the right and bottom edges are included, so a rectangle with equal
// corners inverts one pixel.
bool surfaceInvertRect(SurfaceHandle s, const WinRect& r)
{
    QPainter* p = painterOf(s);
    if (!p) return false;
    int l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    int rr = std::max(r.left, r.right), b = std::max(r.top, r.bottom);
    std::vector<QPoint> pts;
    for (int x = l; x <= rr; ++x) {
        pts.emplace_back(x, t);
        // When the outline is a single row or column, the opposite side would repeat the same
        // points and undo them; this test and the one for `rr` prevent that.
        if (b != t) pts.emplace_back(x, b);
    }
    // The corners already belong to the horizontal sides, so the vertical ones run strictly
    // between them.
    for (int y = t + 1; y < b; ++y) {
        pts.emplace_back(l, y);
        if (rr != l) pts.emplace_back(rr, y);
    }
    invertPoints(p, pts);
    return true;
}

// Inverts the whole area, with the right and bottom edges excluded, unlike surfaceInvertRect. A
// second identical call restores it.
bool surfaceInvertFill(SurfaceHandle s, const WinRect& r)
{
    QPainter* p = painterOf(s);
    if (!p) return false;
    withRaster(p, QPainter::RasterOp_SourceXorDestination, [&]() { p->fillRect(qrect(r), Qt::white); });
    return true;
}

// The surface keeps the handle without owning it, so the font must outlive its selection. The
// previous handle is returned for putting back; null there means that fontOf's fallback was in
// use.
FontHandle surfaceSelectFont(SurfaceHandle s, FontHandle font)
{
    if (!s) return nullptr;
    FontHandle old = s->font;
    s->font = font;
    return old;
}

// The colour is merely stored; surfaceDrawText and surfaceTextOut apply it when they paint. A null
// surface gives 0, which is also the value of black.
uint32_t surfaceSetTextColour(SurfaceHandle s, uint32_t colour)
{
    if (!s) return 0;
    uint32_t old = rgbFromColour(s->textColour);
    s->textColour = colourFromRgb(colour);
    return old;
}

bool surfaceSetTransparentText(SurfaceHandle s, bool transparent)
{
    if (!s) return false;
    bool old = s->transparentText;
    s->transparentText = transparent;
    return old;
}

uint32_t surfaceSetBackColour(SurfaceHandle s, uint32_t colour)
{
    if (!s) return 0;
    uint32_t old = rgbFromColour(s->bkColour);
    s->bkColour = colourFromRgb(colour);
    return old;
}

// Lays out text in the rectangle and returns its height. With DT_CALCRECT it measures without
// painting, so it then works on a surface that has no active painter.
int surfaceDrawText(SurfaceHandle s, const char* utf8, WinRect* r, uint32_t format)
{
    if (!s || !r) return 0;
    QString text = fromUtf8(utf8);
    QFont f = fontOf(s);
    QFontMetrics fm(f);
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical centring and bottom alignment count for single-line text alone; other text starts
    // at the top and wraps if DT_WORDBREAK is given.
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    }
    if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    QRect box = qrect(*r);
    // Shortening comes before measuring, so DT_CALCRECT reports the size of the shortened text.
    if (format & DT_END_ELLIPSIS) text = fm.elidedText(text, Qt::ElideRight, box.width());
    if (format & DT_CALCRECT) {
        // Word wrapping needs the real width as its limit; otherwise a very large box keeps the
        // rectangle's present size from constraining the result.
        QRect b = fm.boundingRect(
            QRect(box.left(), box.top(), (format & DT_WORDBREAK) ? box.width() : 1 << 20, 1 << 20), flags,
            text);
        // The size alone is taken from the measured box, so left and top stay as given even for
        // centred or right-aligned text.
        r->right = r->left + b.width();
        r->bottom = r->top + b.height();
        return b.height();
    }
    QPainter* p = painterOf(s);
    if (!p) return 0;
    p->save();
    p->setFont(f);
    QRect bound = fm.boundingRect(box, flags, text);
    // The background goes down before the text and covers the text's own bounds, clipped to the
    // box, not the whole rectangle.
    if (!s->transparentText) p->fillRect(bound.intersected(box), s->bkColour);
    p->setPen(s->textColour);
    p->drawText(box, flags, text);
    p->restore();
    return bound.height();
}

// Draws one run of text with (x, y) as its top left corner. "&" is drawn as an ordinary character
// here.
bool surfaceTextOut(SurfaceHandle s, int x, int y, const char* utf8)
{
    QPainter* p = painterOf(s);
    if (!p) return false;
    QFont f = fontOf(s);
    QFontMetrics fm(f);
    QString t = fromUtf8(utf8);
    p->save();
    p->setFont(f);
    if (!s->transparentText) p->fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()), s->bkColour);
    p->setPen(s->textColour);
    // QPainter places text by its baseline, hence the added ascent.
    p->drawText(QPoint(x, y + fm.ascent()), t);
    p->restore();
    return true;
}

// The width is the advance of the text and the height that of the font, so empty text still
// reports a full line height. Either output may be null.
bool surfaceTextExtent(SurfaceHandle s, const char* utf8, int* width, int* height)
{
    if (!s) return false;
    QFontMetrics fm(fontOf(s));
    if (width) *width = fm.horizontalAdvance(fromUtf8(utf8));
    if (height) *height = fm.height();
    return true;
}

// Reads the application palette at each call, so a palette change shows up in the next one. An
// index not listed gives 0, black.
uint32_t getSysColour(int index)
{
    platformInitialise();
    QPalette pal = QApplication::palette();
    switch (index) {
        case COLOR_WINDOW:
            return rgbFromColour(pal.color(QPalette::Base));
        case COLOR_WINDOWTEXT:
            return rgbFromColour(pal.color(QPalette::Text));
        case COLOR_HIGHLIGHT:
            return rgbFromColour(pal.color(QPalette::Highlight));
        case COLOR_HIGHLIGHTTEXT:
            return rgbFromColour(pal.color(QPalette::HighlightedText));
        case COLOR_BTNFACE:
            return rgbFromColour(pal.color(QPalette::Button));
        case COLOR_BTNSHADOW:
            return rgbFromColour(pal.color(QPalette::Dark));
        case COLOR_GRAYTEXT:
            return rgbFromColour(pal.color(QPalette::Disabled, QPalette::Text));
        case COLOR_BTNTEXT:
            return rgbFromColour(pal.color(QPalette::ButtonText));
        case COLOR_BTNHIGHLIGHT:
            return rgbFromColour(pal.color(QPalette::Light));
        case COLOR_MENU:
            return rgbFromColour(pal.color(QPalette::Window));
        case COLOR_MENUTEXT:
            return rgbFromColour(pal.color(QPalette::WindowText));
        default:
            return 0;
    }
}

bool surfaceDrawButtonFrame(SurfaceHandle s, const WinRect& r, bool pressed)
{
    QPainter* p = painterOf(s);
    if (!p) return false;
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return true;
    QColor face = colourFromRgb(getSysColour(COLOR_BTNFACE));
    QColor light = colourFromRgb(getSysColour(COLOR_BTNHIGHLIGHT));
    QColor shadow = colourFromRgb(getSysColour(COLOR_BTNSHADOW));
    QColor dark = Qt::black;
    // The order of the lines decides the corners: in the raised state the dark bottom and right
    // edges are drawn after the light ones and so take the top right and bottom left corners. The
    // shadow lines lie one pixel further in.
    withRaster(p, QPainter::CompositionMode_Source, [&]() {
        p->fillRect(qrect(r), face);
        auto hline = [&](int x, int y, int len, const QColor& c) { p->fillRect(QRect(x, y, len, 1), c); };
        auto vline = [&](int x, int y, int len, const QColor& c) { p->fillRect(QRect(x, y, 1, len), c); };
        if (pressed) {
            hline(r.left, r.top, w, dark);
            vline(r.left, r.top, h, dark);
            hline(r.left, r.bottom - 1, w, dark);
            vline(r.right - 1, r.top, h, dark);
            hline(r.left + 1, r.top + 1, w - 2, shadow);
            vline(r.left + 1, r.top + 1, h - 2, shadow);
        } else {
            hline(r.left, r.top, w, light);
            vline(r.left, r.top, h, light);
            hline(r.left, r.bottom - 1, w, dark);
            vline(r.right - 1, r.top, h, dark);
            hline(r.left + 1, r.bottom - 2, w - 2, shadow);
            vline(r.right - 2, r.top + 1, h - 2, shadow);
        }
    });
    return true;
}

bool surfaceDrawFocusRect(SurfaceHandle s, const WinRect& r)
{
    QPainter* p = painterOf(s);
    if (!p) return false;
    p->save();
    QPen pen(Qt::black, 1, Qt::DotLine);
    p->setPen(pen);
    // A one-pixel pen draws an outline one pixel larger than the rectangle's size, hence the −1: a
    // width of 10 passes 9 and covers columns 0 to 9. The dots are painted, not inverted, so a
    // second call does not erase them.
    p->drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
    p->restore();
    return true;
}

namespace {

// The whole-number factor from logical to device pixels of the screens (the largest of them).
int screenScale()
{
    // A ratio of 1.5 rounds to 2 and 1.25 to 1; without an application object the factor is 1.
    return std::max(1, static_cast<int>(std::lround(qApp ? qApp->devicePixelRatio() : 1.0)));
}

}  // namespace

// Creates an image of width × height logical pixels with a painter on it, to be freed with
// deleteMemorySurface. The size limit also keeps the scaled dimensions within int. QImage does not
// clear its pixels, so the caller must paint before reading them.
SurfaceHandle createMemorySurface(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    platformInitialise();
    auto* s = new (std::nothrow) Surface;
    if (!s) return nullptr;
    const int scale = screenScale();
    try {
        s->image = new QImage(width * scale, height * scale, QImage::Format_RGB32);
    } catch (...) {
        delete s;
        return nullptr;
    }
    if (s->image->isNull()) {
        delete s->image;
        delete s;
        return nullptr;
    }
    // Must come before the painter is made, as a painter takes its logical-to-device scale from
    // the image when it begins.
    s->image->setDevicePixelRatio(scale);
    s->painter = new QPainter(s->image);
    s->ownsPainter = true;
    return s;
}

// Surfaces without an image count as scale 1. The whole number lets callers index device pixels
// directly.
int memorySurfaceScale(SurfaceHandle s)
{
    return s && s->image ? std::max(1, static_cast<int>(std::lround(s->image->devicePixelRatio()))) : 1;
}

// Writes pixels straight into the image, past the painter and its clipping. Rows run top-down,
// unlike those of surfaceBlitImage32, and `stride` counts pixels, not bytes.
bool memorySurfacePut(SurfaceHandle s, int x, int y, int w, int h, const uint32_t* pixels, int stride)
{
    if (!s || !s->image || !pixels) return false;
    const int f = memorySurfaceScale(s);
    QImage& img = *s->image;
    const int sw = img.width() / f, sh = img.height() / f;
    // Starting at −y skips the rows above the surface: y −2 begins with source row 2. Columns are
    // clipped the same way with x.
    for (int j = std::max(0, -y); j < h && y + j < sh; ++j) {
        const uint32_t* src = pixels + static_cast<ptrdiff_t>(j) * stride;
        for (int dy = 0; dy < f; ++dy) {
            auto* dst = reinterpret_cast<uint32_t*>(img.scanLine((y + j) * f + dy));
            for (int i = std::max(0, -x); i < w && x + i < sw; ++i) {
                const uint32_t p = 0xff000000u | (src[i] & 0x00ffffffu);
                // Repeats a pixel f times across, while the `dy` loop repeats it down: at scale 2
                // logical column 3 fills device columns 6 and 7.
                std::fill(dst + static_cast<ptrdiff_t>(x + i) * f,
                          dst + static_cast<ptrdiff_t>(x + i + 1) * f, p);
            }
        }
    }
    return true;
}

// The painter is ended and deleted before the image it paints on. A selected font is left alone,
// as the surface does not own it.
void deleteMemorySurface(SurfaceHandle s)
{
    if (!s) return;
    if (s->ownsPainter && s->painter) {
        s->painter->end();
        delete s->painter;
    }
    delete s->image;
    delete s;
}

// Gives direct access in device pixels, so a 100 × 50 surface at scale 2 reports 200 × 100. Step
// between rows by `stride`, which counts pixels. The pointer dies with the surface.
uint32_t* memorySurfacePixels(SurfaceHandle s, int* width, int* height, int* stride)
{
    if (!s || !s->image) return nullptr;
    if (width) *width = s->image->width();
    if (height) *height = s->image->height();
    if (stride) *stride = static_cast<int>(s->image->bytesPerLine() / 4);
    return reinterpret_cast<uint32_t*>(s->image->bits());
}

// The caller owns the result and frees it with deleteFont.
FontHandle createFont(int height, int weight, bool italic, bool underline, int charset, int pitch,
                      const char* faceUtf8)
{
    platformInitialise();
    auto* f = new NativeFont;
    // The program names Windows fonts; each is drawn with its installed stand-in of close metrics,
    // so that layouts measured in dialog units keep their proportions.
    const QString face = fromUtf8(faceUtf8);
    QStringList families;
    if (!face.isEmpty()) {
        const QString installed = fromUtf8(installedFontFor(faceUtf8).c_str());
        if (!installed.isEmpty()) families << installed;
        families << face;
    }
    if (charset == 128 || charset == 1 || charset == 0)
        families << "Noto Sans CJK JP"
                 << "Noto Sans JP";
    if (!families.isEmpty()) f->font.setFamilies(families);
    // The sign of the height makes no difference: −16 and 16 both give 16 pixels, and 0 gives 12.
    f->font.setPixelSize(std::max(1, std::abs(height == 0 ? 12 : height)));
    f->font.setWeight(weight >= 600 ? QFont::Bold : weight <= 300 ? QFont::Light : QFont::Normal);
    f->font.setItalic(italic);
    f->font.setUnderline(underline);
    if (pitch == FIXED_PITCH) f->font.setFixedPitch(true);
    return f;
}

// Null is allowed. The font must no longer be selected in a surface that is still used, because
// fontOf follows the stored handle.
void deleteFont(FontHandle font)
{
    delete font;
}

// One shared font, made on first use and kept for the life of the program. Callers must not delete
// it, since later calls return the same handle.
FontHandle defaultGuiFont()
{
    static FontHandle f = nullptr;
    if (!f) f = createFont(12, FW_NORMAL, false, false, 128, 0, kUiFontFace);
    return f;
}

bool getFontMetrics(FontHandle font, FontMetrics* m)
{
    if (!font || !m) return false;
    QFontMetrics fm(font->font);
    m->height = fm.height();
    m->ascent = fm.ascent();
    m->descent = fm.descent();
    m->averageWidth = fm.averageCharWidth();
    m->maxWidth = fm.maxWidth();
    return true;
}

// Returns the number of families reported; with a null callback it just counts them.
int enumerateFontFamilies(void (*callback)(const char* familyUtf8, bool symbol, void* ctx), void* ctx)
{
    platformInitialise();
    QStringList fams = QFontDatabase::families();
    int n = 0;
    for (const QString& f : fams) {
        // Leaves out bitmap families that cannot be scaled smoothly; they are not counted either.
        if (QFontDatabase::isBitmapScalable(f) && !QFontDatabase::isSmoothlyScalable(f)) continue;
        bool symbol = QFontDatabase::writingSystems(f).contains(QFontDatabase::Symbol);
        // The name lives in a temporary, so the callback must copy it if it wants to keep it.
        if (callback) callback(f.toUtf8().constData(), symbol, ctx);
        ++n;
    }
    return n;
}
