/*
 * Stores a document as a small header, an uncompressed thumbnail and one deflated 32-bit image per
 * layer, and reads it back. A layer's density travels in the fourth byte of each pixel, and
 * reading takes back that byte alone. Writing goes through the layers in order, either with images
 * deflated ahead on several threads or one at a time straight into the sink. Reading appends the
 * layers while their compressed images are gathered, and inflates them in batches. Once reading
 * has begun to replace the document, a failure leaves it blank.
 */
#include "formats/tnr_format.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/layer_memory.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "formats/blank_document.h"
#include "formats/byte_source.h"
#include "formats/decode_limits.h"
#include "formats/layer_compress.h"
#include "formats/layer_deflate.h"
#include "formats/layer_inflate.h"
#include "formats/zlib_stream.h"

namespace {

// Seven characters; the zero byte that follows them in the file is written and tested separately.
const char kMagic[7] = {'T', 'N', 'R', 'D', 'A', 'T', 'A'};
constexpr int kThumbMax = 90;

// A layer image record (32-bit pixels, rows from the bottom of the picture up) into the plane: the
// transparency of each pixel is its density. Inflated a band of rows at a time, so that memory is
// only spent where the layer holds ink. Partial when the record is damaged in any way.
InflateOutcome inflateLayerImage(const uint8_t* bytes, uint32_t size, DensityPlane& plane,
                                 std::vector<uint8_t>& scratch)
{
    MemorySource src(bytes, size);
    const int32_t band = TileOccupancy::TileSize;
    const size_t rowBytes = size_t(plane.width) * 4, stride = size_t(plane.stride);
    try {
        // One buffer for both: a band of 32-bit rows, and behind it a band of density rows. The
        // zero fill keeps the bytes between width and stride at 0.
        scratch.assign((rowBytes + stride) * size_t(band), 0);
    } catch (const std::bad_alloc&) {
        return InflateOutcome::Failed;
    }
    uint8_t* density = scratch.data() + rowBytes * size_t(band);
    int32_t stored = 0;  // rows of the picture taken so far, from the bottom
    const bool ok = inflateRecordInPieces(
        src, size, rowBytes * size_t(plane.height), rowBytes * size_t(band), [&] { return scratch.data(); },
        [&](const uint8_t* pixels, size_t n) {
            // A piece can be shorter than a band, so the rows are counted from its size.
            const int32_t count = int32_t(n / rowBytes);
            for (int32_t r = 0; r < count; ++r) {
                const uint8_t* p = pixels + size_t(r) * rowBytes + 3;
                // The rows arrive bottom first and are turned over within the piece: of 64 rows,
                // the first goes to row 63.
                uint8_t* d = density + size_t(count - 1 - r) * stride;
                for (int32_t x = 0; x < plane.width; ++x) d[x] = p[size_t(x) * 4];
            }
            stored += count;
            // The piece is placed by its top row. With 100 rows in pieces of 64, the first starts
            // at row 100 - 64 = 36 and the remaining 36 rows start at row 0.
            plane.storeRows(plane.height - stored, count, density);
        });
    // Done for a damaged record too; the rows inflated before the damage stay in the plane.
    tidyLayerMemory(plane);
    return ok ? InflateOutcome::Whole : InflateOutcome::Partial;
}

}  // namespace

// Fits the picture into a square of kThumbMax without enlarging it. Both sides must be positive,
// as they are used as divisors.
void tnrThumbnailSize(int width, int height, int& tw, int& th)
{
    if (width <= kThumbMax && height <= kThumbMax) {
        tw = width;
        th = height;
        return;
    }
    // The width that goes with the full height. For 400 x 200 it is 400 * 90 / 200 = 180, too
    // wide, so the width becomes 90 and the height 200 * 90 / 400 = 45.
    int e = int(int64_t(width) * kThumbMax / height);
    if (e >= kThumbMax) {
        tw = kThumbMax;
        th = int(int64_t(height) * kThumbMax / width);
    } else {
        tw = e;
        th = kThumbMax;
    }
}

bool tnrThumbnailPossible(int width, int height)
{
    // The division rounds down, so a very long picture loses its short side: 10000 x 100 would
    // become 90 x 0. writeTnr refuses such a document.
    int tw, th;
    tnrThumbnailSize(width, height, tw, th);
    return tw > 0 && th > 0;
}

