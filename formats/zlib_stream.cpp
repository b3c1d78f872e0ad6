/*
 * Runs zlib between memory and the program's sinks and sources. DeflateToSink compresses through a
 * buffer of fixed size and passes it on whenever it fills; the order is begin, feed as often as
 * needed, then finish, which writes out what zlib still holds. The inflating functions read a
 * record of at most limit bytes, either into one output block or through pieces supplied by the
 * caller. On success they leave the source just past the record, even when the stream ends before
 * it.
 */
#include "formats/zlib_stream.h"

#include <algorithm>

#include <new>
#include <zlib.h>

struct DeflateToSink::State {
    // Zeroed, so that zlib finds null allocator pointers and uses its own.
    z_stream s{};
};

DeflateToSink::DeflateToSink(ByteSink& sink, size_t bufferSize) : sink_(sink), bufferSize_(bufferSize) {}

DeflateToSink::~DeflateToSink()
{
    // Needed when finish was not reached; finish clears started_, so the stream is not ended
    // twice.
    if (started_) deflateEnd(&z_->s);
}

bool DeflateToSink::begin(int level)
{
    // zlib counts its room in a uInt, so the buffer is kept to 1 GiB; a begin on a running stream
    // is refused.
    if (started_ || bufferSize_ == 0 || bufferSize_ > (1u << 30)) return false;
    buffer_.reset(new (std::nothrow) uint8_t[bufferSize_]);
    z_.reset(new (std::nothrow) State);
    if (!buffer_ || !z_) return false;
    if (level < 0 || level > 9) level = Z_DEFAULT_COMPRESSION;
    if (deflateInit(&z_->s, level) != Z_OK) return false;
    started_ = true;
    z_->s.next_out = buffer_.get();
    z_->s.avail_out = uInt(bufferSize_);
    return true;
}

bool DeflateToSink::emit(size_t n)
{
    if (n == 0) return true;
    if (!sink_.write(buffer_.get(), n)) return false;
    // The checksum covers the compressed bytes, and just those the sink has accepted.
    if (trackCrc_) crc_ = uint32_t(crc32_z(crc_, buffer_.get(), n));
    written_ += n;
    return true;
}

bool DeflateToSink::run(int flush)
{
    z_stream& s = z_->s;
    for (;;) {
        int ret = deflate(&s, flush);
        // Z_BUF_ERROR with room left means deflate had nothing to do, which is no error while
        // feeding; the checks below decide.
        if (ret != Z_OK && ret != Z_STREAM_END && !(ret == Z_BUF_ERROR && s.avail_out != 0)) return false;
        // A full buffer may mean that more output is waiting, so deflate is called again even when
        // the input is used up. If the stream ended exactly here, that call reports Z_STREAM_END
        // again and emit gets 0 bytes.
        if (s.avail_out == 0) {
            if (!emit(bufferSize_)) return false;
            s.next_out = buffer_.get();
            s.avail_out = uInt(bufferSize_);
            continue;
        }
        if (ret == Z_STREAM_END) return emit(bufferSize_ - s.avail_out);
        if (flush == Z_NO_FLUSH && s.avail_in == 0) return true;
        // While finishing, no progress despite free room would repeat forever, so it counts as
        // failure.
        if (ret == Z_BUF_ERROR) return false;
    }
}

bool DeflateToSink::feed(const void* data, size_t n)
{
    if (!started_) return false;
    const auto* p = static_cast<const Bytef*>(data);
    while (n > 0) {
        // avail_in is a uInt, so large input goes in pieces: 2.5 GiB take three rounds of 1, 1 and
        // 0.5 GiB.
        size_t piece = n > (1u << 30) ? (1u << 30) : n;
        z_->s.next_in = const_cast<Bytef*>(p);
        z_->s.avail_in = uInt(piece);
        if (!run(Z_NO_FLUSH)) return false;
        p += piece;
        n -= piece;
    }
    return true;
}

bool DeflateToSink::finish()
{
    if (!started_) return false;
    z_->s.next_in = nullptr;
    z_->s.avail_in = 0;
    bool ok = run(Z_FINISH);
    // The stream is released whether or not the last run succeeded; a later feed is then refused.
    deflateEnd(&z_->s);
    started_ = false;
    return ok;
}

int64_t deflateBlock(ByteSink& sink, const void* data, size_t n, int level, size_t bufferSize)
{
    DeflateToSink d(sink, bufferSize);
    if (!d.begin(level) || !d.feed(data, n) || !d.finish()) return -1;
    return int64_t(d.written());
}

