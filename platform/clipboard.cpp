// Clipboard of bitmap blocks through QClipboard.

#include "platform/clipboard.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <cstring>

#include "core/image32.h"
#include "platform/common_dialogs.h"
#include "platform/native_p.h"

namespace {

// Carries the block byte for byte. clipboardGetDib looks for this format first, so a block put by
// this program comes back without conversion.
const char* kRawMime = "application/x-linetta-dib";

// The picture of a valid block for other programs.
QImage imageOfBlock(const uint8_t* block, size_t size, const DibInfo& info)
{
    // A null image is returned on failure, and clipboardPutDib then leaves out the picture format
    // but still offers the block itself. Blocks of 32 bits keep their alpha; other depths are read
    // as opaque.
    Image32 img;
    if (!img.create(info.width, info.height)) return QImage();
    bool alpha = info.bitCount == 32;
    if (alpha ? !pasteDib32(block, size, img) : !pasteDibBitmap(block, size, img)) return QImage();
    QImage q;
    try {
        q = QImage(info.width, info.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    } catch (...) {
        return QImage();
    }
    if (q.isNull()) return q;
    for (int y = 0; y < info.height; ++y) {
        const uint32_t* src = img.row(y);
        auto* dst = reinterpret_cast<uint32_t*>(q.scanLine(y));
        // Format_RGB32 expects 0xff in the top byte, so it is filled in for pictures without
        // alpha.
        for (int x = 0; x < info.width; ++x) dst[x] = alpha ? src[x] : (src[x] | 0xff000000u);
    }
    return q;
}

// Pastes use at most the document's size from the top-left corner, so larger pictures are cut there
// before conversion instead of being held whole.
constexpr int kMaxPasteSide = 9000;

// Cuts, converts and copies the picture into an Image32, from which the block is built: 32-bit
// when the source has an alpha channel, 24-bit otherwise. False means that a step failed or the
// picture was empty.
bool blockOfImage(const QImage& source, std::vector<uint8_t>& out)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return false;
    bool alpha = source.hasAlphaChannel();
    // The sides are limited separately: 12000 x 5000 becomes 9000 x 5000. A picture within the
    // limit is not copied here, as QImage shares its pixels.
    QImage cut = (source.width() > kMaxPasteSide || source.height() > kMaxPasteSide)
                     ? source.copy(0, 0, std::min(source.width(), kMaxPasteSide),
                                   std::min(source.height(), kMaxPasteSide))
                     : source;
    if (cut.isNull()) return false;
    QImage q = cut.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (q.isNull()) return false;
    Image32 img;
    if (!img.create(q.width(), q.height())) return false;
    for (int y = 0; y < q.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(q.constScanLine(y));
        uint32_t* dst = img.row(y);
        // The reverse of imageOfBlock: the filler in the top byte of an opaque Qt pixel is
        // cleared.
        for (int x = 0; x < q.width(); ++x) dst[x] = alpha ? src[x] : (src[x] & 0x00ffffffu);
    }
    return buildDibBlock(img, alpha, out);
}

}  // namespace

bool clipboardPutDib(const uint8_t* block, size_t size)
{
    if (!block || !platformInitialise()) return false;
    DibInfo info;
    if (!parseDib(block, size, info)) return false;
    // Ownership passes to the clipboard in setMimeData, so this object must not be deleted here.
    // The block is validated beforehand, and nothing is put on the clipboard when that fails.
    auto* mime = new QMimeData;
    mime->setData(kRawMime, QByteArray(reinterpret_cast<const char*>(block), static_cast<qsizetype>(size)));
    QImage q = imageOfBlock(block, size, info);
    if (!q.isNull()) mime->setImageData(q);
    // A BMP file is the block behind a 14-byte file header.
    QByteArray bmp(14, 0);
    uint32_t fileSize = static_cast<uint32_t>(size + 14);
    // BMP counts the pixel offset from the start of the file, so an offset of 40 within the block
    // becomes 54. The header bytes not written here stay zero.
    uint32_t offset = static_cast<uint32_t>(14 + info.pixelOffset);
    bmp[0] = 'B';
    bmp[1] = 'M';
    std::memcpy(bmp.data() + 2, &fileSize, 4);
    std::memcpy(bmp.data() + 10, &offset, 4);
    bmp.append(reinterpret_cast<const char*>(block), static_cast<qsizetype>(size));
    mime->setData("image/bmp", bmp);
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

// Tries the program's own format, then BMP, then whatever picture Qt can decode. A format that is
// present but does not parse falls through to the next one, and out is replaced only when a block
// has been obtained.
bool clipboardGetDib(std::vector<uint8_t>& out)
{
    if (!platformInitialise()) return false;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return false;
    try {
        if (mime->hasFormat(kRawMime)) {
            QByteArray b = mime->data(kRawMime);
            DibInfo info;
            if (parseDib(reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size()),
                         info)) {
                out.assign(b.constBegin(), b.constEnd());
                return true;
            }
        }
        if (mime->hasFormat("image/bmp")) {
            QByteArray b = mime->data("image/bmp");
            // The size test guarantees at least one byte behind the file header, which is stripped
            // because the result has to start at the bitmap header.
            if (b.size() > 14 && b[0] == 'B' && b[1] == 'M') {
                const auto* p = reinterpret_cast<const uint8_t*>(b.constData()) + 14;
                size_t n = static_cast<size_t>(b.size()) - 14;
                DibInfo info;
                if (parseDib(p, n, info)) {
                    out.assign(p, p + n);
                    return true;
                }
            }
        }
        if (mime->hasImage()) {
            QImage q = qvariant_cast<QImage>(mime->imageData());
            // Built aside and swapped in on success, so a failed conversion does not leave a
            // partial block in out.
            std::vector<uint8_t> block;
            if (blockOfImage(q, block)) {
                out.swap(block);
                return true;
            }
        }
    } catch (...) {
        // An exception, such as running out of memory on a large picture, counts as having no
        // bitmap.
        return false;
    }
    return false;
}

bool SystemClipboard::clipboardHas(bool require32)
{
    // The whole block is fetched, and converted if need be, just to answer the question. The
    // message appears only when dibHas reports the wrong kind, so a clipboard without a bitmap
    // gives a silent false.
    std::vector<uint8_t> b;
    if (!clipboardGetDib(b)) return false;
    bool wrong = false;
    bool ok = dibHas(b.data(), b.size(), require32, &wrong);
    if (!ok && wrong)
        messageBox(nullptr, "ｲﾒｰｼﾞが32BITではありません", nullptr,
                   MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_TOPMOST);
    return ok;
}

bool SystemClipboard::pasteBitmap(Image32& image)
{
    std::vector<uint8_t> b;
    // The paste is attempted only after a block was fetched, so image is untouched when the
    // clipboard has none. paste32 works the same way.
    return clipboardGetDib(b) && pasteDibBitmap(b.data(), b.size(), image);
}

bool SystemClipboard::paste32(Image32& image)
{
    std::vector<uint8_t> b;
    return clipboardGetDib(b) && pasteDib32(b.data(), b.size(), image);
}

ClipboardSource& systemClipboard()
{
    // Created on first use and not destroyed, so the reference stays valid until the process ends.
    static SystemClipboard* c = new SystemClipboard;
    return *c;
}
