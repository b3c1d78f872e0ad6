// The JPEG encoder: file structure, tables, exact coefficients (checked through libjpeg's
// decoder, independent of our own code), and interoperability with djpeg.
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "formats/byte_sink.h"
#include "formats/jpeg_encoder.h"
#include "tests/support/scalar_dct.h"

namespace {

// A picture held top row first for convenience, converted to the bottom-up pixel layout.
struct Picture {
    // Storage index 0 is the bottom-left pixel. With h = 3, y = 0 lands in stored row 2 and y = 2
    // in stored row 0. at() and get() do this flip, while source() and code that walks bottomUp
    // directly see the stored order.
    int w, h;
    std::vector<uint32_t> bottomUp;
    Picture(int w_, int h_) : w(w_), h(h_), bottomUp(size_t(w_) * h_) {}
    uint32_t& at(int x, int y) { return bottomUp[size_t(h - 1 - y) * w + x]; }
    uint32_t get(int x, int y) const { return bottomUp[size_t(h - 1 - y) * w + x]; }
    // Hands out a bare pointer into bottomUp, so the Picture must outlive the JpegSource. A
    // temporary Picture passed to encode() lives until that call has ended, which is long enough.
    JpegSource source() const { return JpegSource{bottomUp.data(), w, h}; }
};

// The sequence of std::mt19937 is fixed by the C++ standard, so a seed names the same picture
// everywhere. The draws are separate statements in the order r, g, b; changing their order or
// number changes the pictures behind the hashes in FilesStayByteForByte.
Picture randomPicture(int w, int h, unsigned seed)
{
    Picture p(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Smooth gradients with some noise: realistic, and exercises many categories.
            int r = (x * 7 + y * 3 + int(rng() % 40)) & 255;
            int g = (x * 2 + y * 5 + int(rng() % 20)) & 255;
            // The mask wraps instead of clamping, so a ramp that leaves 0..255 jumps to the other
            // end of the range and puts a hard edge among the gradients.
            int b = (255 - x * 3 + int(rng() % 60)) & 255;
            p.at(x, y) = uint32_t(r << 16 | g << 8 | b);
        }
    return p;
}

// A refused picture is recorded as a test failure, but the function still returns whatever reached
// the sink, since a fatal assertion cannot be used in a function with a return value.
std::vector<uint8_t> encode(const Picture& p, int quality)
{
    MemorySink sink;
    EXPECT_TRUE(encodeJpeg(p.source(), quality, sink));
    return sink.bytes;
}

struct Segment {
    uint8_t marker;
    // The position of the 0xFF byte. The length field follows at offset + 2 and the payload at
    // offset + 4.
    size_t offset;  // of the marker
    size_t length;  // length field (0 for SOI/EOI)
};

// Walks the markers up to SOS; the scan data follows the last one.
std::vector<Segment> segments(const std::vector<uint8_t>& f, size_t& scanStart)
{
    std::vector<Segment> out;
    // SOI has no length field, so it is entered by hand and the walk starts behind its two bytes.
    size_t i = 2;
    out.push_back({0xD8, 0, 0});
    while (i + 4 <= f.size()) {
        EXPECT_EQ(f[i], 0xFF);
        uint8_t m = f[i + 1];
        size_t len = size_t(f[i + 2]) << 8 | f[i + 3];
        out.push_back({m, i, len});
        // The length counts its own two bytes but not the marker's two: an APP0 at 2 with length
        // 16 puts the next marker at 20.
        i += 2 + len;
        // Entropy-coded data carries no length, so the walk cannot go past SOS. Because i has
        // already moved on, it now points at the first scan byte.
        if (m == 0xDA) break;
    }
    scanStart = i;
    return out;
}

// Reference: the quantized coefficients (natural order) of one block, straight from the
// definitions, one sample at a time in scalar floating point.
void referenceBlock(const float in[64], const float divisors[64], int out[64])
{
    float d[64];
    std::memcpy(d, in, sizeof d);
    // Stride 1 runs along a row and stride 8 down a column. The results are compared exactly, and
    // float rounding can depend on the order of the passes, so rows stay before columns.
    for (int r = 0; r < 8; ++r) scalarDctPass(d + r * 8, 1);
    for (int c = 0; c < 8; ++c) scalarDctPass(d + c, 8);
    // The offset makes the value positive before the cast, so truncation acts as rounding to
    // nearest for both signs: -2.7 becomes 16381.8, then 16381, then -3. Exact halves go up, so
    // -2.5 gives -2.
    for (int i = 0; i < 64; ++i) out[i] = int(d[i] * divisors[i] + 16384.5f) - 16384;
}

// Turns a quantization table in zigzag order into multipliers in natural order. The AAN transform
// leaves each output scaled by aan[r] * aan[c] * 8, and that scale is folded into the quantizer
// here. For the DC term with quantizer 5 this gives 1 / (5 * 8) = 0.025.
void referenceDivisors(const uint8_t zigzagQ[64], float div[64])
{
    const double aan[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                           1.0, 0.785694958, 0.541196100, 0.275899379};
    uint8_t natural[64];
    for (int k = 0; k < 64; ++k) natural[kJpegZigzag[k]] = zigzagQ[k];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            div[r * 8 + c] = float(1.0 / (natural[r * 8 + c] * aan[r] * aan[c] * 8.0));
}

// All three values are centred on zero: the 128 is already subtracted from y, and cb and cr never
// have it added.
struct Ycc {
    int y, cb, cr;
};
Ycc toYcc(uint32_t p)
{
    // Fixed point with weights in 256ths. The luma weights sum to 256 and each chroma row sums to
    // 0, so white gives 127, 0, 0 and any grey has no chroma. The shift rounds negative values
    // down: pure red has cb = -10965 >> 8 = -43, not -42.
    int R = int(p >> 16 & 255), G = int(p >> 8 & 255), B = int(p & 255);
    return {((77 * R + 150 * G + 29 * B) >> 8) - 128, (-43 * R - 85 * G + 128 * B) >> 8,
            (128 * R - 107 * G - 21 * B) >> 8};
}

// Expected coefficients of every block of every component, by decoding the file with libjpeg into
// its quantized coefficients and comparing with the reference.
void checkCoefficients(const Picture& pic, int quality)
{
    std::vector<uint8_t> file = encode(pic, quality);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from this buffer, so file has to stay alive and unchanged until
    // decompression is finished.
    jpeg_mem_src(&cinfo, file.data(), file.size());
    ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
    // Stops before dequantization and the inverse transform, so the integers compared below are
    // those stored in the file, with no decoder rounding mixed in.
    jvirt_barray_ptr* coefs = jpeg_read_coefficients(&cinfo);
    ASSERT_NE(coefs, nullptr);
    EXPECT_EQ(cinfo.num_components, 3);
    EXPECT_EQ(int(cinfo.image_width), pic.w);
    EXPECT_EQ(int(cinfo.image_height), pic.h);

    uint8_t lq[64], cq[64];
    jpegQuantTables(quality, lq, cq);
    float ldiv[64], cdiv[64];
    referenceDivisors(lq, ldiv);
    referenceDivisors(cq, cdiv);

    // Coordinates past the right or bottom edge repeat the last column or row. In the 17 x 9 case,
    // luma columns 17 to 31 all read column 16.
    auto clampedPixel = [&](int x, int y) {
        return pic.get(x < pic.w ? x : pic.w - 1, y < pic.h ? y : pic.h - 1);
    };
    // Partial MCUs count as whole ones: 17 x 9 gives 32 / 16 = 2 columns and 24 / 16 = 1 row.
    const int mcuCols = (pic.w + 15) / 16, mcuRows = (pic.h + 15) / 16;
    int mismatches = 0;
    for (int comp = 0; comp < 3; ++comp) {
        // Each MCU holds two by two luma blocks and one block of each chroma component. Blocks
        // lying wholly outside the picture are compared too, so for 1 x 1 all four luma blocks
        // must hold the repeated pixel.
        int blocksX = comp == 0 ? mcuCols * 2 : mcuCols;
        int blocksY = comp == 0 ? mcuRows * 2 : mcuRows;
        for (int by = 0; by < blocksY; ++by) {
            JBLOCKARRAY rows = cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo),
                                                             coefs[comp], JDIMENSION(by), 1, FALSE);
            for (int bx = 0; bx < blocksX; ++bx) {
                float in[64];
                for (int r = 0; r < 8; ++r)
                    for (int c = 0; c < 8; ++c) {
                        if (comp == 0) {
                            in[r * 8 + c] = float(toYcc(clampedPixel(bx * 8 + c, by * 8 + r)).y);
                        } else {
                            int sum = 0;
                            // The low bit of k picks the column and the high bit the row of a 2 x
                            // 2 group. Each pixel is converted before averaging, and the clamp
                            // applies to each one separately.
                            for (int k = 0; k < 4; ++k) {
                                Ycc v = toYcc(
                                    clampedPixel((bx * 8 + c) * 2 + (k & 1), (by * 8 + r) * 2 + (k >> 1)));
                                sum += comp == 1 ? v.cb : v.cr;
                            }
                            // Integer division truncates toward zero, unlike the shifts in toYcc:
                            // a sum of -3 gives 0, where a shift by two would give -1.
                            in[r * 8 + c] = float(sum / 4);
                        }
                    }
                int expect[64];
                referenceBlock(in, comp == 0 ? ldiv : cdiv, expect);
                // The counter rises for each differing coefficient, but only the first four are
                // printed, so a broad failure does not flood the log.
                for (int i = 0; i < 64; ++i)
                    if (rows[0][bx][i] != expect[i] && ++mismatches < 5)
                        ADD_FAILURE()
                            << "component " << comp << " block " << bx << "," << by << " coefficient " << i
                            << ": " << rows[0][bx][i] << " != " << expect[i];
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

TEST(JpegEncoder, CoefficientsAreExactForAwkwardSizesAndQualities)
{
    // 1 x 1 (one MCU of a repeated pixel), 17 x 9 (2 x 1 MCUs with replicated edges), a larger
    // multiple of 16, and qualities across both scaling formulas.
    struct Case {
        int w, h, q;
    } cases[] = {{1, 1, 85}, {17, 9, 85}, {64, 48, 100}, {33, 31, 50}, {40, 24, 10}, {23, 37, 1}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " q" << c.q);
        // A fatal assertion inside the helper leaves only the helper, so the remaining sizes still
        // run. Each case gets its own seed.
        checkCoefficients(randomPicture(c.w, c.h, seed++), c.q);
    }
}

TEST(JpegEncoder, SegmentsInOrderWithTheirLengths)
{
    std::vector<uint8_t> f = encode(randomPicture(20, 10, 3), 85);
    size_t scan = 0;
    std::vector<Segment> seg = segments(f, scan);
    ASSERT_EQ(seg.size(), 6u);
    const uint8_t markers[] = {0xD8, 0xE0, 0xDB, 0xC0, 0xC4, 0xDA};
    // DQT holds both tables in one segment, 2 + 2 * 65 = 132. DHT holds all four: 2 + 4 * 17 + 12
    // + 162 + 12 + 162 = 418.
    const size_t lengths[] = {0, 16, 132, 17, 418, 12};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(seg[i].marker, markers[i]) << i;
        EXPECT_EQ(seg[i].length, lengths[i]) << i;
    }
    const uint8_t app0[] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    EXPECT_EQ(0, std::memcmp(&f[seg[1].offset + 4], app0, sizeof app0));
    // Height 10 comes before width 20. The sampling bytes 0x22, 0x11, 0x11 are the layout that
    // checkCoefficients relies on.
    const uint8_t sof[] = {8, 0, 10, 0, 20, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    EXPECT_EQ(0, std::memcmp(&f[seg[3].offset + 4], sof, sizeof sof));
    const uint8_t sos[] = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    EXPECT_EQ(0, std::memcmp(&f[seg[5].offset + 4], sos, sizeof sos));
    // Huffman table headers in their order.
    size_t p = seg[4].offset + 4;
    const JpegHuffmanTable* tables[] = {&kJpegDcLuminance, &kJpegAcLuminance, &kJpegDcChrominance,
                                        &kJpegAcChrominance};
    // The high digit is the class, 0 for DC and 1 for AC; the low digit is the table number, 0 for
    // luminance and 1 for chrominance.
    const uint8_t ids[] = {0x00, 0x10, 0x01, 0x11};
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(f[p], ids[t]);
        EXPECT_EQ(0, std::memcmp(&f[p + 1], tables[t]->counts, 16));
        EXPECT_EQ(0, std::memcmp(&f[p + 17], tables[t]->values, size_t(tables[t]->valueCount)));
        p += 17 + size_t(tables[t]->valueCount);
    }
    // The four tables must fill the segment exactly, ending where the SOS marker begins.
    EXPECT_EQ(p, seg[5].offset);

    // Scan data: every 0xFF is stuffed, and the file ends with EOI right after the scan.
    ASSERT_GE(f.size(), scan + 2);
    EXPECT_EQ(f[f.size() - 2], 0xFF);
    EXPECT_EQ(f[f.size() - 1], 0xD9);
    // The bound keeps the EOI marker out of the check. A 0xFF as the very last scan byte is still
    // examined, and would fail if the next byte were EOI's 0xFF instead of a stuffed zero.
    for (size_t i = scan; i + 2 < f.size(); ++i)
        if (f[i] == 0xFF) {
            EXPECT_EQ(f[i + 1], 0x00) << "at " << i;
            ++i;
        }
}

TEST(JpegEncoder, TablesMatchTheStandardExamples)
{
    // libjpeg carries the same example tables; its defaults are an independent copy.
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // jpeg_set_defaults picks its settings from the input colour space, so this must be set before
    // that call.
    c.in_color_space = JCS_RGB;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 50, FALSE);  // scale 100%: the base tables
    const JpegHuffmanTable* ours[4] = {&kJpegDcLuminance, &kJpegAcLuminance, &kJpegDcChrominance,
                                       &kJpegAcChrominance};
    JHUFF_TBL* theirs[4] = {c.dc_huff_tbl_ptrs[0], c.ac_huff_tbl_ptrs[0], c.dc_huff_tbl_ptrs[1],
                            c.ac_huff_tbl_ptrs[1]};
    for (int t = 0; t < 4; ++t) {
        ASSERT_NE(theirs[t], nullptr);
        // libjpeg leaves bits[0] unused and indexes by code length, while our counts start with
        // length 1 at index 0.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(ours[t]->counts[i], theirs[t]->bits[i + 1]) << t;
        for (int i = 0; i < ours[t]->valueCount; ++i)
            EXPECT_EQ(ours[t]->values[i], theirs[t]->huffval[i]) << t;
    }
    // libjpeg keeps quantval in natural order, so this also pins our base tables to natural order;
    // jpegQuantTables delivers zigzag order instead.
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(kJpegLuminanceBase[i], c.quant_tbl_ptrs[0]->quantval[i]);
        EXPECT_EQ(kJpegChrominanceBase[i], c.quant_tbl_ptrs[1]->quantval[i]);
    }
    jpeg_destroy_compress(&c);
}