bool writeTnr(ByteSink& sink, const Document& doc, uint32_t imageBkCol,
              const std::function<void()>& progressStep, int threads)
{
    // The header stores both sides in 16 bits.
    if (doc.width <= 0 || doc.height <= 0 || doc.width > 0xffff || doc.height > 0xffff) return false;
    Image32 work;
    if (!work.create(doc.width, doc.height)) return false;
    // Each worker needs a layer image of its own: keep them within about 768 MB together.
    const uint64_t imageBytes = uint64_t(doc.width) * uint64_t(doc.height) * 4;
    // A canvas of 4000 x 4000 takes 64,000,000 bytes per image, which allows 12 threads. A canvas
    // beyond the whole budget still gets one.
    const int memoryThreads = int(std::max<uint64_t>(1, (uint64_t(768) << 20) / imageBytes));
    threads = std::min(threads, memoryThreads);
    std::unique_ptr<LayerDeflater> ahead;
    if (threads > 1 && doc.layerCount() > 1) {
        // Runs on worker threads. Each call has its own image and sink and shares nothing but doc,
        // which must not change during the write.
        auto job = [&doc](int i, std::vector<uint8_t>& out) {
            const Layer& layer = *doc.layers[size_t(i)];
            Image32 image;
            if (layer.plane.isEmpty() || layer.plane.width != doc.width || layer.plane.height != doc.height ||
                !image.create(doc.width, doc.height))
                return false;
            if (!image.fillWithPlaneAlpha(layer.plane, layer.colour)) return false;
            MemorySink s;
            if (deflateLayer(s, image.pixels, image.pixelCount() * 4) < 0) return false;
            out.swap(s.bytes);
            return true;
        };
        // If this allocation fails, ahead stays null and the layers are deflated one by one below.
        ahead.reset(new (std::nothrow) LayerDeflater(doc, job, threads));
    }

    auto write = [&]() -> bool {
        uint8_t head[22];
        std::memcpy(head, kMagic, 7);
        head[7] = 0;
        // The number of bytes in the five fields that follow. The reader accepts a larger value
        // and skips the surplus.
        storeU32le(head + 8, 10);
        storeU16le(head + 12, uint16_t(doc.width));
        storeU16le(head + 14, uint16_t(doc.height));
        storeU16le(head + 16, uint16_t(doc.layerCount()));
        storeU16le(head + 18, uint16_t(doc.nextLayerNumber));
        storeU16le(head + 20, uint16_t(doc.currentIndex));
        if (!sink.write(head, sizeof head)) return false;

        int tw, th;
        tnrThumbnailSize(doc.width, doc.height, tw, th);
        {
            // Scoped, so the thumbnail's memory is released before the layers are written.
            Image32 thumb;
            // The composite goes into the work image, which the layers overwrite afterwards.
            if (tw <= 0 || th <= 0 || !flatten(doc, work, imageBkCol) || !thumb.create(tw, th)) return false;
            thumb.stretchFrom(work);
            uint8_t t[8];
            storeU16le(t, uint16_t(tw));
            storeU16le(t + 2, uint16_t(th));
            storeU32le(t + 4, uint32_t(tw) * uint32_t(th) * 4);
            if (!sink.write(t, 8) || !sink.write(thumb.pixels, thumb.pixelCount() * 4)) return false;
        }
        // The size of a layer record: 32 bytes of name, a zero, opacity and flags.
        if (!sink.writeU32le(35)) return false;

        for (int i = 0; i < doc.layerCount(); ++i) {
            const Layer& layer = *doc.layers[size_t(i)];
            if (layer.plane.isEmpty() || layer.plane.width != doc.width || layer.plane.height != doc.height)
                return false;
            uint8_t rec[35];
            std::memcpy(rec, layer.name, 32);
            rec[32] = 0;
            rec[33] = layer.opacity;
            rec[34] = layer.flags;
            if (!sink.write(rec, sizeof rec)) return false;
            if (ahead) {
                // Layers are taken in the order of the file, whichever was finished first; a null
                // result ends the write.
                const std::vector<uint8_t>* bytes = ahead->take(i);
                if (!bytes || bytes->size() > 0xffffffffu || !sink.writeU32le(uint32_t(bytes->size())) ||
                    !sink.write(bytes->data(), bytes->size()))
                    return false;
                ahead->release(i);
                if (progressStep) progressStep();
                continue;
            }
            if (!work.fillWithPlaneAlpha(layer.plane, layer.colour)) return false;
            // The compressed size is known only after deflating, so a zero is written here and
            // patched afterwards. The sink must therefore allow changes behind its end.
            uint64_t sizePos = sink.position();
            if (!sink.writeU32le(0)) return false;
            int64_t n = deflateLayer(sink, work.pixels, work.pixelCount() * 4);
            if (n < 0 || n > 0xffffffffLL || !sink.patchU32le(sizePos, uint32_t(n))) return false;
            if (progressStep) progressStep();
        }
        return sink.ok();
    };
    return ahead ? ahead->run(write) : write();
}

bool writeTnrFile(const std::string& path, const Document& doc, uint32_t imageBkCol,
                  const std::function<void()>& progressStep, int threads)
{
    FileSink sink;
    if (!sink.open(path)) return false;
    // commit is reached only after a complete write; any failure goes to abort.
    if (!writeTnr(sink, doc, imageBkCol, progressStep, threads)) {
        sink.abort();
        return false;
    }
    return sink.commit();
}

namespace {

bool readMagic(ByteSource& src)
{
    uint8_t b[8];
    return src.read(b, 8) && std::memcmp(b, kMagic, 7) == 0 && b[7] == 0;
}

}  // namespace

