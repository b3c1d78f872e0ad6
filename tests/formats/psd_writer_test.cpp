// The PSD writer: PackBits, the exact layout of what is written, reading it back, and reading it
// with ImageMagick.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/text_codec.h"
#include "format_test_util.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/psd_document.h"
#include "formats/psd_packbits.h"
#include "formats/psd_reader.h"

namespace {

// The byte-at-a-time PackBits state machine, kept here as the reference for the encoder.
Bytes referencePackBits(const Bytes& row)
{
    Bytes out;
    // Run also covers a single byte whose successor is still unknown; it only becomes a Literal
    // once a different byte follows it.
    enum { None, Run, Literal } state = None;
    Bytes lit;
    uint8_t runByte = 0;
    int runLen = 0;
    auto emitRun = [&] {
        // The header is 1 - length in two's complement: 128 equal bytes give 0x81, 2 give 0xFF. A
        // length of 1 gives 0, which is also the header of a one-byte literal, so a lone byte
        // needs no case of its own.
        out.push_back(uint8_t(1 - runLen));
        out.push_back(runByte);
    };
    auto emitLit = [&] {
        // A literal's header is its length minus one, so lit must hold 1 to 128 bytes here; an
        // empty one would wrap to 0xFF, the header of a run.
        out.push_back(uint8_t(lit.size() - 1));
        out.insert(out.end(), lit.begin(), lit.end());
    };
    for (uint8_t b : row) {
        if (state == None) {
            state = Run;
            runByte = b;
            runLen = 1;
        } else if (state == Run) {
            if (b == runByte) {
                // 128 is the longest run one header can state. The current byte is not part of the
                // run written here, so it starts the next one with length 1.
                if (runLen == 128) {
                    emitRun();
                    runLen = 1;
                } else {
                    ++runLen;
                }
            } else if (runLen == 1) {
                // The pending byte was never written, so it goes into the literal ahead of the new
                // one.
                lit = {runByte, b};
                state = Literal;
            } else {
                emitRun();
                runByte = b;
                runLen = 1;
            }
        } else {
            // Tested before the length limit: a repeated byte leaves the literal and opens a run
            // of 2 instead. For 1, 2, 2, 3 the literal {1, 2} shrinks to {1} and is written as 00
            // 01, then the run as FF 02, and the last byte as 00 03.
            if (b == lit.back()) {
                lit.pop_back();
                // The literal is empty after the pop when it held one byte, which happens right
                // after a full literal of 128 was written and restarted with that byte.
                if (!lit.empty()) emitLit();
                state = Run;
                runByte = b;
                runLen = 2;
            } else if (lit.size() == 128) {
                emitLit();
                lit = {b};
            } else {
                lit.push_back(b);
            }
        }
    }
    // At most one of these two applies; an empty row leaves the state at None and yields no bytes.
    if (state == Run) emitRun();
    if (state == Literal) emitLit();
    return out;
}

Bytes encodeRow(const Bytes& row)
{
    // The encoder writes into a buffer of the worst-case size and returns the length it used, to
    // which the buffer is then cut.
    Bytes out(packBitsBound(row.size()));
    out.resize(packBitsEncodeRow(row.data(), row.size(), out.data()));
    return out;
}

TEST(PsdPackBits, MatchesTheStateMachineAndDecodesBack)
{
    // 300 equal bytes split into 128 + 128 + 44, and 1 - 44 = -43 is 0xD5.
    EXPECT_EQ(encodeRow(Bytes(300, 7)), (Bytes{0x81, 7, 0x81, 7, 0xD5, 7}));
    EXPECT_EQ(encodeRow(Bytes{5}), (Bytes{0, 5}));
    EXPECT_EQ(encodeRow(Bytes{1, 2, 2, 3}), (Bytes{0, 1, 0xFF, 2, 0, 3}));
    std::mt19937 rng(11);
    for (int trial = 0; trial < 400; ++trial) {
        size_t n = 1 + rng() % 700;
        Bytes row(n);
        int alphabet = 1 + int(rng() % 4);  // few values: many short runs, and runs across 128
        for (size_t i = 0; i < n; ++i) {
            row[i] = uint8_t(rng() % unsigned(alphabet));
            // In every fifth trial a byte repeats its predecessor at least seven times in eight,
            // which makes long runs even with four values.
            if (trial % 5 == 0 && i > 0 && rng() % 8) row[i] = row[i - 1];
        }
        Bytes enc = encodeRow(row);
        ASSERT_EQ(enc, referencePackBits(row)) << trial;
        ASSERT_LE(enc.size(), packBitsBound(n));
        Bytes dec(n);
        size_t used = 0;
        // The return value counts the bytes written to the output, while used counts the input
        // consumed; both must come out exact for a well-formed row.
        ASSERT_EQ(packBitsDecode(enc.data(), enc.size(), dec.data(), n, &used), n);
        EXPECT_EQ(used, enc.size());
        ASSERT_EQ(dec, row);
    }
}

TEST(PsdPackBits, DecoderStaysInsideItsBuffers)
{
    uint8_t out[8];
    // A literal longer than the input, a run longer than the output, the no-op header.
    const uint8_t a[] = {0x05, 1, 2};
    // Header 0x05 announces 6 bytes but only 2 follow, so just those 2 are copied and counted.
    EXPECT_EQ(packBitsDecode(a, sizeof a, out, 8), 2u);
    // 0x80 is skipped without output; 0x81 then asks for 128 copies of 9, which are cut off at the
    // 8 bytes of the output.
    const uint8_t b[] = {0x80, 0x81, 9};
    std::memset(out, 0, 8);
    EXPECT_EQ(packBitsDecode(b, sizeof b, out, 8), 8u);
    EXPECT_EQ(out[7], 9);
    const uint8_t c[] = {0xFE};  // run header without its byte
    EXPECT_EQ(packBitsDecode(c, sizeof c, out, 8), 0u);
}

// Three layers on a 37 x 21 canvas, which differ in name, opacity, visibility and role. The ASSERT
// macros need a void function, and a failure in here returns only from this helper, not from the
// calling test.
void makeDocument(Document& doc)
{
    ASSERT_TRUE(doc.create(37, 21, false));
    const char* names[3] = {"bottom", nullptr, "top"};
    std::string jp = utf8ToCp932("下書き・線画レイヤー一二三四五");  // 15 characters, 30 bytes
    for (int i = 0; i < 3; ++i) {
        Layer* l = doc.appendLayer(false);
        ASSERT_NE(l, nullptr);
        l->setName(names[i] ? names[i] : jp.c_str());
        l->colour = i == 0 ? 0xff0000u : 0x123456u;
        // Opacity runs to 128 in the document but to 255 in the file: 128, 64 and 1 are expected
        // there as 255, 128 and 2.
        l->opacity = uint8_t(i == 0 ? 128 : (i == 1 ? 64 : 1));
        l->setVisible(i != 1);
        l->setRole(i);
        // The pattern mixes full density, empty pixels and a ramp along x, so rows contain both
        // runs and literals. The ramp peaks at 36 * 6 = 216 and fits a byte.
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x)
                l->plane.row(y)[x] = uint8_t(((x * (i + 1) + y * 5) % 9 == 0) ? 255
                                             : (x + y + i * 40) % 3           ? 0
                                                                              : x * 6);
    }
    doc.select(1);
}

