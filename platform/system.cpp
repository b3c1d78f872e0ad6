// Screens, the millisecond clock, cursors and the desktop's open action.

#include "platform/system.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QUrl>

#include <chrono>
#include <cstring>

#include "core/text_codec.h"
#include "platform/native_p.h"

// Wraps Qt for screen geometry, cursors and opening documents, and keeps a 32-bit millisecond
// clock. Both the mask and the file loader decode their input into top-down 0xAARRGGBB pixels and
// end in createCursorFromPixels, which makes the last size check, clamps the hot spot and
// allocates the handle. Standard cursors take another path, through a cache that lives as long as
// the program. Mouse event stamps are moved onto the tick clock with an offset held in
// platformState, which tickOfEventTime corrects as events arrive.
bool getLargestMonitorSize(int* width, int* height)
{
    if (!platformInitialise()) return false;
    int w = 0, h = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        // Width and height may come from different screens: 1920×1080 beside 1080×1920 gives
        // 1920×1920.
        w = std::max(w, s->geometry().width());
        h = std::max(h, s->geometry().height());
    }
    if (w <= 0 || h <= 0) {
        QScreen* p = QGuiApplication::primaryScreen();
        if (!p) return false;
        w = p->geometry().width();
        h = p->geometry().height();
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

bool getWorkArea(WinRect* rect)
{
    if (!rect || !platformInitialise()) return false;
    QScreen* p = QGuiApplication::primaryScreen();
    if (!p) return false;
    // The far edges are computed as left + width because QRect::right() is one less; WinRect's
    // right and bottom are exclusive.
    QRect a = p->availableGeometry();
    *rect = {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    return true;
}

bool getVirtualScreen(WinRect* rect)
{
    if (!rect || !platformInitialise()) return false;
    QScreen* p = QGuiApplication::primaryScreen();
    if (!p) return false;
    // Covers all screens of the desktop, so left and top can be negative when a screen lies left
    // of or above the primary one.
    QRect a = p->virtualGeometry();
    *rect = {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    return true;
}

uint32_t getTickCount()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set. The cast keeps the low 32 bits,
    // which wrap after about 49.7 days, so compare ticks by unsigned subtraction.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Maps stamps by an offset learned from the events themselves. A first stamp of 500 seen at tick
// 10000 sets the offset to 9500; stamp 520 seen at 10030 then maps to 10020.
uint32_t tickOfEventTime(uint64_t eventTime)
{
    PlatformState& p = platformState();
    const uint32_t now = getTickCount();
    const uint32_t stamp = static_cast<uint32_t>(eventTime);
    const uint32_t mapped = stamp + p.eventClockOffset;
    // Re-anchors to now when the mapped time lies in the future or too far in the past. The signed
    // difference keeps the future test right across a wrap of the counter.
    if (!p.eventClockKnown || static_cast<int32_t>(mapped - now) > 0 || now - mapped > kEventClockSlackMs) {
        p.eventClockOffset = now - stamp;
        p.eventClockKnown = true;
        return now;
    }
    return mapped;
}

uint32_t getMessageTime()
{
    // A stored time of 0 means no stamp.
    const uint64_t t = platformState().inputTime;
    return t ? tickOfEventTime(t) : getTickCount();
}

CursorHandle loadStandardCursor(int id)
{
    platformInitialise();
    Qt::CursorShape shape;
    switch (id) {
        case IDC_IBEAM:
            shape = Qt::IBeamCursor;
            break;
        case IDC_WAIT:
            shape = Qt::WaitCursor;
            break;
        case IDC_CROSS:
            shape = Qt::CrossCursor;
            break;
        case IDC_SIZEALL:
            shape = Qt::SizeAllCursor;
            break;
        case IDC_HAND:
            shape = Qt::PointingHandCursor;
            break;
        case IDC_NO:
            shape = Qt::ForbiddenCursor;
            break;
        case IDC_SIZEWE:
            shape = Qt::SizeHorCursor;
            break;
        case IDC_SIZENS:
            shape = Qt::SizeVerCursor;
            break;
        default:
            shape = Qt::ArrowCursor;
            break;
    }
    // Keyed by shape, so every unlisted id shares the arrow. Callers share these handles: passing
    // one to destroyCursor would leave a dead pointer in the cache.
    static std::map<int, CursorHandle>* cache = new std::map<int, CursorHandle>;
    CursorHandle& c = (*cache)[static_cast<int>(shape)];
    if (!c) {
        c = new NativeCursor;
        c->cursor = new QCursor(shape);
    }
    return c;
}

// The caller owns the result and frees it with destroyCursor. Pixels are copied row by row into
// the image's own lines; a hot spot outside the picture is clamped, so x = 40 in a 32-pixel width
// becomes 31.
CursorHandle createCursorFromPixels(const uint32_t* argb, int width, int height, int hotX, int hotY)
{
    if (!argb || width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
    platformInitialise();
    QImage img(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), argb + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<size_t>(width) * 4);
    auto* c = new NativeCursor;
    c->cursor =
        new QCursor(QPixmap::fromImage(img), std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1));
    return c;
}

CursorHandle createCursorFromMasks(const uint8_t* andMask, const uint8_t* xorMask, int width, int height,
                                   int hotX, int hotY)
{
    if (!andMask || !xorMask || width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
    // Rows are padded to 16 bits: width 17 takes 4 bytes.
    int rowBytes = (width + 15) / 16 * 2;
    std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t byte = static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + static_cast<size_t>(x / 8);
            int bit = 7 - (x & 7);
            bool a = (andMask[byte] >> bit) & 1, xo = (xorMask[byte] >> bit) & 1;
            uint32_t v;
            if (a && !xo)
                v = 0;
            else if (!a && !xo)
                v = 0xff000000u;
            else if (!a && xo)
                v = 0xffffffffu;
            else
                v = 0xff000000u;
            px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = v;
        }
    return createCursorFromPixels(px.data(), width, height, hotX, hotY);
}

namespace {
// Little-endian read without a bounds check, so callers test the size first. Going through uint8_t
// stops a byte of 0x80 or more from sign-extending into the higher bits.
uint32_t rd32(const QByteArray& b, qsizetype o)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[o])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[o + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[o + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[o + 3])) << 24);
}
uint16_t rd16(const QByteArray& b, qsizetype o)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[o]) | (static_cast<uint8_t>(b[o + 1]) << 8));
}
}  // namespace

