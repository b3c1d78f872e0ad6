#pragma once
// The zlib stream of one layer as the document formats store it (.lnt density planes, .tnr layer
// images). Made with libdeflate at level 7, which on half-inked line-art layers is both faster
// (about 1.7 times for planes, 1.6 for layer images) and smaller than zlib at level 6; any zlib
// reader reads it. Also the one-call decoding of whole zlib streams (layers, picture data).
#include <cstddef>
#include <cstdint>
#include <memory>

class ByteSink;
struct libdeflate_compressor;

constexpr int kLayerDeflateLevel = 7;

struct LayerCompressorFree {
    void operator()(libdeflate_compressor* c) const;
};
using LayerCompressor = std::unique_ptr<libdeflate_compressor, LayerCompressorFree>;
// A compressor at kLayerDeflateLevel; null when memory is short.
LayerCompressor newLayerCompressor();

// Writes the stream of data[0, n) to sink; returns its length, or -1 (memory short, sink failed).
int64_t deflateLayer(ByteSink& sink, const void* data, size_t n);

// Decodes a whole zlib stream of n bytes into out (room bytes) in one call, faster than zlib; true
// only when the stream is complete, its checksum good and it fits, produced then being the bytes it
// gave. A damaged stream leaves out unspecified.
bool inflateWhole(const uint8_t* in, size_t n, uint8_t* out, size_t room, size_t& produced);