// PSD numbers are big-endian. Neither this nor be16 checks the range, so the offset must lie
// inside the bytes.
uint32_t be32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
unsigned be16(const Bytes& b, size_t at)
{
    return unsigned(b[at]) << 8 | b[at + 1];
}

TEST(PsdWriter, LayoutOfTheWrittenFile)
{
    Document doc;
    makeDocument(doc);
    MemorySink sink;
    int steps = 0;
    // The callback counts progress; with three layers it is expected three times.
    ASSERT_TRUE(writePsdDocument(sink, doc, 0x00ffffff, [&] { ++steps; }));
    EXPECT_EQ(steps, 3);
    const Bytes& f = sink.bytes;
    // 34 bytes: signature, version 1, six zeros, 3 channels, height 21 before width 37, depth 8,
    // mode 3, an empty colour mode section, and the length 38 of the resources that follow.
    const uint8_t head[] = {'8', 'B', 'P', 'S', 0,  1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0,
                            21,  0,   0,   0,   37, 0, 8, 0, 3, 0, 0, 0, 0, 0, 0, 0, 38};
    ASSERT_EQ(0, std::memcmp(f.data(), head, sizeof head));
    // The resource name is a Pascal string: length 10, ten letters and a zero that makes the total
    // even. Its data is 16 bytes, with 0x0258 = 600 as the whole part of both resolutions, so the
    // block takes 38 bytes.
    const uint8_t res[] = {'8', 'B', 'I', 'M', 0x03, 0xED, 10, 'R', 'e', 's',  'o',  'l', 'u',
                           't', 'i', 'o', 'n', 0,    0,    0,  0,   16,  0x02, 0x58, 0,   0,
                           0,   1,   0,   2,   0x02, 0x58, 0,  0,   0,   1,    0,    2};
    ASSERT_EQ(0, std::memcmp(f.data() + 34, res, sizeof res));
    size_t p = 34 + 38;
    uint32_t section = be32(f, p), info = be32(f, p + 4);
    // The section holds nothing but the layer info and its 4-byte length field.
    EXPECT_EQ(section, info + 4);
    EXPECT_EQ(info % 2, 0u);
    const size_t infoStart = p + 8, infoEnd = infoStart + info;
    p = infoStart;
    EXPECT_EQ(be16(f, p), 3u);
    p += 2;
    uint64_t channelTotal = 0;
    const int opacities[3] = {255, 128, 2};
    for (int i = 0; i < 3; ++i) {
        const Layer& l = *doc.layers[size_t(i)];
        EXPECT_EQ(be32(f, p), 0u);
        EXPECT_EQ(be32(f, p + 4), 0u);
        EXPECT_EQ(be32(f, p + 8), 21u);
        EXPECT_EQ(be32(f, p + 12), 37u);
        EXPECT_EQ(be16(f, p + 16), 4u);
        const unsigned ids[4] = {0, 1, 2, 0xFFFF};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(be16(f, p + 18 + size_t(c) * 6), ids[c]);
            // Adds up the channel lengths stated in the records; the walk over the channel data
            // below subtracts what it finds, and the two must cancel.
            channelTotal += be32(f, p + 20 + size_t(c) * 6);
        }
        // 16 bytes of rectangle, 2 of channel count, then four entries of 6 bytes (id and length).
        p += 18 + 24;
        EXPECT_EQ(std::string(f.begin() + long(p), f.begin() + long(p + 8)), "8BIMnorm");
        EXPECT_EQ(f[p + 8], opacities[i]);
        EXPECT_EQ(f[p + 9], 0);
        // Bit 1 of the PSD layer flags means hidden, so a visible layer has 0 here.
        EXPECT_EQ(f[p + 10], l.visible() ? 0 : 2);
        EXPECT_EQ(f[p + 11], 0);
        uint32_t extra = be32(f, p + 12);
        p += 16;
        // Length byte plus name, rounded up to a multiple of 4: "top" takes 4 bytes, "bottom" 8,
        // and the 30-byte Japanese name 32.
        size_t n = (std::strlen(l.name) + 4) & ~size_t(3);
        // The mask data and the blending ranges are both empty, leaving just their zero lengths.
        EXPECT_EQ(be32(f, p), 0u);
        EXPECT_EQ(be32(f, p + 4), 0u);
        EXPECT_EQ(f[p + 8], std::strlen(l.name));
        EXPECT_EQ(0, std::memcmp(&f[p + 9], l.name, std::strlen(l.name)));
        // The Unicode name block follows the Pascal name.
        size_t u = p + 8 + n;
        EXPECT_EQ(std::string(f.begin() + long(u), f.begin() + long(u + 8)), "8BIMluni");
        uint32_t ulen = be32(f, u + 8);
        EXPECT_EQ(ulen % 4, 0u);
        // 8 bytes for the two zero lengths, n for the padded name, 12 for the signature, key and
        // length of the Unicode block, then its data. Nothing else may follow in the record.
        EXPECT_EQ(extra, n + 8 + 12 + ulen);
        // The document keeps names in code page 932, so the expected UTF-16 text is made by way of
        // UTF-8. The stored count is in UTF-16 units, not bytes: 15 for the Japanese name.
        std::u16string want = psdUtf8ToUtf16(cp932ToUtf8(l.name));
        EXPECT_EQ(be32(f, u + 12), want.size());
        for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(be16(f, u + 16 + 2 * k), unsigned(want[k]));
        p += extra;
    }
    // Channel data: compression 1 and a row table whose sum matches the length, per channel.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(be16(f, p), 1u);
        uint64_t sum = 0;
        for (int y = 0; y < 21; ++y) sum += be16(f, p + 2 + size_t(y) * 2);
        // 2 bytes of compression code and a table of 21 row lengths at 2 bytes each precede the
        // packed rows.
        p += 2 + 42 + sum;
        channelTotal -= 2 + 42 + sum;
    }
    EXPECT_EQ(channelTotal, 0u);
    // The layer info has an even length, so one padding byte may follow the last channel.
    EXPECT_TRUE(p == infoEnd || p + 1 == infoEnd);
    p = infoEnd;
    EXPECT_EQ(be16(f, p), 1u);  // merged image
    uint64_t sum = 0;
    // The merged image has one table for all its channels, 3 * 21 = 63 rows or 126 bytes, ahead of
    // all the packed rows; its data must end exactly at the end of the file.
    for (int k = 0; k < 63; ++k) sum += be16(f, p + 2 + size_t(k) * 2);
    EXPECT_EQ(p + 2 + 126 + sum, f.size());
}

