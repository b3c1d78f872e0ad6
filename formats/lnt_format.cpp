#include "formats/lnt_format.h"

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
#include "formats/parallel_deflate.h"
#include "formats/plane_deflate.h"
#include "formats/zlib_stream.h"

namespace {

const char kMagic[7] = {'L', 'N', 'T', 'F', 'D', 'A', 'T'};
constexpr int kLevel = 6;

bool writeRecordHead(ByteSink& sink, const Layer& layer)
{
    uint8_t head[38];
    std::memcpy(head, layer.name, 32);
    head[32] = layer.opacity;
    head[33] = layer.flags;
    storeU32le(head + 34, layer.colour & 0x00ffffffu);
    return sink.write(head, sizeof head);
}

bool writeZeroRunLayer(ByteSink& sink, const DensityPlane& plane)
{
    const Rect r{0, 0, plane.width, plane.height};
    size_t n = plane.zeroRunSize(r);
    if (n > 0xffffffffu) return false;
    std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[n ? n : 1]);
    if (!buf) return false;
    plane.zeroRunEncode(r, buf.get());
    return sink.writeU32le(uint32_t(n)) && sink.write(buf.get(), n);
}

// The composite's zlib stream, made in blocks on the save's threads (the bytes depend on the block
// size only, so the file is the same for any number of threads).
bool deflatePreview(ByteSink& sink, const Image32& composite, int threads, uint64_t& written)
{
    const uint8_t* bytes = composite.bytes();
    written = 0;
    return deflateParallel(
        composite.pixelCount() * 4,
        [bytes](uint64_t offset, size_t count, uint8_t* dst) { std::memcpy(dst, bytes + offset, count); },
        kLevel, std::max(threads, 1),
        [&](const uint8_t* data, size_t count) {
            written += count;
            return sink.write(data, count);
        });
}

void writePreview(ByteSink& sink, const Document& doc, const LntWriteOptions& options, bool& failed)
{
    uint64_t sizePos = sink.position();
    if (!sink.writeU32le(0)) {
        failed = true;
        return;
    }
    Image32 composite;
    if (!flatten(doc, composite, options.imageBkCol)) return;  // no preview; the save goes on
    uint64_t written = 0;
    if (!deflatePreview(sink, composite, options.threads, written)) {
        // Nothing written means zlib could not start: no preview, as without the composite.
        failed = written > 0 || !sink.ok();
        return;
    }
    if (written > 0xffffffffu || !sink.patchU32le(sizePos, uint32_t(written))) failed = true;
}

}  // namespace

bool writeLnt(ByteSink& sink, const Document& doc, const LntWriteOptions& options)
{
    if (doc.width <= 0 || doc.height <= 0 || doc.width > 0xffff || doc.height > 0xffff) return false;
    uint8_t head[19];
    std::memcpy(head, kMagic, 7);
    head[7] = 0;
    storeU16le(head + 8, uint16_t(doc.width));
    storeU16le(head + 10, uint16_t(doc.height));
    storeU16le(head + 12, uint16_t(doc.layerCount()));
    storeU16le(head + 14, uint16_t(doc.nextLayerNumber));
    storeU16le(head + 16, uint16_t(doc.currentIndex));
    head[18] = options.zeroRun ? 1 : 0;
    if (!sink.write(head, sizeof head)) return false;
    // zlib layers may be compressed ahead on the machine's pool, starting while the preview is
    // made; they come back in order.
    std::unique_ptr<LayerDeflater> ahead;
    if (!options.zeroRun && options.threads > 1 && doc.layerCount() > 1)
        ahead.reset(new (std::nothrow) LayerDeflater(doc, options.threads));
    auto write = [&]() -> bool {
        bool failed = false;
        if (options.zeroRun || options.omitPreview) {
            if (!sink.writeU32le(0)) return false;
        } else {
            writePreview(sink, doc, options, failed);
            if (failed) return false;
        }

        for (int i = 0; i < doc.layerCount(); ++i) {
            const Layer& layer = *doc.layers[size_t(i)];
            const DensityPlane& plane = layer.plane;
            if (plane.isEmpty() || plane.width != doc.width || plane.height != doc.height) return false;
            if (!writeRecordHead(sink, layer)) return false;
            if (options.zeroRun) {
                if (!writeZeroRunLayer(sink, plane)) return false;
            } else if (ahead) {
                const std::vector<uint8_t>* bytes = ahead->take(i);
                if (!bytes || bytes->size() > 0xffffffffu || !sink.writeU32le(uint32_t(bytes->size())) ||
                    !sink.write(bytes->data(), bytes->size()))
                    return false;
                ahead->release(i);
            } else {
                uint64_t sizePos = sink.position();
                if (!sink.writeU32le(0)) return false;
                int64_t n = deflatePlane(sink, plane);
                if (n < 0 || n > 0xffffffffLL || !sink.patchU32le(sizePos, uint32_t(n))) return false;
            }
            if (options.progressStep) options.progressStep();
        }
        return sink.ok();
    };
    return ahead ? ahead->run(write) : write();
}