int inflateInto(z_stream_s& s, uint8_t* out, size_t outSize, size_t& produced)
{
    // Continues at out + produced and advances produced by what this call gave. The input fields
    // of s are the caller's business.
    size_t room = outSize - produced;
    if (room > (1u << 30)) room = 1u << 30;
    s.next_out = out + produced;
    s.avail_out = uInt(room);
    const int ret = inflate(&s, Z_NO_FLUSH);
    produced += room - s.avail_out;
    return ret;
}

InflateOutcome inflateRecordPartially(ByteSource& src, uint64_t limit, uint8_t* out, size_t outSize)
{
    constexpr size_t kPiece = 8192;
    uint8_t in[kPiece];
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return InflateOutcome::Failed;
    uint64_t readSoFar = 0;
    size_t produced = 0;
    bool whole = false;
    for (;;) {
        if (s.avail_in == 0 && readSoFar < limit) {
            size_t want = limit - readSoFar < kPiece ? size_t(limit - readSoFar) : kPiece;
            // A short read is accepted, so a record cut off by the end of the file still yields
            // what it holds.
            size_t got = src.readSome(in, want);
            if (got == 0) break;  // the file ends inside the record
            readSoFar += got;
            s.next_in = in;
            s.avail_in = uInt(got);
        }
        const int ret = inflateInto(s, out, outSize, produced);
        if (ret == Z_STREAM_END) {
            // A stream that ends before the output is full counts as partial.
            whole = produced == outSize;
            break;
        }
        if (ret == Z_OK) continue;
        // Z_BUF_ERROR: no progress possible, either the output is full (too much data) or the
        // record ran out of input (truncated stream). Everything else is damage.
        break;
    }
    inflateEnd(&s);
    // Bytes of the record not read yet, such as padding after the stream: with a limit of 20000
    // and a stream that ends within the first 8192, 11808 are left to skip.
    const uint64_t left = limit - readSoFar;
    if (left > src.remaining()) {
        src.skip(src.remaining());  // the record is cut off by the end of the file
        return InflateOutcome::Partial;
    }
    return src.skip(left) && whole ? InflateOutcome::Whole : InflateOutcome::Partial;
}

bool inflateRecord(ByteSource& src, uint64_t limit, uint8_t* out, size_t outSize)
{
    return inflateRecordPartially(src, limit, out, outSize) == InflateOutcome::Whole;
}

bool inflateRecordInPieces(ByteSource& src, uint64_t limit, size_t outSize, size_t pieceSize,
                           const std::function<uint8_t*()>& next,
                           const std::function<void(const uint8_t*, size_t)>& take)
{
    constexpr size_t kPiece = 8192;
    uint8_t in[kPiece];
    z_stream s{};
    if (pieceSize == 0 || inflateInit(&s) != Z_OK) return false;
    uint64_t readSoFar = 0;
    size_t total = 0;   // bytes handed to take()
    size_t filled = 0;  // bytes in piece
    // With outSize 0 there is no room, and next is not called at all.
    size_t room = std::min(pieceSize, outSize);
    uint8_t* piece = room > 0 ? next() : nullptr;
    bool ok = false;
    for (;;) {
        if (s.avail_in == 0 && readSoFar < limit) {
            size_t want = limit - readSoFar < kPiece ? size_t(limit - readSoFar) : kPiece;
            if (!src.read(in, want)) break;
            readSoFar += want;
            s.next_in = in;
            s.avail_in = uInt(want);
        }
        // A full piece is handed over before the next is requested, so a caller may reuse its
        // buffer. For 100 bytes in pieces of 40, the rooms are 40, 40 and 20, then 0.
        if (filled == room && room > 0) {
            take(piece, filled);
            total += filled;
            filled = 0;
            room = std::min(pieceSize, outSize - total);
            if (room > 0) piece = next();
        }
        // With the output complete, one byte of room tells the stream's end from too much data.
        uint8_t spare = 0;
        size_t extra = 0;
        const int ret = room > 0 ? inflateInto(s, piece, room, filled) : inflateInto(s, &spare, 1, extra);
        if (extra > 0) break;
        if (ret == Z_STREAM_END) {
            // The last piece arrives here when the stream's end is reported in the same call that
            // filled it, or when the stream stops short.
            if (filled > 0) take(piece, filled);
            total += filled;
            filled = 0;
            ok = total == outSize;
            break;
        }
        if (ret != Z_OK) break;
    }
    inflateEnd(&s);
    // A damaged stream still hands over what it gave, for a reader that keeps what it can.
    if (!ok && filled > 0) take(piece, filled);
    if (!ok) return false;
    // Moves past the unread rest of the record; if that cannot be done, the result is false
    // although the output was complete.
    return src.skip(limit - readSoFar);
}
