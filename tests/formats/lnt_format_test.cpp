// Native document format: round trips, byte layout, auto-save, and a table of damaged files with
// the document state each leaves.
#include <algorithm>
#include <cstring>
#include <zlib.h>

#include "core/compose.h"
#include "core/image32.h"
#include "core/pixel_memory.h"
#include "format_test_util.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/document_io.h"
#include "formats/lnt_format.h"

namespace {

// Serialises a document without touching the disk. It uses EXPECT because the ASSERT macros return
// void and will not compile in a function with a result. After a failed write the caller still
// gets the bytes that reached the sink.
Bytes writeToMemory(const Document& doc, const LntWriteOptions& o)
{
    MemorySink sink;
    EXPECT_TRUE(writeLnt(sink, doc, o));
    return sink.bytes;
}

// Reads without passing an LntDamage, which selects the strict behaviour: a damaged or missing
// layer makes the whole read fail instead of being recovered. Tests of recovery call readLnt
// directly with a fourth argument.
bool readFromMemory(const Bytes& b, Document& doc, bool* reset = nullptr)
{
    MemorySource src(b.data(), b.size());
    return readLnt(src, doc, reset);
}

// A recognisable document that the failure cases must keep ("untouched").
void makeOriginal(Document& doc)
{
    // 23 × 9 with two layers differs in size from both the 6 × 5 files of the malformed cases and
    // the blank 400 × 400 document, so each outcome can be told apart.
    fillTestDocument(doc, 23, 9, 2);
}

// Builds the reference afresh instead of keeping a copy, so it relies on fillTestDocument giving
// the same content for the same arguments.
void expectOriginal(const Document& doc)
{
    Document ref;
    makeOriginal(ref);
    expectSameDocument(ref, doc);
}

// The scratch directory supplies dir and path(). Tests that work purely in memory share the
// fixture so that all of them run under one suite name.
class LntFiles : public ScratchDir {};

// Width 401 is not a multiple of 4, so rows are padded to a stride of 404. A codec that confused
// width with stride would shear the planes and fail the comparison.
TEST_F(LntFiles, ZlibAndZeroRunRoundTripsKeepEverything)
{
    Document doc;
    fillTestDocument(doc, 401, 13, 3);
    for (bool zeroRun : {false, true}) {
        SCOPED_TRACE(zeroRun);
        LntWriteOptions o;
        o.zeroRun = zeroRun;
        std::string p = path(zeroRun ? "z.lnt" : "a.lnt");
        ASSERT_TRUE(writeLntFile(p, doc, o));
        Document back;
        ASSERT_TRUE(readLntFile(p, back));
        expectSameDocument(doc, back);
        Bytes b = readBytes(p);
        EXPECT_EQ(0, std::memcmp(b.data(), "LNTFDAT", 7));
        // Byte 7 is the version. The malformed cases set it to 1 and expect a refusal.
        EXPECT_EQ(b[7], 0);
        EXPECT_EQ(loadU16le(&b[8]), 401);
        EXPECT_EQ(loadU16le(&b[14]), 37);  // next layer number
        EXPECT_EQ(loadU16le(&b[16]), 1);   // current layer
        EXPECT_EQ(b[18], zeroRun ? 1 : 0);
        // Zero-run files carry no preview even though omitPreview was not set, so their first
        // layer record starts straight after the 23 header bytes.
        if (zeroRun) {
            EXPECT_EQ(loadU32le(&b[19]), 0u);
        }
    }
}

TEST_F(LntFiles, ZlibLayersHoldTheWholeStrideAndThePreviewTheComposite)
{
    Document doc;
    fillTestDocument(doc, 401, 5, 1);
    Bytes b = writeToMemory(doc, LntWriteOptions{});
    // The preview's compressed size is the last header field, at 19 to 22. The preview follows at
    // 23 and the first layer record at 23 + p.
    uint32_t p = loadU32le(&b[19]);
    ASSERT_GT(p, 0u);
    // Preview: width × height × 4 bytes, the flattened composite in memory order.
    Bytes preview(401 * 5 * 4);
    // uncompress takes the buffer's capacity in n and returns the inflated length there, so n has
    // to be set again before the second call below.
    uLongf n = uLongf(preview.size());
    ASSERT_EQ(uncompress(preview.data(), &n, &b[23], p), Z_OK);
    ASSERT_EQ(n, preview.size());
    Image32 flat;
    ASSERT_TRUE(flatten(doc, flat, 0x00ffffff));
    EXPECT_EQ(0, std::memcmp(preview.data(), flat.pixels, preview.size()));
    // First layer record: data inflates to stride (404) × height.
    size_t rec = 23 + p;
    uint32_t d = loadU32le(&b[rec + 38]);
    // One spare byte: a stream that is one byte too long still inflates, and the check on n then
    // reports 2021 instead of 2020.
    Bytes plane(404 * 5 + 1);
    n = uLongf(plane.size());
    ASSERT_EQ(uncompress(plane.data(), &n, &b[rec + 42], d), Z_OK);
    EXPECT_EQ(n, 404u * 5);
    // The document has a single layer, so its data must end exactly where the file ends, with no
    // trailer.
    EXPECT_EQ(rec + 42 + d, b.size());
}

// Runs are stored as a 0 and a count of at most 255. The 400 × 400 = 160000 zeros need 627 full
// runs (159885) and one of 115, which makes 628 pairs or 1256 bytes. The last pair sits at 1254
// and 1255. The runs cross row ends; restarting at each row would give 400 × 2 pairs, or 1600
// bytes.
TEST_F(LntFiles, EmptyLayerInZeroRunIsTwelveHundredFiftySixBytes)
{
    Document doc;
    ASSERT_TRUE(doc.create(400, 400, true));
    LntWriteOptions o;
    o.zeroRun = true;
    Bytes b = writeToMemory(doc, o);
    ASSERT_EQ(b.size(), 23u + 42 + 1256);
    EXPECT_EQ(loadU32le(&b[23 + 38]), 1256u);
    EXPECT_EQ(b[23 + 42 + 1254], 0);
    EXPECT_EQ(b[23 + 42 + 1255], 115);
}

TEST_F(LntFiles, PreviewReaderAndOmittedPreview)
{
    Document doc;
    fillTestDocument(doc, 31, 17, 2);
    ASSERT_TRUE(writeLntFile(path("p.lnt"), doc, LntWriteOptions{}));
    Image32 img;
    ASSERT_TRUE(readLntPreviewFile(path("p.lnt"), img));
    Image32 flat;
    ASSERT_TRUE(flatten(doc, flat, 0x00ffffff));
    ASSERT_EQ(img.width, 31);
    EXPECT_EQ(0, std::memcmp(img.pixels, flat.pixels, flat.pixelCount() * 4));

    // An omitted preview is marked by a size of 0. The preview reader then reports failure, while
    // the full read does not need the preview and still succeeds.
    LntWriteOptions o;
    o.omitPreview = true;
    ASSERT_TRUE(writeLntFile(path("n.lnt"), doc, o));
    EXPECT_EQ(loadU32le(&readBytes(path("n.lnt"))[19]), 0u);
    EXPECT_FALSE(readLntPreviewFile(path("n.lnt"), img));
    Document back;
    EXPECT_TRUE(readLntFile(path("n.lnt"), back));
}

// Three layers have indices 0 to 2, so a stored 3 is the first invalid value. Indices count from
// the top while the layers vector runs from the bottom, hence index 0 goes with layers.back().
TEST_F(LntFiles, CurrentIndexBeyondTheLayersSelectsTheTop)
{
    Document doc;
    fillTestDocument(doc, 8, 8, 3);
    Bytes b = writeToMemory(doc, LntWriteOptions{});
    storeU16le(&b[16], 3);
    Document back;
    ASSERT_TRUE(readFromMemory(b, back));
    EXPECT_EQ(back.currentIndex, 0);
    EXPECT_EQ(back.current, back.layers.back().get());
}

TEST_F(LntFiles, LayerCountZeroOpensAsOneBlankLayer)
{
    Document doc;
    ASSERT_TRUE(doc.create(12, 7, true));
    Bytes b = writeToMemory(doc, LntWriteOptions{});
    // Only the count changes; the preview and the layer record stay in the file. The reader must
    // accept those unread bytes and keep the stored 12 × 7 size, not fall back to 400 × 400.
    storeU16le(&b[12], 0);
    Document back;
    ASSERT_TRUE(readFromMemory(b, back));
    EXPECT_EQ(back.width, 12);
    ASSERT_EQ(back.layerCount(), 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(back.layers[0]->plane.at(x, y), 0);
}

TEST_F(LntFiles, NamesWithoutTerminatorAndOpacityAboveTheScaleAreTamed)
{
    Document doc;
    ASSERT_TRUE(doc.create(4, 4, true));
    Bytes b = writeToMemory(doc, LntWriteOptions{});
    size_t rec = 23 + loadU32le(&b[19]);
    // Fills all 32 name bytes and leaves no terminator. The reader has to end the string itself,
    // which costs the last character and gives a length of 31.
    std::memset(&b[rec], 'A', 32);
    // Opacity is clamped to 128, the top of its scale, instead of failing the read.
    b[rec + 32] = 250;
    // The colour is little-endian at 34 to 37, so this byte would land in bits 24 to 31. The
    // reader clears them.
    b[rec + 37] = 0x7f;  // top byte of the colour
    Document back;
    ASSERT_TRUE(readFromMemory(b, back));
    EXPECT_EQ(std::strlen(back.layers[0]->name), 31u);
    EXPECT_EQ(back.layers[0]->opacity, 128);
    EXPECT_EQ(back.layers[0]->colour >> 24, 0u);
}

// Each case damages a good file in one place and names the state that the failed strict read must
// leave. Problems found in the header or the preview size are reported before the document is
// touched; problems in the layers come after it was reset, so the old content is gone and a blank
// document takes its place.
TEST_F(LntFiles, MalformedFilesFailWithTheDocumentStateTheyLeave)
{
    Document src;
    fillTestDocument(src, 6, 5, 2);
    const Bytes zl = writeToMemory(src, LntWriteOptions{});
    LntWriteOptions zo;
    zo.zeroRun = true;
    const Bytes zr = writeToMemory(src, zo);
    // No preview in zero-run files, so this offset is fixed. The zlib file needs its preview size
    // added, as for zlRec0.
    const size_t zrRec0 = 23;
    const uint32_t zrD0 = loadU32le(&zr[zrRec0 + 38]);
    const size_t zlRec0 = 23 + loadU32le(&zl[19]);

    enum Expect { Untouched, Blank400 };
    struct Case {
        std::string what;
        Bytes file;
        Expect expect;
    };
    std::vector<Case> cases;
    // Takes the bytes by value, so each edit works on its own copy and zl and zr stay intact for
    // the following cases.
    auto edit = [](Bytes b, auto&& f) {
        f(b);
        return b;
    };
    // Every length short of the 23-byte header, from the empty file to 22 bytes.
    for (size_t n = 0; n < 23; ++n)
        cases.push_back(
            {"header cut at " + std::to_string(n), Bytes(zl.begin(), zl.begin() + long(n)), Untouched});
    cases.push_back({"wrong magic", edit(zl, [](Bytes& b) { b[0] = 'l'; }), Untouched});
    cases.push_back({"version 1", edit(zl, [](Bytes& b) { b[7] = 1; }), Untouched});
    cases.push_back({"width 9001", edit(zl, [](Bytes& b) { storeU16le(&b[8], 9001); }), Untouched});
    cases.push_back({"height 0", edit(zl, [](Bytes& b) { storeU16le(&b[10], 0); }), Untouched});
    cases.push_back(
        {"preview past the end", edit(zl, [](Bytes& b) { storeU32le(&b[19], 0x7fffffff); }), Untouched});
    // Repeats one valid record 201 times and stores that count, so the file is complete and only
    // the number of layers can be the cause of the failure.
    cases.push_back({"201 layers",
                     edit(zr,
                          [&](Bytes& b) {
                              storeU16le(&b[12], 201);
                              Bytes rec(zr.begin() + long(zrRec0), zr.begin() + long(zrRec0 + 42 + zrD0));
                              b.resize(23);
                              for (int i = 0; i < 201; ++i) b.insert(b.end(), rec.begin(), rec.end());
                          }),
                     Blank400});
    // The file holds two records but promises three, so the read runs out of data at the start of
    // the third.
    cases.push_back({"more layers than stored", edit(zl, [](Bytes& b) { storeU16le(&b[12], 3); }), Blank400});
    // Starts with n equal to zlRec0, where the file stops right after the preview, then cuts
    // inside the 42-byte record head at 5, 10 and so on up to 40.
    for (size_t n = zlRec0; n < zlRec0 + 42; n += 5)
        cases.push_back(
            {"record head cut at " + std::to_string(n), Bytes(zl.begin(), zl.begin() + long(n)), Blank400});
    // Offsets 3 and 4 lie past the two-byte zlib header, so the damage hits the compressed data
    // itself.
    cases.push_back({"corrupt zlib layer",
                     edit(zl,
                          [&](Bytes& b) {
                              b[zlRec0 + 42 + 3] ^= 0x55;
                              b[zlRec0 + 42 + 4] ^= 0x55;
                          }),
                     Blank400});
    cases.push_back(
        {"zlib layer cut short", Bytes(zl.begin(), zl.begin() + long(zlRec0 + 42 + 6)), Blank400});
    cases.push_back({"zlib size past the end",
                     edit(zl, [&](Bytes& b) { storeU32le(&b[zlRec0 + 38], 0xffffff00u); }), Blank400});
    // A valid zlib stream that inflates to only 10 bytes, fewer than the 6 × 5 pixels. The record
    // keeps its head up to the size field at 38, and the layer count becomes 1 so that no missing
    // second record can cause the failure instead.
    cases.push_back({"zlib stream smaller than the plane",
                     edit(zl,
                          [&](Bytes& b) {
                              Bytes small(10, 1);
                              uLongf n = 64;
                              Bytes z(64);
                              compress(z.data(), &n, small.data(), 10);
                              b.resize(zlRec0 + 38);
                              uint8_t d[4];
                              storeU32le(d, uint32_t(n));
                              b.insert(b.end(), d, d + 4);
                              b.insert(b.end(), z.begin(), z.begin() + long(n));
                              storeU16le(&b[12], 1);
                          }),
                     Blank400});
    cases.push_back({"zero-run data ends before the plane",
                     edit(zr, [&](Bytes& b) { storeU32le(&b[zrRec0 + 38], 3); }), Blank400});
    cases.push_back({"zero-run size past the end",
                     edit(zr, [&](Bytes& b) { storeU32le(&b[zrRec0 + 38], 0x10000000); }), Blank400});
    cases.push_back(
        {"zero-run record cut", Bytes(zr.begin(), zr.begin() + long(zrRec0 + 42 + zrD0 / 2)), Blank400});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        makeOriginal(doc);
        // Starts as true so that the Untouched cases prove the reader writes false, and did not
        // merely leave the flag alone.
        bool reset = true;
        EXPECT_FALSE(readFromMemory(c.file, doc, &reset));
        if (c.expect == Untouched) {
            EXPECT_FALSE(reset);
            expectOriginal(doc);
        } else {
            EXPECT_TRUE(reset);
            expectBlank400(doc);
        }
    }
}

// Where each layer record starts (bottom first) and where the records end.
std::vector<size_t> recordStarts(const Bytes& file)
{
    // Returns one entry more than there are layers, because the loop runs to the count inclusive;
    // the last entry is the end of the records. If a record head does not fit in the file, the
    // position stops advancing and repeats.
    std::vector<size_t> at;
    size_t pos = 23 + loadU32le(&file[19]);
    for (unsigned i = 0; i <= loadU16le(&file[12]); ++i) {
        at.push_back(pos);
        if (pos + 42 <= file.size()) pos += 42 + loadU32le(&file[pos + 38]);
    }
    return at;
}

TEST_F(LntFiles, BigPlanesDecodedWholeStillRecoverWhatADamagedRecordGives)
{
    // Planes of this size are decoded whole at once; a damaged one goes through the bands and keeps
    // the rows before the damage.
    Document original;
    ASSERT_TRUE(original.create(6000, 6000, false));
    for (int i = 0; i < 2; ++i) {
        Layer* l = original.appendLayer(true);
        ASSERT_NE(l, nullptr);
        // The layers differ in value (40 and 140), in starting column (0 and 100) and in the rows
        // they use, so mixed-up planes would be noticed.
        for (int y = i; y < 6000; y += 7) std::memset(l->plane.span(y, 100 * i, 3000), 40 + 100 * i, 3000);
    }
    const Bytes file = writeToMemory(original, LntWriteOptions{});
    const std::vector<size_t> at = recordStarts(file);
    Bytes damaged = file;
    // The second record starts where the first one's data ends, so these ten bytes belong to the
    // tail of the bottom layer's stream.
    for (size_t k = at[1] - 40; k < at[1] - 30; ++k) damaged[k] ^= 0x5a;  // near the end of the bottom one
    Document doc;
    LntDamage damage;
    MemorySource in(damaged.data(), damaged.size());
    ASSERT_TRUE(readLnt(in, doc, nullptr, &damage));
    // Damaged layers are numbered from the top: of two layers the bottom one is 1, although it is
    // layers[0] in the loops below.
    EXPECT_EQ(damage.incompleteLayers, std::vector<int>{1});
    ASSERT_EQ(doc.layerCount(), 2);
    for (int y = 0; y < 6000; ++y)
        ASSERT_EQ(0, std::memcmp(doc.layers[1]->plane.row(y), original.layers[1]->plane.row(y), 6000)) << y;
    // Only the first half of the damaged plane is required. How many later rows survive depends on
    // how far inflating gets before the damage.
    for (int y = 0; y < 3000; ++y)
        ASSERT_EQ(0, std::memcmp(doc.layers[0]->plane.row(y), original.layers[0]->plane.row(y), 6000)) << y;
}

// With an LntDamage to fill in, the read succeeds on a damaged file. A layer whose record head is
// complete is kept and listed as incomplete; records that cannot be reached are dropped and
// counted as missing.
TEST_F(LntFiles, DamagedLayersAreRecoveredAsFarAsTheFileGoes)
{
    Document original;
    fillTestDocument(original, 40, 30, 3);
    LntWriteOptions zo;
    zo.zeroRun = true;
    const Bytes zl = writeToMemory(original, LntWriteOptions{});
    const Bytes zr = writeToMemory(original, zo);
    const std::vector<size_t> zlAt = recordStarts(zl), zrAt = recordStarts(zr);
    struct Case {
        const char* what;
        Bytes file;
        std::vector<int> incomplete;  // from the top of what was opened
        int missing;
        bool truncated;  // an incomplete layer then holds the file's pixels up to a point, then 0
    };
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); };
    auto scribbled = [](Bytes b, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) b[i] = uint8_t(b[i] ^ 0x5a);
        return b;
    };
    // Example: the third file ends 8 bytes into the middle layer's data. The top layer is missing,
    // two layers are opened, and the middle one is now 0 from the top. The scribbled stream is not
    // marked truncated, since altered data may inflate to wrong pixels before the error shows.
    const Case cases[] = {
        {"zlib stream of the top layer cut short", cut(zl, zl.size() - 10), {0}, 0, true},
        {"zlib stream of the middle layer broken", scribbled(zl, zlAt[1] + 60, zlAt[1] + 70), {1}, 0, false},
        {"file ends inside the middle layer, now the top one", cut(zl, zlAt[1] + 50), {0}, 1, true},
        {"file ends inside the top layer's record head", cut(zl, zlAt[2] + 20), {}, 1, true},
        {"zero-run data of the middle layer cut short", cut(zr, zrAt[1] + 42 + 100), {0}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int kept = 3 - c.missing;
        Document doc;
        LntDamage damage;
        MemorySource in(c.file.data(), c.file.size());
        ASSERT_TRUE(readLnt(in, doc, nullptr, &damage));
        EXPECT_EQ(damage.incompleteLayers, c.incomplete);
        EXPECT_EQ(damage.missingLayers, c.missing);
        ASSERT_EQ(doc.layerCount(), kept);
        EXPECT_EQ(doc.nextLayerNumber, 37);
        for (int i = 0; i < kept; ++i) {
            const Layer& got = *doc.layers[size_t(i)];
            const Layer& want = *original.layers[size_t(i)];
            EXPECT_STREQ(got.name, want.name);
            // Converts the bottom-first index i to the top-first numbering of the damage list.
            // With two layers kept, i = 1 becomes 0.
            const bool incomplete =
                std::find(c.incomplete.begin(), c.incomplete.end(), kept - 1 - i) != c.incomplete.end();
            // Intact layers come back exactly; an incomplete one holds the file's pixels or nothing.
            int differing = 0, notZero = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    const uint8_t g = got.plane.at(x, y), w = want.plane.at(x, y);
                    differing += g != w;
                    // Counts wrong pixels that are not 0. A truncated layer must have none, as
                    // whatever was not decoded has to stay empty.
                    notZero += g != w && g != 0;
                }
            if (c.truncated) {
                EXPECT_EQ(notZero, 0) << i;
            }
            // An incomplete layer must really have lost something, so reporting damage on a layer
            // that came back whole fails too.
            if (incomplete) {
                EXPECT_GT(differing, 0) << i;
            } else {
                EXPECT_EQ(differing, 0) << i;
            }
        }
        // Without a place to report the damage, the read fails as before.
        Document strict;
        EXPECT_FALSE(readFromMemory(c.file, strict));
        expectBlank400(strict);
    }
    // A file that ends before its first layer record holds nothing to keep.
    Document doc;
    LntDamage damage;
    // Header and preview only. Even a caller that accepts damage gets a failure and the blank
    // document here.
    Bytes head = cut(zl, zlAt[0]);
    MemorySource in(head.data(), head.size());
    EXPECT_FALSE(readLnt(in, doc, nullptr, &damage));
    expectBlank400(doc);
}