TEST(PsdWriter, ReadBackRestoresLayersAndTheMergedImage)
{
    Document doc;
    makeDocument(doc);
    MemorySink sink;
    ASSERT_TRUE(writePsdDocument(sink, doc, 0x00c0ffee, {}));
    Document back;
    // The source reads from the sink's bytes, so the sink has to outlive it.
    MemorySource src(sink.bytes.data(), sink.bytes.size());
    ASSERT_EQ(readPsdDocument(src, back), PsdOk);
    ASSERT_EQ(back.layerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Layer& a = *doc.layers[size_t(i)];
        const Layer& b = *back.layers[size_t(i)];
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(b.colour, a.colour);  // each layer is ink of one colour
        // Only bit 0 of the flags comes back; the other bits are expected to be clear after
        // reading.
        EXPECT_EQ(b.flags, a.flags & 1);
        // Opacity passes through the 0 to 255 scale of the file and is rounded on the way, so a
        // difference of one step is allowed.
        EXPECT_LE(std::abs(int(a.opacity) - int(b.opacity)), 1);
        for (int y = 0; y < 21; ++y) ASSERT_EQ(0, std::memcmp(a.plane.row(y), b.plane.row(y), 37));
    }
    EXPECT_EQ(back.layers[0]->opacity, 128);
    EXPECT_EQ(back.layers[1]->opacity, 64);
    Image32 merged, expected;
    // The merged image is read through a source of its own, which starts at the first byte again.
    MemorySource src2(sink.bytes.data(), sink.bytes.size());
    ASSERT_TRUE(readPsdMergedImage(src2, merged));
    ASSERT_TRUE(flatten(doc, expected, 0x00c0ffee));
    // The top byte is masked off, since only the colours are compared.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(merged.pixelAt(x, y) & 0xffffff, expected.pixelAt(x, y) & 0xffffff);
}