CursorHandle loadCursorFile(const char* pathUtf8)
{
    if (!pathUtf8) return nullptr;
    QFile f(QString::fromUtf8(pathUtf8));
    if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 20)) return nullptr;
    QByteArray b = f.readAll();
    // Icon directory: reserved 0, type 2 (cursor), count; entries of 16 bytes.
    if (b.size() < 22 || rd16(b, 0) != 0 || rd16(b, 2) != 2 || rd16(b, 4) == 0) return nullptr;
    // Only the first directory entry is used; its hot spot sits at bytes 4 and 6 of the entry.
    int hotX = rd16(b, 6 + 4), hotY = rd16(b, 6 + 6);
    uint32_t size = rd32(b, 6 + 8), offset = rd32(b, 6 + 12);
    // Comparing size with what remains after offset avoids the overflow that offset + size could
    // have.
    if (offset >= static_cast<uint32_t>(b.size()) || size > static_cast<uint32_t>(b.size()) - offset)
        return nullptr;
    QByteArray img = b.mid(offset, size);
    if (img.size() >= 8 && img.startsWith("\x89PNG")) {
        QImage png;
        if (!png.loadFromData(img, "PNG")) return nullptr;
        png = png.convertToFormat(QImage::Format_ARGB32);
        std::vector<uint32_t> px(static_cast<size_t>(png.width()) * static_cast<size_t>(png.height()));
        for (int y = 0; y < png.height(); ++y)
            std::memcpy(&px[static_cast<size_t>(y) * static_cast<size_t>(png.width())], png.constScanLine(y),
                        static_cast<size_t>(png.width()) * 4);
        return createCursorFromPixels(px.data(), png.width(), png.height(), hotX, hotY);
    }
    if (img.size() < 40 || rd32(img, 0) < 40) return nullptr;
    int32_t w = static_cast<int32_t>(rd32(img, 4)), h2 = static_cast<int32_t>(rd32(img, 8));
    int bpp = rd16(img, 14);
    uint32_t hdr = rd32(img, 0);
    if (w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || hdr > static_cast<uint32_t>(img.size())) return nullptr;
    // The stored height counts the colour rows and the mask rows together: 64 means a 32-row
    // picture.
    int h = h2 / 2;
    if (h <= 0) return nullptr;
    uint32_t colours = rd32(img, 32);
    // A zero count stands for the full palette, so 4 bits per pixel gives 16 entries.
    if (bpp <= 8 && colours == 0) colours = 1u << bpp;
    if (bpp > 8) colours = 0;
    if (colours > 256) return nullptr;
    qsizetype pal = hdr, data = pal + static_cast<qsizetype>(colours) * 4;
    // Colour and mask rows are each padded to 4 bytes: 17 pixels at 24 bits are 51 bytes, stored
    // as 52.
    qsizetype xorRow = ((static_cast<qsizetype>(w) * bpp + 31) / 32) * 4;
    qsizetype andRow = ((w + 31) / 32) * 4;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
    // Every palette, colour and mask read in the loop below relies on this check.
    if (data + xorRow * h + andRow * h > img.size()) return nullptr;
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so output row 0 reads the last stored one.
        qsizetype row = data + xorRow * (h - 1 - y);
        qsizetype arow = data + xorRow * h + andRow * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint32_t c;
            if (bpp == 32) {
                c = rd32(img, row + x * 4);
            } else if (bpp == 24) {
                c = 0xff000000u | static_cast<uint32_t>(static_cast<uint8_t>(img[row + x * 3])) |
                    (static_cast<uint32_t>(static_cast<uint8_t>(img[row + x * 3 + 1])) << 8) |
                    (static_cast<uint32_t>(static_cast<uint8_t>(img[row + x * 3 + 2])) << 16);
            } else {
                int per = 8 / bpp;
                uint8_t byte = static_cast<uint8_t>(img[row + x / per]);
                // The leftmost pixel is in the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0.
                int shift = 8 - bpp * (x % per + 1);
                uint32_t idx = (byte >> shift) & ((1u << bpp) - 1);
                c = idx < colours ? (0xff000000u | (rd32(img, pal + idx * 4) & 0xffffff)) : 0xff000000u;
            }
            bool transparent = (static_cast<uint8_t>(img[arow + x / 8]) >> (7 - (x & 7))) & 1;
            if (bpp != 32 && transparent) c = 0;
            // A 32-bit pixel keeps its own alpha unless that is 0 and the mask marks it opaque:
            // 0x00123456 then becomes 0xff123456. Without this, images that leave the alpha byte
            // empty would be invisible.
            if (bpp == 32 && (c >> 24) == 0 && !transparent) c |= 0xff000000u;
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = c;
        }
    }
    return createCursorFromPixels(px.data(), w, h, hotX, hotY);
}