// More layers than are inflated at a time: damage in two different batches is found in record
// order, and every other layer comes back exactly.
TEST_F(LntFiles, ManyLayersAreInflatedTogetherAndDamageIsFoundInOrder)
{
    Document original;
    fillTestDocument(original, 33, 17, 37);
    Bytes file = writeToMemory(original, LntWriteOptions{});
    // The skipped indices count from the bottom, like the records, and not from the top like
    // damage.incompleteLayers. The ASSERT macros leave only this lambda, so the test itself goes
    // on after a mismatch.
    auto expectPlanes = [&](const Document& doc, std::vector<int> skipped) {
        ASSERT_EQ(doc.layerCount(), 37);
        for (int i = 0; i < 37; ++i) {
            if (std::find(skipped.begin(), skipped.end(), i) != skipped.end()) continue;
            const DensityPlane& got = doc.layers[size_t(i)]->plane;
            const DensityPlane& want = original.layers[size_t(i)]->plane;
            for (int y = 0; y < 17; ++y)
                ASSERT_EQ(std::memcmp(got.row(y), want.row(y), 33), 0) << "layer " << i << " row " << y;
        }
    };
    Document whole;
    ASSERT_TRUE(readFromMemory(file, whole));
    expectPlanes(whole, {});

    // The intact file has been checked by now, so it can be damaged in place. The changed bytes
    // are 2 to 11 of each stream, just after the zlib header.
    const std::vector<size_t> at = recordStarts(file);
    for (int record : {5, 30})
        for (size_t i = at[size_t(record)] + 42 + 2; i < at[size_t(record)] + 42 + 12; ++i) file[i] ^= 0x5a;
    Document doc;
    LntDamage damage;
    MemorySource in(file.data(), file.size());
    ASSERT_TRUE(readLnt(in, doc, nullptr, &damage));
    // Listed from the top down: record 30 is 6 from the top and comes before record 5, which is 31
    // from the top.
    EXPECT_EQ(damage.incompleteLayers, (std::vector<int>{36 - 30, 36 - 5}));
    EXPECT_EQ(damage.missingLayers, 0);
    expectPlanes(doc, {5, 30});
}

