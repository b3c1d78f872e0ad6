// Byte sources, sinks and the zlib record helpers that every reader and writer stands on.
#include <sys/stat.h>
#include <zlib.h>

#include "format_test_util.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/zlib_stream.h"

namespace {

class ByteIo : public ScratchDir {};

TEST_F(ByteIo, FileSourceReadsSkipsAndRefusesWhatIsNotAFile)
{
    Bytes data(200000);
    // i * 31 alone repeats every 256 bytes; the added i >> 8 makes neighbouring blocks differ, so
    // a read from a wrong block is noticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 31 + (i >> 8));
    writeBytes(path("f"), data);
    FileSource src;
    ASSERT_TRUE(src.open(path("f")));
    EXPECT_EQ(src.size(), data.size());
    uint8_t a[10];
    ASSERT_TRUE(src.read(a, 10));
    EXPECT_EQ(0, std::memcmp(a, data.data(), 10));
    ASSERT_TRUE(src.skip(100000));
    Bytes big(70000);
    // The read starts at 10 + 100000 = 100010, which is where the comparison below begins.
    ASSERT_TRUE(src.read(big.data(), big.size()));
    EXPECT_EQ(0, std::memcmp(big.data(), data.data() + 100010, big.size()));
    // The refused skip must leave the source usable: the next one still works and leaves 2 bytes,
    // too few for a read of 3.
    EXPECT_FALSE(src.skip(src.remaining() + 1));
    ASSERT_TRUE(src.skip(src.remaining() - 2));
    EXPECT_FALSE(src.read(a, 3));

    EXPECT_FALSE(src.open(dir));
    // Opening a FIFO for reading normally waits for a writer, and none exists here.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(src.open(path("fifo")));  // refused at once, no blocking
    EXPECT_FALSE(src.open(path("missing")));
    std::string whole;
    // The last argument caps the size: 200000 bytes exceed 1000, so the file is refused rather
    // than cut.
    EXPECT_FALSE(readWholeFileBytes(path("f"), whole, 1000));
    EXPECT_TRUE(readWholeFileBytes(path("f"), whole, 1 << 20));
    EXPECT_EQ(whole.size(), data.size());
}

TEST(ZlibRecord, InflatesExactlyAndSkipsToTheEndOfTheRecord)
{
    Bytes raw(50000);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t((i * i) >> 7);
    MemorySink sink;
    // The result is the number of compressed bytes written, or a negative value on failure.
    int64_t n = deflateBlock(sink, raw.data(), raw.size(), 6, 8192);
    ASSERT_GT(n, 0);
    ASSERT_EQ(uint64_t(n), sink.bytes.size());
    Bytes rec = sink.bytes;
    // The record carries three bytes of slack after the stream, then a marker.
    rec.insert(rec.end(), {1, 2, 3, 0xee});
    Bytes out(raw.size());
    MemorySource src(rec.data(), rec.size());
    // The record length includes the slack, so inflateRecord has to consume all n + 3 bytes
    // although the stream ends at n. Otherwise the next read would return 1 instead of the marker.
    ASSERT_TRUE(inflateRecord(src, uint64_t(n) + 3, out.data(), out.size()));
    EXPECT_EQ(out, raw);
    uint8_t marker;
    ASSERT_TRUE(src.readU8(marker));
    EXPECT_EQ(marker, 0xee);

    // One byte of room too little, one too much, a record cut short: all fail.
    Bytes small(raw.size() - 1), large(raw.size() + 1);
    MemorySource s1(rec.data(), rec.size());
    EXPECT_FALSE(inflateRecord(s1, uint64_t(n), small.data(), small.size()));
    MemorySource s2(rec.data(), rec.size());
    EXPECT_FALSE(inflateRecord(s2, uint64_t(n), large.data(), large.size()));
    MemorySource s3(rec.data(), rec.size());
    // Here the stated record length is too short; in the next case the length is right but the
    // source ends after 100 bytes.
    EXPECT_FALSE(inflateRecord(s3, uint64_t(n) - 5, out.data(), out.size()));
    MemorySource s4(rec.data(), 100);
    EXPECT_FALSE(inflateRecord(s4, uint64_t(n), out.data(), out.size()));
}

TEST(ZlibRecord, StreamedDeflateMatchesOneCallAndKeepsItsCrc)
{
    Bytes raw(100000);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i % 251 < 100 ? 0 : i * 7);
    MemorySink whole;
    ASSERT_GT(deflateBlock(whole, raw.data(), raw.size(), 6, 8192), 0);
    MemorySink pieces;
    DeflateToSink z(pieces, 8192);
    // The checksum covers the compressed bytes, not the input, and starts from 0. It is switched
    // on before begin so that the stream's first bytes are counted.
    z.trackCrc(0);
    ASSERT_TRUE(z.begin(6));
    // The last piece has only 544 bytes. How the input is cut must not affect the output.
    for (size_t i = 0; i < raw.size(); i += 777)
        ASSERT_TRUE(z.feed(raw.data() + i, std::min<size_t>(777, raw.size() - i)));
    ASSERT_TRUE(z.finish());
    EXPECT_EQ(pieces.bytes, whole.bytes);
    EXPECT_EQ(z.crc(), uint32_t(crc32(0, whole.bytes.data(), uInt(whole.bytes.size()))));
    MemorySink full;
    // The sink refuses bytes beyond 100, and deflateBlock must report that as a negative result.
    full.limit = 100;
    EXPECT_LT(deflateBlock(full, raw.data(), raw.size(), 6, 64), 0);
}