bool writeLntFile(const std::string& path, const Document& doc, const LntWriteOptions& options)
{
    FileSink sink;
    if (!sink.open(path)) return false;
    if (!writeLnt(sink, doc, options)) {
        sink.abort();
        return false;
    }
    return sink.commit();
}

namespace {

struct LntHeader {
    uint16_t width, height, layerCount, nextLayer, current;
    uint8_t encoding;
    uint32_t previewSize;
};

bool readHeader(ByteSource& src, LntHeader& h)
{
    uint8_t b[23];
    if (!src.read(b, sizeof b) || std::memcmp(b, kMagic, 7) != 0 || b[7] != 0) return false;
    h.width = loadU16le(b + 8);
    h.height = loadU16le(b + 10);
    h.layerCount = loadU16le(b + 12);
    h.nextLayer = loadU16le(b + 14);
    h.current = loadU16le(b + 16);
    h.encoding = b[18];
    h.previewSize = loadU32le(b + 19);
    return true;
}

// Zero-run data of one layer: n bytes decoded into the plane.
InflateOutcome readZeroRunLayer(const uint8_t* bytes, uint32_t n, DensityPlane& plane, std::vector<uint8_t>&)
{
    if (n == 0) return InflateOutcome::Partial;
    const Rect r{0, 0, plane.width, plane.height};
    // Data that ends before the plane is full leaves the rest of it empty.
    const bool whole = plane.zeroRunDecodeBounded(r, bytes, bytes + n);
    tidyLayerMemory(plane);
    return whole ? InflateOutcome::Whole : InflateOutcome::Partial;
}

// A zlib layer record through a band of whole rows, so that the plane only spends memory where
// the rows hold ink. Partial: the record is damaged; the rows it still gave are in the plane, the
// rest stays empty, and src is after the record's `size` bytes.
InflateOutcome inflateLayerInBands(ByteSource& src, uint32_t size, DensityPlane& plane,
                                   std::vector<uint8_t>& band)
{
    const size_t bandBytes = size_t(plane.stride) * TileOccupancy::TileSize;
    try {
        band.resize(bandBytes);
    } catch (const std::bad_alloc&) {
        return InflateOutcome::Failed;
    }
    const uint64_t start = src.position();
    // A band goes straight into the plane when the band above it was inked all over, else through
    // the buffer.
    int32_t y = 0;
    bool direct = false;
    auto denseAbove = [&] {
        if (y == 0) return false;
        const TileOccupancy& t = plane.occupancy();
        const uint8_t* f = t.rowFlags((y - 1) >> TileOccupancy::TileShift);
        return LayerMemoryPolicy::bandInkedAllOver(size_t(std::count(f, f + t.columns(), uint8_t(1))),
                                                   size_t(t.columns()));
    };
    const bool ok = inflateRecordInPieces(
        src, size, plane.byteSize(), bandBytes,
        [&] {
            direct = denseAbove();
            return direct ? plane.prepareRows(y, std::min<int32_t>(TileOccupancy::TileSize, plane.height - y))
                          : band.data();
        },
        [&](const uint8_t* rows, size_t n) {
            const int32_t count = int32_t(n / size_t(plane.stride));
            if (direct)
                plane.adoptRows(y, count);
            else
                plane.storeRows(y, count, rows);
            y += count;
        });
    tidyLayerMemory(plane);
    if (ok) return InflateOutcome::Whole;
    const uint64_t used = src.position() - start;
    if (used < size) src.skip(std::min<uint64_t>(size - used, src.remaining()));
    return InflateOutcome::Partial;
}

// A zlib layer record: a big plane (LayerMemoryPolicy::WholeDecodeBytes) decoded whole at once into
// a plane of its own (several times faster than zlib) and stored where it holds ink; smaller planes,
// which the bands keep in cache, and records that do not decode whole go through the bands, which
// keep what a damaged record still gives.
InflateOutcome inflateLayer(const uint8_t* bytes, uint32_t size, DensityPlane& plane,
                            std::vector<uint8_t>& scratch)
{
    DensityPlane whole;
    if (plane.byteSize() >= LayerMemoryPolicy::WholeDecodeBytes && whole.create(plane.width, plane.height)) {
        whole.expectDense();  // the decoder writes every byte: huge pages, far fewer faults
        size_t produced = 0;
        if (inflateWhole(bytes, size, whole.rawData(), whole.byteSize(), produced) &&
            produced == whole.byteSize()) {
            plane.storeRows(0, plane.height, whole.row(0));
            tidyLayerMemory(plane);
            return InflateOutcome::Whole;
        }
    }
    MemorySource src(bytes, size);
    return inflateLayerInBands(src, size, plane, scratch);
}

// Reads the layer records. With recover set, damage ends nothing that can still be read: damaged
// gets the record numbers (from the bottom) of incomplete layers and missing the records the file
// no longer holds. Without it, damage fails the read.
bool readLayers(ByteSource& src, Document& doc, const LntHeader& h, bool recover, std::vector<int>& damaged,
                int& missing)
{
    // Records are decoded on several threads, a batch at a time; damage is judged in record order
    // once a batch is done, as if they had been decoded one after another.
    LayerInflater inflater(h.encoding == 0 ? LayerInflater::Decode(inflateLayer)
                                           : LayerInflater::Decode(readZeroRunLayer));
    auto judge = [&](int record, InflateOutcome got, bool cut) {
        if (got == InflateOutcome::Failed) return false;
        if (got == InflateOutcome::Partial || cut) {
            if (!recover) return false;
            damaged.push_back(record);
        }
        return true;
    };
    auto inflateAndJudgeHeld = [&] {
        bool ok = true;
        for (const LayerInflater::Outcome& o : inflater.inflateHeld())
            ok = ok && judge(o.record, o.outcome, o.cut);
        return ok;
    };
    for (unsigned i = 0; i < h.layerCount; ++i) {
        uint8_t rec[42];
        if (!src.read(rec, sizeof rec)) {
            if (!inflateAndJudgeHeld() || !recover || i == 0)
                return false;  // nothing of any layer is left to keep
            missing = int(h.layerCount - i);
            return true;
        }
        Layer* layer = doc.appendLayer(false);
        if (!layer) return false;
        layer->setNameField(reinterpret_cast<const char*>(rec));
        layer->opacity = std::min<uint8_t>(rec[32], LayerOpacityMax);
        layer->flags = rec[33];
        layer->colour = loadU32le(rec + 34) & 0x00ffffffu;
        const uint32_t d = loadU32le(rec + 38);
        const bool cut = d > src.remaining();
        // The record is cut when the file ends inside it; the inflater tells so with its outcome.
        if (!inflater.add(src, d, layer->plane, int(i))) return false;
        if ((cut || inflater.full()) && !inflateAndJudgeHeld()) return false;
        if (cut) {
            missing = int(h.layerCount - i - 1);
            return true;
        }
    }
    if (!inflateAndJudgeHeld()) return false;
    if (h.layerCount == 0 && !doc.appendLayer(false)) return false;
    return true;
}

}  // namespace