class PsdWriterFiles : public ScratchDir {};

TEST_F(PsdWriterFiles, ImageMagickReadsTheLayers)
{
    Document doc;
    makeDocument(doc);
    std::string file = path("doc.psd");
    ASSERT_TRUE(writePsdDocument(file, doc, 0x00ffffff, {}));
    std::string list = path("list.txt");
    // The paths are quoted for the shell, and the doubled backslash leaves the newline escape for
    // identify to interpret. The test needs ImageMagick installed: without it the command returns
    // a non-zero status.
    std::string cmd = "identify -format '%w %h %[label]\\n' '" + file + "' > '" + list + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Bytes text = readBytes(list);
    std::string s(text.begin(), text.end());
    // The merged image has no label, so its line ends with the space from the format string.
    EXPECT_EQ(s.substr(0, s.find('\n')), "37 21 ");  // the merged image first
    EXPECT_NE(s.find("37 21 bottom"), std::string::npos) << s;
    EXPECT_NE(s.find("37 21 top"), std::string::npos) << s;
    // Each layer's transparency as ImageMagick decodes it is the density, scaled by the layer's
    // opacity (ImageMagick folds the opacity into the transparency).
    const int opacity255[3] = {255, 128, 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::string gray = path("a" + std::to_string(i) + ".gray");
        // Index 0 in the file is the merged image, so layer i is image i + 1.
        ASSERT_TRUE(convert("'" + file + "[" + std::to_string(i + 1) +
                            "]' -alpha extract -depth 8 'gray:" + gray + "'"));
        Bytes a = readBytes(gray);
        ASSERT_EQ(a.size(), 37u * 21);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x) {
                int d = doc.layers[size_t(i)]->plane.row(y)[x];
                // Full density in the middle layer gives 255 * 128 / 255 = 128; the tolerance of 1
                // covers rounding.
                ASSERT_NEAR(a[size_t(y) * 37 + size_t(x)], d * opacity255[i] / 255.0, 1.0) << x << "," << y;
            }
    }
    // Colour channels: the line colour (red for the bottom layer, 0x123456 above) where there is ink,
    // white elsewhere; the merged image is the flattened picture, channel for channel.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        std::string rgb = path("c" + std::to_string(i) + ".rgb");
        ASSERT_TRUE(
            convert("'" + file + "[" + std::to_string(i + 1) + "]' -alpha off -depth 8 'rgb:" + rgb + "'"));
        Bytes c = readBytes(rgb);
        ASSERT_EQ(c.size(), 37u * 21 * 3);
        const Layer& l = *doc.layers[size_t(i)];
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x) {
                // Any density above zero counts as ink and carries the full line colour; how dense
                // it is shows only in the transparency.
                uint32_t want = l.plane.row(y)[x] ? l.colour : 0xffffffu;
                const uint8_t* p = &c[(size_t(y) * 37 + size_t(x)) * 3];
                ASSERT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], want) << x << "," << y;
            }
    }
    std::string merged = path("m.rgb");
    ASSERT_TRUE(convert("'" + file + "[0]' -alpha off -depth 8 'rgb:" + merged + "'"));
    Bytes m = readBytes(merged);
    ASSERT_EQ(m.size(), 37u * 21 * 3);
    Image32 flat;
    ASSERT_TRUE(flatten(doc, flat, 0x00ffffff));
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) {
            const uint8_t* p = &m[(size_t(y) * 37 + size_t(x)) * 3];
            ASSERT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], flat.pixelAt(x, y) & 0xffffff)
                << x << "," << y;
        }
}