TEST(MemorySinkTest, PatchesOnlyWhatWasWritten)
{
    MemorySink s;
    ASSERT_TRUE(s.writeU32le(0));
    // Overwrites the four bytes already written, most significant first, and does not append.
    EXPECT_TRUE(s.patchU32be(0, 0x01020304));
    EXPECT_EQ(s.bytes, (Bytes{1, 2, 3, 4}));
    // A patch at 2 would need bytes 2 to 5, but only 4 exist. The refusal also marks the sink as
    // failed.
    EXPECT_FALSE(s.patchU32le(2, 5));
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.writeU8(1));  // a failed sink stays failed
}

}  // namespace

#include "formats/parallel_deflate.h"

namespace {

TEST(ParallelDeflate, JoinedBlocksAreOneValidStreamWhateverTheThreads)
{
    // Three full blocks and a shorter fourth, so both the joins and an incomplete end are covered.
    Bytes raw(kParallelDeflateBlock * 3 + 12345);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(((i / 7) % 5 == 0) ? i * 13 : (i >> 11));
    // Copies the requested range on demand. It only reads raw, so calls from several threads need
    // no lock.
    auto input = [&](uint64_t off, size_t n, uint8_t* dst) { std::memcpy(dst, raw.data() + off, n); };
    for (int level : {0, 1, 6}) {
        Bytes first;
        for (int threads : {1, 3}) {
            Bytes out;
            // The output callback appends without a lock, so the blocks have to arrive in order
            // and one at a time.
            ASSERT_TRUE(deflateParallel(raw.size(), input, level, threads, [&](const uint8_t* d, size_t n) {
                out.insert(out.end(), d, d + n);
                return true;
            }));
            Bytes back(raw.size());
            uLongf n = uLongf(back.size());
            // uncompress accepts only a complete zlib stream and also verifies the Adler-32
            // checksum at its end, which must therefore cover the joined blocks as a whole.
            ASSERT_EQ(uncompress(back.data(), &n, out.data(), uLong(out.size())), Z_OK) << level;
            ASSERT_EQ(n, raw.size());
            EXPECT_EQ(back, raw);
            // The run with one thread sets the reference for the run with three at the same level.
            if (first.empty())
                first = out;
            else
                EXPECT_EQ(out, first) << "bytes depend on the thread count";
        }
    }
    int calls = 0;
    // The callback returns false on its second call, and this must make the whole compression
    // fail.
    EXPECT_FALSE(
        deflateParallel(raw.size(), input, 6, 2, [&](const uint8_t*, size_t) { return ++calls < 2; }));
}

}  // namespace
