#include "formats/layer_compress.h"

#include <libdeflate.h>

#include <memory>
#include <new>

#include "formats/byte_sink.h"

namespace {

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Compresses into a buffer of `room` bytes; 0 when the stream does not fit (or memory is short).
size_t compressInto(libdeflate_compressor* c, const void* data, size_t n, size_t room,
                    std::unique_ptr<uint8_t[]>& out)
{
    out.reset(new (std::nothrow) uint8_t[room]);
    return out ? libdeflate_zlib_compress(c, data, n, out.get(), room) : 0;
}

}  // namespace

void LayerCompressorFree::operator()(libdeflate_compressor* c) const
{
    libdeflate_free_compressor(c);
}

LayerCompressor newLayerCompressor()
{
    return LayerCompressor(libdeflate_alloc_compressor(kLayerDeflateLevel));
}

int64_t deflateLayer(ByteSink& sink, const void* data, size_t n)
{
    LayerCompressor c = newLayerCompressor();
    if (!c) return -1;
    // Layers of line art shrink a lot: try a quarter of the input first, the bound only if needed.
    std::unique_ptr<uint8_t[]> out;
    size_t size = compressInto(c.get(), data, n, n / 4 + 4096, out);
    if (size == 0) size = compressInto(c.get(), data, n, libdeflate_zlib_compress_bound(c.get(), n), out);
    if (size == 0 || !sink.write(out.get(), size)) return -1;
    return int64_t(size);
}

bool inflateWhole(const uint8_t* in, size_t n, uint8_t* out, size_t room, size_t& produced)
{
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
    produced = 0;
    // Output beyond room is refused by the decoder itself (insufficient space).
    return d && libdeflate_zlib_decompress(d.get(), in, n, out, room, &produced) == LIBDEFLATE_SUCCESS;
}