TEST_F(PsdWriterFiles, FailuresLeaveNoFile)
{
    Document doc;
    makeDocument(doc);
    // The directory does not exist, so the file cannot be created.
    EXPECT_FALSE(writePsdDocument(path("missing/doc.psd"), doc, 0, {}));
    MemorySink full;
    full.limit = 500;  // the disk fills up inside the layer records
    EXPECT_FALSE(writePsdDocument(full, doc, 0, {}));
    // An existing file stays as it was when the write fails.
    std::string file = path("keep.psd");
    writeBytes(file, Bytes{1, 2, 3});
    // A document on which create was never called is refused, which makes the write to the
    // existing file fail.
    Document empty;
    EXPECT_FALSE(writePsdDocument(file, empty, 0, {}));
    EXPECT_EQ(readBytes(file), (Bytes{1, 2, 3}));
    // Only keep.psd may be left in the directory, so neither failed write to a path has left a
    // partial or temporary file behind.
    EXPECT_EQ(entriesIn(dir), 1u);
}

}  // namespace

namespace {

// The channel data of every layer as the writer must make it: each layer as a 32-bit image (the
// line colour where there is ink, white elsewhere, density as transparency), each of its red,
// green, blue and transparency lanes compressed row by row.
Bytes referenceChannelData(const Document& doc)
{
    Bytes out;
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = *doc.layerFromBottom(i);
        Image32 img;
        // An EXPECT, because ASSERT macros do not compile in a function that returns a value.
        EXPECT_TRUE(img.planeToImageWithAlpha(l.plane, l.colour));
        // Lanes are byte positions in the pixel, taken in the file's channel order: for colour
        // 0x123456, lane 2 is red 0x12, lane 1 green 0x34, lane 0 blue 0x56, and lane 3 the
        // transparency.
        for (int lane : {2, 1, 0, 3}) {
            // Collected separately because the table of all row lengths comes before the first
            // packed row.
            Bytes table, rows;
            for (int y = 0; y < doc.height; ++y) {
                Bytes row(size_t(doc.width));
                for (int x = 0; x < doc.width; ++x) row[size_t(x)] = uint8_t(img.pixelAt(x, y) >> (8 * lane));
                const Bytes enc = encodeRow(row);
                table.push_back(uint8_t(enc.size() >> 8));
                table.push_back(uint8_t(enc.size()));
                rows.insert(rows.end(), enc.begin(), enc.end());
            }
            out.insert(out.end(), {0, 1});
            out.insert(out.end(), table.begin(), table.end());
            out.insert(out.end(), rows.begin(), rows.end());
        }
    }
    return out;
}

