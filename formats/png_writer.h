#pragma once
// PNG writing: signature, IHDR, PLTE when there is a palette, one IDAT holding the whole zlib
// stream (filter type 0 on every row), IEND. No other chunk is written.
#include <string>

#include "formats/byte_sink.h"
#include "formats/png_raster.h"

// Writes raster to sink at zlib level 0..9. Bits per pixel 32 becomes RGBA, 24 RGB, 1..8 indexed.
// The filter-type bytes stored in the raster are ignored (written as 0). False on an empty raster,
// a deflate error or a failed write.
//
// With threads > 1 a picture of more than a few megabytes is compressed on that many threads
// (one zlib stream made of 1 MiB blocks, see parallel_deflate.h); otherwise the stream leaves
// deflate through one 32 KiB buffer.
bool writePngRaster(ByteSink& sink, const PngRaster& raster, int level, int threads = 1);

// One chunk: length, type (four letters), data and the CRC of type and data.
bool writePngChunk(ByteSink& sink, const char* type, const uint8_t* data, uint32_t len);

// The same into a file, replaced only when everything was written; a failure leaves the old file.
constexpr int kPngWriterThreads = 4;
bool writePngFile(const std::string& path, const PngRaster& raster, int level,
                  int threads = kPngWriterThreads);