TEST(JpegEncoder, QualityScalingAndClamping)
{
    uint8_t l[64], c[64];
    // Quality 100 scales the base tables down to nothing, and the lower limit of 1 keeps the
    // quantizers usable as divisors.
    jpegQuantTables(100, l, c);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(l[i], 1);
        EXPECT_EQ(c[i], 1);
    }
    jpegQuantTables(50, l, c);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(l[k], kJpegLuminanceBase[kJpegZigzag[k]]);
    jpegQuantTables(85, l, c);
    EXPECT_EQ(l[0], 5);  // floor(16 * 0.3 + 0.5)
    EXPECT_EQ(c[0], 5);  // floor(17 * 0.3 + 0.5)
    jpegQuantTables(1, l, c);
    EXPECT_EQ(l[0], 255);  // 16 * 50 = 800, capped
    // Zigzag position 2 is the first entry of the second row, 12, and 12 * 50 = 600 is capped as
    // well.
    EXPECT_EQ(l[2], 255);

    Picture p = randomPicture(16, 16, 9);
    // Qualities outside 1..100 are pulled to the nearer end, not refused. The last comparison
    // shows that quality does affect the output, without which the equalities would prove little.
    EXPECT_EQ(encode(p, 0), encode(p, 1));
    EXPECT_EQ(encode(p, -5), encode(p, 1));
    EXPECT_EQ(encode(p, 150), encode(p, 100));
    EXPECT_NE(encode(p, 85), encode(p, 100));
}