void destroyCursor(CursorHandle cursor)
{
    if (!cursor) return;
    delete cursor->cursor;
    delete cursor;
}

bool shellOpen(const char* pathOrUrlUtf8)
{
    if (!pathOrUrlUtf8 || !*pathOrUrlUtf8 || !platformInitialise()) return false;
    QString s = QString::fromUtf8(pathOrUrlUtf8);
    // Only text containing "://" is parsed as an address; fromLocalFile keeps characters such as
    // '#' as part of a file name.
    QUrl url = s.contains("://") ? QUrl(s) : QUrl::fromLocalFile(s);
    return QDesktopServices::openUrl(url);
}

bool shellOpenAt(const char* pathUtf8, const char* fragment)
{
    if (!pathUtf8 || !*pathUtf8 || !platformInitialise()) return false;
    QUrl url = QUrl::fromLocalFile(QString::fromUtf8(pathUtf8));
    // Set apart from the path, since a '#' joined to it would count as part of the file name.
    if (fragment && *fragment) url.setFragment(QString::fromUtf8(fragment));
    return QDesktopServices::openUrl(url);
}

std::string sjisToUi(std::string_view sjis)
{
    return cp932ToUtf8(sjis);
}
std::string uiToSjis(std::string_view utf8)
{
    return utf8ToCp932(utf8);
}
