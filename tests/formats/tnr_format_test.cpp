// Sibling document format: thumbnail fitting, round trips, foreign header sizes, damaged files.
#include <cstring>

#include "core/image32.h"
#include "core/pixel_memory.h"
#include "format_test_util.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/tnr_format.h"

namespace {

Bytes writeToMemory(const Document& doc)
{
    MemorySink sink;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(writeTnr(sink, doc, 0x00ffffff, nullptr));
    return sink.bytes;
}

bool readFromMemory(const Bytes& b, Document& doc, bool* reset = nullptr)
{
    MemorySource src(b.data(), b.size());
    return readTnr(src, doc, reset);
}

class TnrFiles : public ScratchDir {};

TEST(TnrThumbnail, FitsIntoNinetyByNinety)
{
    // The longer side is brought down to 90 and the other is truncated: 300 * 90 / 400 = 67.5
    // gives 67. Small pictures are not enlarged, and 200 x 1 ends up with height 0.
    struct {
        int w, h, tw, th;
    } cases[] = {{60, 40, 60, 40}, {400, 300, 90, 67}, {300, 400, 67, 90},
                 {90, 90, 90, 90}, {200, 1, 90, 0},    {9000, 9000, 90, 90}};
    for (auto& c : cases) {
        int tw, th;
        tnrThumbnailSize(c.w, c.h, tw, th);
        EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
    }
}

TEST_F(TnrFiles, RoundTripKeepsDensityNameOpacityAndVisibility)
{
    Document doc;
    fillTestDocument(doc, 400, 30, 3);
    int steps = 0;
    ASSERT_TRUE(writeTnrFile(path("a.tnr"), doc, 0x00ffffff, [&] { ++steps; }));
    EXPECT_EQ(steps, 3);
    Document back;
    ASSERT_TRUE(readTnrFile(path("a.tnr"), back));
    // The format carries neither colour nor role, so those are left out of the comparison.
    expectSameDocument(doc, back, /*keepColourAndRole=*/false);
    Image32 thumb;
    ASSERT_TRUE(readTnrThumbnailFile(path("a.tnr"), thumb));
    EXPECT_EQ(thumb.width, 90);
    // 30 * 90 / 400 = 6.75, truncated to 6.
    EXPECT_EQ(thumb.height, 6);
    Bytes b = readBytes(path("a.tnr"));
    EXPECT_EQ(loadU32le(&b[8]), 10u);
    // The thumbnail pixels start at byte 30 and take 4 bytes each, so the layer info size sits at
    // 30 + 2160 = 2190.
    EXPECT_EQ(loadU32le(&b[20 + 10 + 90 * 6 * 4]), 35u);
}

TEST_F(TnrFiles, TooFlatCanvasCannotBeSavedAndLeavesNoFile)
{
    Document doc;
    ASSERT_TRUE(doc.create(200, 1, true));
    // 200 x 1 would need a thumbnail of height 0, so the writer refuses the document.
    EXPECT_FALSE(writeTnrFile(path("flat.tnr"), doc, 0x00ffffff, nullptr));
    EXPECT_FALSE(fileExists(path("flat.tnr")));
    EXPECT_EQ(entriesIn(dir), 0u);
    // And an existing file of that name stays as it was.
    writeBytes(path("flat.tnr"), Bytes{1, 2, 3});
    EXPECT_FALSE(writeTnrFile(path("flat.tnr"), doc, 0x00ffffff, nullptr));
    EXPECT_EQ(readBytes(path("flat.tnr")), (Bytes{1, 2, 3}));
}

TEST_F(TnrFiles, LongerHeaderAndLayerInfoAreSkipped)
{
    Document doc;
    fillTestDocument(doc, 10, 10, 2);
    Bytes b = writeToMemory(doc);
    // Header size 14: four extra header bytes; layer info 39: four extra bytes per record.
    Bytes f(b.begin(), b.begin() + 22);
    // The first 22 bytes are the 12 up to and including the header size, plus the 10 header bytes.
    // The new size must count the four bytes appended next.
    storeU32le(&f[8], 14);
    f.insert(f.end(), {9, 9, 9, 9});
    size_t p = 22;
    uint32_t t = loadU32le(&b[p + 4]);
    // Copies the thumbnail block whole: 8 bytes of dimensions and length, then t bytes of pixels.
    f.insert(f.end(), b.begin() + long(p), b.begin() + long(p + 8 + t));
    p += 8 + t;
    uint8_t info[4];
    storeU32le(info, 39);
    f.insert(f.end(), info, info + 4);
    // Steps over the original size field, which the 39 has replaced.
    p += 4;
    for (int i = 0; i < 2; ++i) {
        f.insert(f.end(), b.begin() + long(p), b.begin() + long(p + 35));
        f.insert(f.end(), {7, 7, 7, 7});
        uint32_t d = loadU32le(&b[p + 35]);
        // The data length stays directly before the data, so the extra bytes go between the 35
        // known ones and this field. A reader that ignored the size 39 would take the sevens for a
        // length.
        f.insert(f.end(), b.begin() + long(p + 35), b.begin() + long(p + 39 + d));
        p += 39 + d;
    }
    Document back;
    ASSERT_TRUE(readFromMemory(f, back));
    expectSameDocument(doc, back, false);
}

TEST_F(TnrFiles, MalformedFilesFailWithTheDocumentStateTheyLeave)
{
    Document src;
    fillTestDocument(src, 12, 8, 2);
    const Bytes good = writeToMemory(src);
    const size_t thumbBytes = loadU32le(&good[26]);
    // Offset of the first layer record, past the 4-byte record size. Within a record the data
    // length is at 35 and the data at 39.
    const size_t rec0 = 30 + thumbBytes + 4;
    // A failed read has two outcomes: errors found before the reset leave the caller's document
    // alone, later ones leave a blank document.
    enum Expect { Untouched, Blank400 };
    struct Case {
        std::string what;
        Bytes file;
        Expect expect;
    };
    // The file is taken by value, so each edit damages its own copy and good stays intact for the
    // next case.
    auto edit = [](Bytes b, auto&& f) {
        f(b);
        return b;
    };
    std::vector<Case> cases;
    for (size_t n = 0; n < 30; n += 1)
        cases.push_back(
            {"header cut at " + std::to_string(n), Bytes(good.begin(), good.begin() + long(n)), Untouched});
    cases.push_back({"cut inside the thumbnail", Bytes(good.begin(), good.begin() + 40), Untouched});
    cases.push_back({"cut before layer info", Bytes(good.begin(), good.begin() + long(rec0 - 2)), Untouched});
    cases.push_back({"wrong magic", edit(good, [](Bytes& b) { b[1] = 'n'; }), Untouched});
    cases.push_back({"version 1", edit(good, [](Bytes& b) { b[7] = 1; }), Untouched});
    cases.push_back({"header size 9", edit(good, [](Bytes& b) { storeU32le(&b[8], 9); }), Untouched});
    cases.push_back(
        {"layer info 34", edit(good, [&](Bytes& b) { storeU32le(&b[rec0 - 4], 34); }), Untouched});
    cases.push_back({"width 9001", edit(good, [](Bytes& b) { storeU16le(&b[12], 9001); }), Untouched});
    cases.push_back({"width 0", edit(good, [](Bytes& b) { storeU16le(&b[12], 0); }), Untouched});
    cases.push_back({"thumbnail size past the end",
                     edit(good, [](Bytes& b) { storeU32le(&b[26], 0xfffffff0u); }), Untouched});
    // The layer count is rejected after the reset, unlike a bad width, which is rejected before
    // it.
    cases.push_back({"201 layers", edit(good, [](Bytes& b) { storeU16le(&b[16], 201); }), Blank400});
    cases.push_back({"record cut", Bytes(good.begin(), good.begin() + long(rec0 + 20)), Blank400});
    cases.push_back({"corrupt zlib",
                     edit(good,
                          [&](Bytes& b) {
                              // Skips the two-byte zlib header and flips the start of the
                              // compressed stream, so the failure comes from decompression and not
                              // from a header check.
                              b[rec0 + 39 + 2] ^= 0xff;
                              b[rec0 + 39 + 3] ^= 0xff;
                          }),
                     Blank400});
    cases.push_back({"data size past the end",
                     edit(good, [&](Bytes& b) { storeU32le(&b[rec0 + 35], 0x7ffffff0u); }), Blank400});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        fillTestDocument(doc, 23, 9, 2);
        // Starts as true so that the untouched cases prove the reader cleared it.
        bool reset = true;
        EXPECT_FALSE(readFromMemory(c.file, doc, &reset));
        if (c.expect == Untouched) {
            EXPECT_FALSE(reset);
            Document ref;
            fillTestDocument(ref, 23, 9, 2);
            expectSameDocument(ref, doc);
        } else {
            EXPECT_TRUE(reset);
            expectBlank400(doc);
        }
    }
    // Thumbnail reader: size 0 or one that disagrees with tw × th fails.
    for (auto f : {+[](Bytes& b) { storeU32le(&b[26], 0); }, +[](Bytes& b) { storeU32le(&b[26], 12); },
                   +[](Bytes& b) { storeU16le(&b[22], 0); }}) {
        // The plus signs turn the lambdas into function pointers, giving the list one common type.
        // The right size for this 12 x 8 thumbnail is 384, so 12 disagrees with it.
        Bytes b = good;
        f(b);
        MemorySource s(b.data(), b.size());
        Image32 img;
        EXPECT_FALSE(readTnrThumbnail(s, img));
    }
}