TEST(JpegEncoder, ScanEndsWithOneBitPadding)
{
    // A flat grey 16 x 16 picture codes every block as a small DC and EOB; whatever the bit count,
    // the byte before EOI has its unused low bits set, and an already aligned scan gets 0xFF 0x00.
    for (uint32_t grey : {0x000000u, 0x808080u, 0xFFFFFFu, 0x123456u}) {
        Picture p(16, 16);
        for (auto& px : p.bottomUp) px = grey;
        std::vector<uint8_t> f = encode(p, 85);
        size_t scan = 0;
        segments(f, scan);
        ASSERT_GT(f.size(), scan + 2);
        size_t last = f.size() - 3;  // the last scan byte, or the stuffed zero after a 0xFF
        // For a file ending FF 00 FF D9, last first lands on the stuffed zero, whose low bit is
        // clear, so the check has to step back to the 0xFF before it.
        if (f[last] == 0x00 && f[last - 1] == 0xFF) --last;
        EXPECT_NE(f[last] & 1, 0) << std::hex << grey;
    }
}

TEST(JpegEncoder, RefusesBadSizesAndFailingSinks)
{
    Picture p = randomPicture(8, 8, 2);
    MemorySink sink;
    EXPECT_FALSE(encodeJpeg(JpegSource{p.bottomUp.data(), 0, 8}, 85, sink));
    EXPECT_FALSE(encodeJpeg(JpegSource{nullptr, 8, 8}, 85, sink));
    // Frame dimensions are 16-bit fields, so 70000 cannot be stored. The buffer holds only 64
    // pixels, so the size has to be refused before any pixel is read.
    EXPECT_FALSE(encodeJpeg(JpegSource{p.bottomUp.data(), 70000, 1}, 85, sink));
    MemorySink full;
    // The headers up to the scan add up to 607 bytes, so this limit falls inside them.
    full.limit = 100;  // a full disk part-way through
    EXPECT_FALSE(encodeJpeg(p.source(), 85, full));
}