bool readLnt(ByteSource& src, Document& doc, bool* documentReset, LntDamage* damage, bool* memoryShort)
{
    if (documentReset) *documentReset = false;
    if (memoryShort) *memoryShort = false;
    LntHeader h;
    if (!readHeader(src, h) || !src.skip(h.previewSize)) return false;
    if (h.width < 1 || h.height < 1 || h.width > Document::MaxSize || h.height > Document::MaxSize)
        return false;
    if (!documentFitsMachine(h.width, h.height, h.layerCount, 0)) {
        if (memoryShort) *memoryShort = true;
        return false;
    }
    if (!doc.create(h.width, h.height, false)) return false;
    if (documentReset) *documentReset = true;
    std::vector<int> damaged;
    int missing = 0;
    bool ok;
    try {
        ok = readLayers(src, doc, h, damage != nullptr, damaged, missing);
    } catch (const std::bad_alloc&) {
        ok = false;  // no room to note a damaged layer
    }
    if (!ok) {
        resetToBlankDocument(doc);
        return false;
    }
    if (damage) {
        damage->incompleteLayers.clear();
        for (auto it = damaged.rbegin(); it != damaged.rend(); ++it)
            damage->incompleteLayers.push_back(doc.layerCount() - 1 - *it);
        damage->missingLayers = missing;
    }
    doc.nextLayerNumber = h.nextLayer;
    doc.select(h.current < doc.layerCount() ? h.current : 0);
    return true;
}

bool readLntFile(const std::string& path, Document& doc, bool* documentReset, LntDamage* damage,
                 bool* memoryShort)
{
    if (documentReset) *documentReset = false;
    if (memoryShort) *memoryShort = false;
    FileSource src;
    return src.open(path) && readLnt(src, doc, documentReset, damage, memoryShort);
}

bool readLntPreview(ByteSource& src, Image32& image)
{
    LntHeader h;
    if (!readHeader(src, h) || h.previewSize == 0) return false;
    if (h.width < 1 || h.height < 1 || h.width > Document::MaxSize || h.height > Document::MaxSize)
        return false;
    if (h.previewSize > src.remaining()) return false;
    Image32 img;
    if (!img.create(h.width, h.height)) return false;
    if (!inflateRecord(src, h.previewSize, img.bytes(), img.pixelCount() * 4)) return false;
    image.swap(img);
    return true;
}

bool readLntPreviewHeader(ByteSource& src, int32_t& width, int32_t& height, uint32_t& previewSize)
{
    LntHeader h;
    if (!readHeader(src, h) || h.previewSize == 0) return false;
    if (h.width < 1 || h.height < 1 || h.width > Document::MaxSize || h.height > Document::MaxSize)
        return false;
    if (h.previewSize > src.remaining()) return false;
    width = h.width;
    height = h.height;
    previewSize = h.previewSize;
    return true;
}

bool readLntPreviewFile(const std::string& path, Image32& image)
{
    FileSource src;
    return src.open(path) && readLntPreview(src, image);
}