// Layers over several bands of rows, packed and in place, sparse and dense, in colours whose
// channels repeat (grey) or not, and white: the channel data is that of the plain encoding.
TEST(PsdWriter, ChannelDataIsThatOfEncodingEachRowOfEachLayerImage)
{
    Document doc;
    ASSERT_TRUE(doc.create(333, 700, false));
    std::mt19937 rng(5);
    const uint32_t colours[] = {0x111111, 0xffffff, 0x123456, 0x00ff00, 0};
    for (int i = 0; i < 5; ++i) {
        Layer* l = doc.appendLayer(false);
        ASSERT_NE(l, nullptr);
        l->colour = colours[i];
        // Layers cover rows 0-89, 130-219, 260-349, 390-699 and 520-609, so the fourth reaches the
        // bottom edge and the others have blank rows above or below their ink.
        const int y0 = i * 130, y1 = i == 3 ? 700 : y0 + 90;
        for (int y = y0; y < y1; ++y)
            for (int x = (i * 37) % 300; x < 333; x += 1 + int(rng() % 5))
                l->plane.setPixel(x, y, uint8_t(rng() % 3 ? 255 : rng()));
        // Layers 0, 2 and 4 are packed while 1 and 3 stay as they are, so the writer meets both
        // forms of plane.
        if (i % 2 == 0) l->plane.pack();
    }
    MemorySink sink;
    ASSERT_TRUE(writePsdDocument(sink, doc, 0x00ffffff, {}));
    const Bytes& f = sink.bytes;
    // Header 34, resources 38 and two 4-byte lengths; the second of these, at offset 76, is the
    // size of the layer info.
    const size_t infoEnd = 34 + 38 + 8 + be32(f, 34 + 38 + 4);
    const Bytes want = referenceChannelData(doc);
    // Keeps both start positions computed below inside the file.
    ASSERT_GT(infoEnd, want.size() + 1);
    // The channel data comes last in the layer info, so it can be found by counting back from the
    // end without walking the records. It ends there exactly or one padding byte earlier.
    const bool atEnd = std::equal(want.begin(), want.end(), f.begin() + long(infoEnd - want.size()));
    const bool padded = std::equal(want.begin(), want.end(), f.begin() + long(infoEnd - 1 - want.size()));
    EXPECT_TRUE(atEnd || padded);
}

}  // namespace