std::string tempDir()
{
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("linetta_jpeg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::vector<uint8_t> readAll(const std::string& path)
{
    // A file that cannot be opened gives an empty vector; the caller's size assertion catches
    // that.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(JpegEncoder, DjpegDecodesCloseToTheSource)
{
    std::string dir = tempDir();
    Picture p(101, 57);
    // No channel leaves its range: red ends at 200, green at 224 and blue falls no lower than 99.
    // The smooth ramps also lose little to chroma subsampling, which keeps the error limit below
    // meaningful.
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) p.at(x, y) = uint32_t((x * 2) << 16 | (y * 4) << 8 | (255 - x - y));
    std::string jpg = dir + "/interop.jpg", ppm = dir + "/interop.ppm";
    ASSERT_TRUE(writeJpegFile(jpg, p.source(), 95));
    std::string cmd = "djpeg -pnm -outfile '" + ppm + "' '" + jpg + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<uint8_t> d = readAll(ppm);
    std::string head = "P6\n101 57\n255\n";
    ASSERT_GE(d.size(), head.size() + 101 * 57 * 3);
    ASSERT_EQ(std::string(d.begin(), d.begin() + long(head.size())), head);
    const uint8_t* px = d.data() + head.size();
    double err = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            uint32_t s = p.get(x, y);
            // PPM stores rows top first with three bytes per pixel in R, G, B order, which matches
            // the top-down coordinates of get().
            const uint8_t* q = px + (size_t(y) * p.w + x) * 3;
            err += std::abs(int(q[0]) - int(s >> 16 & 255)) + std::abs(int(q[1]) - int(s >> 8 & 255)) +
                   std::abs(int(q[2]) - int(s & 255));
        }
    // The mean absolute difference per channel value, so single pixels may differ by more than 2.
    EXPECT_LT(err / (p.w * p.h * 3), 2.0);
    std::filesystem::remove_all(dir);
}

TEST(JpegEncoder, FileThatCannotBeCreatedFails)
{
    Picture p = randomPicture(8, 8, 2);
    EXPECT_FALSE(writeJpegFile("/nonexistent-folder/x.jpg", p.source(), 85));
}

// A drawing: paper with soft coloured strokes and some grain, so that the scan has long runs of zeros
// beside big coefficients.
Picture strokePicture(int w, int h)
{
    Picture p(w, h);
    uint32_t seed = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, so the grain is the same on every platform.
            // It advances once per pixel, top row first.
            seed = seed * 1103515245u + 12345u;
            const int band = (x + 2 * y) % 90;
            // Diagonal strokes repeat every 90 steps. Ink falls from 255 at band 0 to 27 at band
            // 19, and the other 70 steps are bare paper.
            const int ink = band < 20 ? 255 - band * 12 : 0;
            // Takes the top four bits, giving 0 to 15; the low bits of such a generator repeat
            // after short periods.
            const int grain = int(seed >> 28);
            // Both limits are reached: bare paper with full grain is 250 + 15 = 265, and green
            // under full ink is 248 - 255 = -7 before grain.
            const int r = std::min(255, std::max(0, 250 - ink * 3 / 4 + grain));
            const int g = std::min(255, std::max(0, 248 - ink + grain));
            const int b = std::min(255, std::max(0, 240 - ink / 2 + grain));
            p.at(x, y) = uint32_t(r << 16 | g << 8 | b);
        }
    return p;
}

// 64-bit FNV-1a: xor first, then multiply, wrapping modulo 2^64. Each byte feeds into the next
// step, so the order of the bytes counts as well as their values.
uint64_t fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// The files the encoder has always written, byte for byte, on every vector path (the suite runs once
// more on the baseline).
TEST(JpegEncoder, FilesStayByteForByte)
{
    struct Case {
        const char* what;
        Picture picture;
        int quality;
        uint64_t hash;
    } const cases[] = {
        {"noise, edges replicated", randomPicture(37, 29, 7), 85, 0xa7d4c1e8ed675433ull},
        {"noise at the finest quantizers", randomPicture(64, 48, 8), 100, 0xed6d47abe2a7aba0ull},
        {"strokes on paper", strokePicture(333, 201), 85, 0x6b1b6e93476fb0a7ull},
        {"strokes, coarse", strokePicture(160, 96), 20, 0x00a0f4dd15552b76ull},
    };
    // The hashes cover the picture generators as well as the encoder, so a change to randomPicture
    // or strokePicture breaks them too. A mismatch says only that some byte differs; the
    // coefficient and segment tests help to tell where.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fnv1a(encode(c.picture, c.quality)), c.hash);
    }
}

}  // namespace