TEST_F(LntFiles, MemoryGoneAfterTheResetStillLeavesTheBlankDocument)
{
    // The document's rasters fit the budget exactly, so neither its first layer nor even a blank
    // 400 × 400 document can be added while they are held.
    Document src;
    ASSERT_TRUE(src.create(1000, 1000, true));
    const Bytes file = writeToMemory(src, LntWriteOptions{});
    Document doc;
    fillTestDocument(doc, 23, 9, 2);
    // Four bytes per pixel for one 32-bit raster plus two density planes. The 1000 bytes of slack
    // added below are far less than the 160000 values of a blank 400 × 400 layer.
    const size_t rasters = 1000u * 1000 * 4 + 2 * DensityPlane::bytesFor(1000, 1000);
    // src and doc are already included in pixelBytesInUse(), so the budget limits only what the
    // read adds. To end with a blank document, the reader has to release the large rasters first.
    setPixelBudget(pixelBytesInUse() + rasters + 1000);
    bool reset = false;
    bool ok = readFromMemory(file, doc, &reset);
    // The budget is global, so it goes back to 0 right after the read, before the checks and the
    // tests that follow.
    setPixelBudget(0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(reset);
    expectBlank400(doc);
}

TEST_F(LntFiles, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    Document doc;
    fillTestDocument(doc, 16, 16, 2);
    ASSERT_TRUE(writeLntFile(path("keep.lnt"), doc, LntWriteOptions{}));
    const Bytes before = readBytes(path("keep.lnt"));
    // A layer whose plane does not match the document makes the writer fail half-way.
    ASSERT_TRUE(doc.layers[1]->plane.create(3, 3));
    EXPECT_FALSE(writeLntFile(path("keep.lnt"), doc, LntWriteOptions{}));
    EXPECT_EQ(readBytes(path("keep.lnt")), before);
    // One entry means that the failed save also removed whatever it had written beside the old
    // file.
    EXPECT_EQ(entriesIn(dir), 1u);
    EXPECT_FALSE(writeLntFile(path("missing/dir.lnt"), doc, LntWriteOptions{}));
}

TEST_F(LntFiles, WriteErrorsFailTheSave)
{
    Document doc;
    fillTestDocument(doc, 40, 30, 3);
    for (bool zeroRun : {false, true}) {
        LntWriteOptions o;
        o.zeroRun = zeroRun;
        MemorySink whole;
        ASSERT_TRUE(writeLnt(whole, doc, o));
        // The limits stop the sink before the first byte, inside the header, right after its 23
        // bytes, further into the content, and one byte short of the end. The last one catches a
        // writer that ignores the result of its final write.
        for (uint64_t limit :
             {uint64_t(0), uint64_t(10), uint64_t(23), uint64_t(60), whole.bytes.size() - 1}) {
            MemorySink s;
            s.limit = limit;
            EXPECT_FALSE(writeLnt(s, doc, o)) << limit;
        }
    }
}

TEST_F(LntFiles, ThreadedCompressionWritesTheSameBytes)
{
    Document doc;
    fillTestDocument(doc, 123, 77, 9);
    LntWriteOptions one;
    LntWriteOptions four;
    four.threads = 4;
    int steps = 0;
    // Nine steps for nine layers: progress is reported once per layer, and the preview in this
    // file adds none.
    four.progressStep = [&] { ++steps; };
    EXPECT_EQ(writeToMemory(doc, one), writeToMemory(doc, four));
    EXPECT_EQ(steps, 9);
    MemorySink cut;
    // A sink that fails while several threads compress must still make the save fail.
    cut.limit = 3000;
    EXPECT_FALSE(writeLnt(cut, doc, four));
}

TEST_F(LntFiles, AutoSaveWritesZeroRunWithoutPreview)
{
    Document doc;
    fillTestDocument(doc, 20, 10, 2);
    ASSERT_TRUE(writeAutoSave(dir, doc));
    Bytes b = readBytes(path("AutoSave.lnt"));
    ASSERT_GE(b.size(), 23u);
    EXPECT_EQ(b[18], 1);
    EXPECT_EQ(loadU32le(&b[19]), 0u);
    Document back;
    ASSERT_TRUE(readLntFile(path("AutoSave.lnt"), back));
    expectSameDocument(doc, back);
    // The folder is not created on demand; auto-saving into a missing one returns false.
    EXPECT_FALSE(writeAutoSave(path("no/such/folder"), doc));
}

}  // namespace
