#pragma once
// The zlib stream of a density plane as the .lnt layer records hold it: it inflates to the plane's
// stride x height bytes, the same bytes deflateLayer() would be given, and costs little where the
// plane holds no ink. Runs of tile rows without ink become blocks of zeros written directly (2 bits
// per 258 bytes); the rows between them are deflated a chunk of tile rows at a time, and the pieces
// are joined into one stream (deflate_pieces.h) under one zlib header and Adler-32. A plane without such a
// run gets the one deflateLayer() call over all its rows. The plane is only read, through readRows().
#include <cstdint>

class ByteSink;
class DensityPlane;

// Writes the stream to sink; returns its length, or -1 (memory short, sink failed, empty plane).
int64_t deflatePlane(ByteSink& sink, const DensityPlane& plane);