bool readTnr(ByteSource& src, Document& doc, bool* documentReset, bool* memoryShort)
{
    // Set before the first possible return, so the caller can rely on them whatever the result.
    // Either pointer may be null.
    if (documentReset) *documentReset = false;
    if (memoryShort) *memoryShort = false;
    if (!readMagic(src)) return false;
    uint32_t s;
    uint8_t f[10];
    // A header of 14 bytes would have its first 10 read and the other 4 skipped.
    if (!src.readU32le(s) || s < 10 || !src.read(f, 10) || !src.skip(s - 10)) return false;
    const uint16_t w = loadU16le(f), h = loadU16le(f + 2), count = loadU16le(f + 4);
    const uint16_t next = loadU16le(f + 6), current = loadU16le(f + 8);
    uint32_t t, info;
    // The thumbnail is passed over by its byte count; its width and height are not looked at.
    if (!src.skip(4) || !src.readU32le(t) || !src.skip(t) || !src.readU32le(info) || info < 35) return false;
    if (w < 1 || h < 1 || w > Document::MaxSize || h > Document::MaxSize) return false;
    // Tested while the document is still untouched, so a refusal for lack of memory costs the
    // caller nothing.
    if (!documentFitsMachine(w, h, count, 1)) {
        if (memoryShort) *memoryShort = true;
        return false;
    }
    if (!doc.create(w, h, false)) return false;
    // The former content is gone from here on, so every later failure has to go through fail.
    if (documentReset) *documentReset = true;

    auto fail = [&] {
        resetToBlankDocument(doc);
        return false;
    };
    // The layer images are inflated on several threads, a batch of records at a time; any damage
    // fails the read, whichever record shows it first.
    LayerInflater inflater(inflateLayerImage);
    // Inflates the records gathered so far into their planes. True when each one came out whole
    // and uncut; running out of memory counts as a failure.
    auto inflateAndJudgeHeld = [&] {
        bool ok = true;
        try {
            for (const LayerInflater::Outcome& o : inflater.inflateHeld())
                ok = ok && o.outcome == InflateOutcome::Whole && !o.cut;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        return ok;
    };
    for (unsigned i = 0; i < count; ++i) {
        Layer* layer = doc.appendLayer(false);
        if (!layer) return fail();
        uint8_t rec[35];
        uint32_t d;
        // Record fields beyond the 35 known bytes are skipped, then the compressed size follows.
        if (!src.read(rec, sizeof rec) || !src.skip(info - 35) || !src.readU32le(d)) return fail();
        layer->setNameField(reinterpret_cast<const char*>(rec));
        layer->opacity = std::min<uint8_t>(rec[33], LayerOpacityMax);
        // Flag bits other than visibility are dropped.
        layer->flags = rec[34] & LayerFlagVisible;
        // The size is held against what the source still has before the record is gathered, so a
        // false size cannot claim memory. The plane is filled later, when its batch is inflated.
        if (d > src.remaining() || !inflater.add(src, d, layer->plane, int(i))) return fail();
        if (inflater.full() && !inflateAndJudgeHeld()) return fail();
    }
    // The records gathered since the last full batch are still waiting.
    if (!inflateAndJudgeHeld()) return fail();
    // A file without layers opens with one empty layer, so that there is something to select.
    if (count == 0 && !doc.appendLayer(false)) return fail();
    doc.nextLayerNumber = next;
    // An index beyond the last layer selects the first.
    doc.select(current < doc.layerCount() ? current : 0);
    return true;
}

bool readTnrFile(const std::string& path, Document& doc, bool* documentReset, bool* memoryShort)
{
    // Repeated from readTnr because that is not reached when the file cannot be opened.
    if (documentReset) *documentReset = false;
    if (memoryShort) *memoryShort = false;
    FileSource src;
    return src.open(path) && readTnr(src, doc, documentReset, memoryShort);
}

bool readTnrThumbnail(ByteSource& src, Image32& image)
{
    if (!readMagic(src)) return false;
    uint32_t s, t;
    uint16_t tw, th;
    if (!src.readU32le(s) || !src.skip(s) || !src.readU16le(tw) || !src.readU16le(th) || !src.readU32le(t))
        return false;
    // The byte count must match the size exactly. The product is taken in 64 bits, as 65535 x
    // 65535 x 4 does not fit 32.
    if (tw == 0 || th == 0 || t == 0 || uint64_t(t) != uint64_t(tw) * th * 4 || t > src.remaining())
        return false;
    // Read into a local image and swapped in at the end, so a failure leaves the caller's image as
    // it was.
    Image32 img;
    if (!img.create(tw, th) || !src.read(img.pixels, t)) return false;
    image.swap(img);
    return true;
}

bool readTnrThumbnailFile(const std::string& path, Image32& image)
{
    FileSource src;
    return src.open(path) && readTnrThumbnail(src, image);
}