// More layers than one batch of records decoded together: each comes back whole, and damage in any
// record, early or late in a batch, fails the read.
TEST_F(TnrFiles, ManyLayersReadBackAndDamageInAnyOfThemFails)
{
    Document src;
    fillTestDocument(src, 67, 130, 18);
    const Bytes good = writeToMemory(src);
    Document back;
    ASSERT_TRUE(readFromMemory(good, back));
    expectSameDocument(src, back, /*keepColourAndRole=*/false);

    std::vector<size_t> records;  // offset of each layer's data
    for (size_t at = 30 + loadU32le(&good[26]) + 4; at + 39 <= good.size();
         at += 39 + loadU32le(&good[at + 35]))
        records.push_back(at + 39);
    // Reaching exactly 18 records confirms that the walk stayed on record boundaries, which the
    // damage below depends on.
    ASSERT_EQ(records.size(), 18u);
    for (int layer : {0, 9, 17}) {
        SCOPED_TRACE(layer);
        Bytes bad = good;
        bad[records[size_t(layer)] + 2] ^= 0xff;
        bad[records[size_t(layer)] + 3] ^= 0xff;
        Document doc;
        bool reset = false;
        EXPECT_FALSE(readFromMemory(bad, doc, &reset));
        EXPECT_TRUE(reset);
        expectBlank400(doc);
    }
}

