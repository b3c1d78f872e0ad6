#pragma once
// zlib streams between memory and the file readers/writers, through fixed buffers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "formats/byte_sink.h"
#include "formats/byte_source.h"

struct z_stream_s;

// Deflates a sequence of input pieces into a sink. The compressed bytes leave through one output
// buffer of the given size: each time it fills it is written whole, and what is left at the end of
// the stream is written last. The bytes do not depend on how the input is split into pieces.
class DeflateToSink {
public:
    DeflateToSink(ByteSink& sink, size_t bufferSize);
    ~DeflateToSink();
    DeflateToSink(const DeflateToSink&) = delete;
    DeflateToSink& operator=(const DeflateToSink&) = delete;

    // Starts a zlib-wrapped stream at the given level (0..9). False when zlib cannot start.
    bool begin(int level);
    // Compresses more input (no flush).
    bool feed(const void* data, size_t n);
    // Compresses the end of the stream and writes the rest of the buffer.
    bool finish();

    // Compressed bytes written so far.
    uint64_t written() const { return written_; }
    // Keeps a running CRC-32 over every compressed byte written, starting from `crc`.
    void trackCrc(uint32_t crc)
    {
        trackCrc_ = true;
        crc_ = crc;
    }
    uint32_t crc() const { return crc_; }

private:
    bool run(int flush);
    bool emit(size_t n);

    ByteSink& sink_;
    size_t bufferSize_;
    std::unique_ptr<uint8_t[]> buffer_;
    struct State;
    std::unique_ptr<State> z_;
    bool started_ = false;
    bool trackCrc_ = false;
    uint32_t crc_ = 0;
    uint64_t written_ = 0;
};

// Deflates one memory block completely (begin, feed, finish). Returns the compressed length, or -1.
int64_t deflateBlock(ByteSink& sink, const void* data, size_t n, int level, size_t bufferSize);

// Inflates one zlib stream stored in the next `limit` bytes of src into out[0, outSize), reading in
// pieces of at most 8192 bytes. Succeeds only when the stream ends and has filled out exactly; on
// success src is left after the `limit` bytes (anything after the end of the stream is skipped).
// A stream that would produce more than outSize bytes, ends early, or is damaged fails without
// writing past out.
bool inflateRecord(ByteSource& src, uint64_t limit, uint8_t* out, size_t outSize);

// The same for recovering what a damaged record still holds. Whole: as inflateRecord succeeds.
// Partial: the stream ended early, was broken, or would overrun out; the bytes it produced up to
// there are in out, the rest of out is untouched, and src is left after the `limit` bytes, or at
// its end when it holds fewer. Failed: zlib could not start (memory), nothing was read.
enum class InflateOutcome { Whole, Partial, Failed };
InflateOutcome inflateRecordPartially(ByteSource& src, uint64_t limit, uint8_t* out, size_t outSize);

// The same, delivering the output in pieces: piece (pieceSize bytes) is filled and handed to take()
// again and again, the last piece possibly shorter; take() sees outSize bytes in all when the record
// succeeds (and only a prefix of them when it fails: what a damaged stream still gave).
// next() tells where each piece goes (pieceSize bytes of room).
bool inflateRecordInPieces(ByteSource& src, uint64_t limit, size_t outSize, size_t pieceSize,
                           const std::function<uint8_t*()>& next,
                           const std::function<void(const uint8_t*, size_t)>& take);

// One inflate step (no flush) of s into out[produced, outSize), giving zlib at most 1 GiB of room at
// a time; produced grows by what it wrote. Returns zlib's result.
int inflateInto(z_stream_s& s, uint8_t* out, size_t outSize, size_t& produced);
