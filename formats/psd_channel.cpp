/*
 * Decodes one channel at a time from a limited stretch of the source, in pieces of whatever size
 * the caller asks for. init comes first, then start for each channel, then produce as often as
 * needed; runs, literals, inflated bytes and the prediction column carry over between calls. Input
 * passes through buf_, and zlib output also through out_, before keep copies the wanted part.
 * Bytes outside the window are still decoded, because what follows depends on them.
 */
#include "formats/psd_channel.h"

#include <cstring>
#include <new>
#include <zlib.h>

#include "formats/byte_source.h"

PsdChannelDecoder::PsdChannelDecoder() = default;

PsdChannelDecoder::~PsdChannelDecoder()
{
    endZip();
}

bool PsdChannelDecoder::init()
{
    buf_.reset(new (std::nothrow) uint8_t[kBuf]);
    out_.reset(new (std::nothrow) uint8_t[kBuf]);
    z_.reset(new (std::nothrow) z_stream_s{});
    return buf_ && out_ && z_;
}

void PsdChannelDecoder::endZip()
{
    // The flag also covers a z_ that was never allocated, and makes a second call harmless.
    if (zipStarted_) inflateEnd(z_.get());
    zipStarted_ = false;
}

bool PsdChannelDecoder::start(ByteSource& src, uint64_t avail, PsdCoding coding, uint64_t rowWidth)
{
    // Ends the previous zlib stream before z_ is zeroed below, which would otherwise leak its
    // state.
    endZip();
    src_ = &src;
    coding_ = coding;
    avail_ = avail;
    pos_ = end_ = 0;
    outPos_ = outEnd_ = 0;
    runLeft_ = 0;
    // Raw data is treated as one endless PackBits literal, so the decoder never looks for a header
    // byte.
    litLeft_ = coding == PsdCoding::Raw ? UINT64_MAX : 0;
    rowWidth_ = rowWidth > 0 ? rowWidth : 1;
    column_ = 0;
    left_ = 0;
    zipEnded_ = false;
    broken_ = false;
    if (coding != PsdCoding::Zip && coding != PsdCoding::ZipPredicted) return true;
    *z_ = z_stream_s{};
    if (inflateInit(z_.get()) != Z_OK) return false;
    zipStarted_ = true;
    return true;
}

bool PsdChannelDecoder::produce(uint64_t n, uint64_t keepFrom, uint64_t keepTo, uint8_t* dst)
{
    if (coding_ == PsdCoding::Zip || coding_ == PsdCoding::ZipPredicted)
        return produceZip(n, keepFrom, keepTo, dst);
    return producePackBits(n, keepFrom, keepTo, dst);
}

bool PsdChannelDecoder::producePackBits(uint64_t n, uint64_t keepFrom, uint64_t keepTo, uint8_t* dst)
{
    uint64_t o = 0;
    while (o < n) {
        // A run may be longer than this call needs; the rest stays in runLeft_ for the next one.
        if (runLeft_) {
            uint64_t k = runLeft_ < n - o ? runLeft_ : n - o;
            keep(o, k, keepFrom, keepTo, dst, nullptr);
            o += k;
            runLeft_ -= k;
            continue;
        }
        if (litLeft_) {
            if (pos_ == end_ && !fill()) return false;
            uint64_t k = litLeft_ < n - o ? litLeft_ : n - o;
            // A literal can cross the end of buf_, so only the buffered part is taken and the next
            // turn refills.
            if (k > end_ - pos_) k = end_ - pos_;
            keep(o, k, keepFrom, keepTo, dst, buf_.get() + pos_);
            pos_ += size_t(k);
            o += k;
            litLeft_ -= k;
            continue;
        }
        int h;
        if (!nextByte(h)) return false;
        // Read as signed: header 2 announces 3 literal bytes, 0xFE is -2 and repeats the next byte
        // 3 times, and -128 produces nothing.
        h = int(int8_t(h));
        if (h >= 0) {
            litLeft_ = uint64_t(h) + 1;
        } else if (h != -128) {
            int v;
            if (!nextByte(v)) return false;
            runValue_ = uint8_t(v);
            runLeft_ = uint64_t(1 - h);
        }
    }
    return true;
}

bool PsdChannelDecoder::produceZip(uint64_t n, uint64_t keepFrom, uint64_t keepTo, uint8_t* dst)
{
    uint64_t o = 0;
    while (o < n) {
        if (outPos_ == outEnd_ && !inflateMore()) return false;
        uint64_t k = outEnd_ - outPos_ < n - o ? outEnd_ - outPos_ : n - o;
        uint8_t* p = out_.get() + outPos_;
        if (coding_ == PsdCoding::ZipPredicted) {
            for (uint64_t i = 0; i < k; ++i) {
                // The first byte of a row is stored as is. With rowWidth_ 3, the bytes 10, 1, 1,
                // 20, 2 become 10, 11, 12, 20, 22. The sums are written in place, and outPos_ then
                // moves past them so that no byte is added twice.
                if (column_ != 0) p[i] = uint8_t(p[i] + left_);
                left_ = p[i];
                if (++column_ == rowWidth_) column_ = 0;
            }
        }
        keep(o, k, keepFrom, keepTo, dst, p);
        outPos_ += size_t(k);
        o += k;
    }
    return true;
}

// Inflates the next piece of output into out_; false when the stream ended, broke or ran dry.
bool PsdChannelDecoder::inflateMore()
{
    z_stream_s& z = *z_;
    // Repeats while zlib takes input without giving output, as it can after reading only a header.
    while (!zipEnded_) {
        // fill overwrites buf_, which next_in points into, so it waits until zlib has used all of
        // it.
        if (z.avail_in == 0) {
            if (pos_ == end_ && !fill()) return false;
            z.next_in = buf_.get() + pos_;
            z.avail_in = uInt(end_ - pos_);
            pos_ = end_;
        }
        z.next_out = out_.get();
        z.avail_out = uInt(kBuf);
        const int ret = inflate(&z, Z_NO_FLUSH);
        const size_t made = kBuf - z.avail_out;
        if (ret == Z_STREAM_END) {
            // Output made by this last call is still handed out below; the next call then returns
            // false.
            zipEnded_ = true;
        } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
            broken_ = true;
            return false;
        }
        if (made > 0) {
            outPos_ = 0;
            outEnd_ = made;
            return true;
        }
    }
    return false;
}

void PsdChannelDecoder::keep(uint64_t o, uint64_t k, uint64_t from, uint64_t to, uint8_t* dst,
                             const uint8_t* src) const
{
    // Clips the piece to the window: o 100, k 50 and window 120 to 130 copy 10 bytes from src + 20
    // to dst. The test for an empty overlap must come before the unsigned subtractions.
    uint64_t a = o > from ? o : from, b = o + k < to ? o + k : to;
    if (a >= b) return;
    if (src)
        std::memcpy(dst + (a - from), src + (a - o), size_t(b - a));
    else
        std::memset(dst + (a - from), runValue_, size_t(b - a));
}

bool PsdChannelDecoder::fill()
{
    if (avail_ == 0) return false;
    size_t want = avail_ < kBuf ? size_t(avail_) : kBuf;
    size_t got = src_->readSome(buf_.get(), want);
    // The source ended before the promised length; clearing avail_ makes later calls fail at once.
    if (got == 0) {
        avail_ = 0;
        return false;
    }
    avail_ -= got;
    pos_ = 0;
    end_ = got;
    return true;
}

bool PsdChannelDecoder::nextByte(int& v)
{
    if (pos_ == end_ && !fill()) return false;
    v = buf_[pos_++];
    return true;
}