TEST_F(TnrFiles, MemoryRunningOutAfterTheResetStillLeavesTheBlankDocument)
{
    Document src;
    ASSERT_TRUE(src.create(2000, 1000, true));
    const Bytes file = writeToMemory(src);
    Document doc;
    fillTestDocument(doc, 23, 9, 2);
    // Room for the document's rasters (12 MB), not for a 2 MB layer as well.
    setPixelBudget(pixelBytesInUse() + 12u * 1000 * 1000 + 500 * 1000);
    bool reset = false;
    bool ok = readFromMemory(file, doc, &reset);
    // The limit is lifted before the checks, so it cannot affect them or later tests.
    setPixelBudget(0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(reset);
    expectBlank400(doc);
}

TEST_F(TnrFiles, ThreadedCompressionWritesTheSameBytes)
{
    Document doc;
    fillTestDocument(doc, 97, 41, 7);
    MemorySink one, four;
    int steps = 0;
    ASSERT_TRUE(writeTnr(one, doc, 0x00ffffff, nullptr, 1));
    ASSERT_TRUE(writeTnr(
        four, doc, 0x00ffffff, [&] { ++steps; }, 4));
    // The output must not depend on the order in which workers finish. The step counter is a plain
    // int, so the callback must not run on several threads at once.
    EXPECT_EQ(one.bytes, four.bytes);
    EXPECT_EQ(steps, 7);
    // A failing sink with workers running ahead still ends cleanly.
    MemorySink cut;
    cut.limit = one.bytes.size() / 2;
    EXPECT_FALSE(writeTnr(cut, doc, 0x00ffffff, nullptr, 4));
}

TEST_F(TnrFiles, WriteErrorsFail)
{
    Document doc;
    fillTestDocument(doc, 30, 20, 2);
    const Bytes whole = writeToMemory(doc);
    // The limits cut the file in its first bytes, in the thumbnail dimensions, in the thumbnail
    // pixels and just before the last byte, where a writer that ignored its final write would
    // report success.
    for (uint64_t limit : {uint64_t(5), uint64_t(25), uint64_t(200), uint64_t(whole.size() - 1)}) {
        MemorySink s;
        s.limit = limit;
        EXPECT_FALSE(writeTnr(s, doc, 0x00ffffff, nullptr)) << limit;
    }
}

}  // namespace
