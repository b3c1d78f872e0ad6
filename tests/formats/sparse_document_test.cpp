// Documents whose layers are mostly empty through every format, and the refusal of a document the
// machine cannot hold before anything is replaced.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/document.h"
#include "core/memory_headroom.h"
#include "format_test_util.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/document_io.h"
#include "formats/lnt_format.h"
#include "formats/png_export.h"
#include "formats/psd_document.h"
#include "formats/psd_reader.h"
#include "formats/tnr_format.h"
#include "tests/core/test_util.h"

namespace {

class SparseDocuments : public ScratchDir {
protected:
    void TearDown() override
    {
        setMemoryCeiling(0);
        ScratchDir::TearDown();
    }
};

// 300 x 200 with four layers: empty; ink only on the last column, the last row and across the
// borders of four tiles; one small blob; ink all over the top half (read in place), then nothing.
void makeMostlyEmpty(Document& doc)
{
    ASSERT_TRUE(doc.create(300, 200, false));
    for (int i = 0; i < 4; ++i) ASSERT_NE(doc.appendLayer(true), nullptr);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x) doc.layers[3]->plane.setPixel(x, y, uint8_t(1 + (x * y) % 250));
    DensityPlane& edges = doc.layers[1]->plane;
    for (int y = 0; y < 200; y += 7) edges.setPixel(299, y, uint8_t(40 + y));
    for (int x = 0; x < 300; x += 5) edges.setPixel(x, 199, 255);
    for (int y = 62; y < 66; ++y)
        for (int x = 126; x < 130; ++x) edges.setPixel(x, y, uint8_t(x + y));
    DensityPlane& blob = doc.layers[2]->plane;
    for (int y = 10; y < 20; ++y)
        for (int x = 200; x < 215; ++x) blob.setPixel(x, y, uint8_t(200 + (x ^ y) % 50));
    doc.select(1);
}

// Read access: the writable row of a plane would mark what it reads.
const DensityPlane& planeOf(const Document& doc, int i)
{
    return doc.layers[size_t(i)]->plane;
}

void expectSparseAfterRead(const Document& doc)
{
    // The empty layer stays without marked tiles; the others keep zeros wherever nothing is marked.
    EXPECT_FALSE(doc.layers[0]->plane.occupancy().anyInk());
    for (int i = 0; i < doc.layerCount(); ++i) {
        const TileOccupancy& t = planeOf(doc, i).occupancy();
        EXPECT_LT(t.markedCount(), size_t(t.columns() * t.rows()));
        expectUnmarkedTilesEmpty(planeOf(doc, i), "read");
    }
}

TEST_F(SparseDocuments, MostlyEmptyLayersRoundTripThroughEveryLayeredFormat)
{
    Document doc;
    makeMostlyEmpty(doc);
    LntWriteOptions zlib, zeroRun;
    zeroRun.zeroRun = true;
    zlib.threads = 3;
    ASSERT_TRUE(writeLntFile(path("a.lnt"), doc, zlib));
    ASSERT_TRUE(writeLntFile(path("b.lnt"), doc, zeroRun));
    ASSERT_TRUE(writeTnrFile(path("c.tnr"), doc, 0x00ffffff, nullptr));
    ASSERT_TRUE(writePsdDocument(path("d.psd"), doc, 0x00ffffff, nullptr));
    for (const char* name : {"a.lnt", "b.lnt", "c.tnr"}) {
        SCOPED_TRACE(name);
        Document back;
        ASSERT_EQ(openDocumentFile(path(name), back).status, OpenStatus::Ok);
        expectSameDocument(doc, back, std::string(name) != "c.tnr");
        expectSparseAfterRead(back);
    }
    Document back;
    bool reset = false;
    ASSERT_EQ(readPsdLayersInto(path("d.psd"), back, reset), PsdOk);
    ASSERT_EQ(back.layerCount(), 4);
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 200; ++y)
            ASSERT_EQ(0, std::memcmp(planeOf(doc, i).row(y), planeOf(back, i).row(y), 300))
                << "psd layer " << i << " row " << y;
    expectSparseAfterRead(back);
}

TEST_F(SparseDocuments, NativeDocumentsComeBackWithTheirSparseLayersPacked)
{
    // Big enough for planes with pages of their own: a blob, an empty layer, one inked all over.
    Document doc;
    ASSERT_TRUE(doc.create(1000, 700, false));
    for (int i = 0; i < 3; ++i) ASSERT_NE(doc.appendLayer(true), nullptr);
    for (int y = 300; y < 340; ++y)
        for (int x = 250; x < 270; ++x) doc.layers[0]->plane.setPixel(x, y, uint8_t(x ^ y));
    fillRandom(doc.layers[2]->plane, 5, 50);
    LntWriteOptions zlib, zeroRun;
    zeroRun.zeroRun = true;
    ASSERT_TRUE(writeLntFile(path("a.lnt"), doc, zlib));
    ASSERT_TRUE(writeLntFile(path("b.lnt"), doc, zeroRun));
    for (const char* name : {"a.lnt", "b.lnt"}) {
        SCOPED_TRACE(name);
        Document back;
        ASSERT_EQ(openDocumentFile(path(name), back).status, OpenStatus::Ok);
        EXPECT_FALSE(planeOf(back, 0).rowsInPlace());
        EXPECT_FALSE(planeOf(back, 1).rowsInPlace());
        EXPECT_TRUE(planeOf(back, 2).rowsInPlace());
        expectSameDocument(doc, back, true);
    }
}

TEST_F(SparseDocuments, AMostlyEmptyPictureOpensAsASparseLayer)
{
    Document doc;
    makeMostlyEmpty(doc);
    ASSERT_TRUE(writeLayerRgbaPng(path("edges.png"), doc.layers[1]->plane, 0));
    Document back;
    ASSERT_EQ(openDocumentFile(path("edges.png"), back).status, OpenStatus::Ok);
    ASSERT_EQ(back.layerCount(), 1);
    for (int y = 0; y < 200; ++y)
        ASSERT_EQ(0, std::memcmp(planeOf(doc, 1).row(y), planeOf(back, 0).row(y), 300)) << y;
    const TileOccupancy& t = back.layers[0]->plane.occupancy();
    EXPECT_LT(t.markedCount(), size_t(t.columns() * t.rows()));
}

// The header of a native document of 9000 x 9000 with 200 layers and nothing after it: the reader
// must refuse it before it reads a layer.
Bytes hugeLntHeader()
{
    Bytes b = {'L', 'N', 'T', 'F', 'D', 'A', 'T', 0};
    auto u16 = [&](unsigned v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    u16(9000);
    u16(9000);
    u16(200);
    u16(0);
    u16(0);
    b.push_back(0);
    for (int i = 0; i < 4; ++i) b.push_back(0);
    return b;
}

TEST_F(SparseDocuments, ADocumentTheMachineCannotHoldIsRefusedAndTheCurrentOneKept)
{
    Document small;
    makeMostlyEmpty(small);
    ASSERT_TRUE(writeLntFile(path("s.lnt"), small, LntWriteOptions{}));
    ASSERT_TRUE(writeTnrFile(path("s.tnr"), small, 0x00ffffff, nullptr));
    ASSERT_TRUE(writeLayerRgbaPng(path("s.png"), small.layers[1]->plane, 0));
    ASSERT_TRUE(writePsdDocument(path("s.psd"), small, 0x00ffffff, nullptr));

    Document doc;
    fillTestDocument(doc, 37, 23, 2);
    Document copy;
    fillTestDocument(copy, 37, 23, 2);
    // Less memory than even the composite of the small documents needs.
    writeBytes(path("huge.lnt"), hugeLntHeader());
    setMemoryCeiling(1000);
    for (const char* name : {"s.lnt", "s.tnr", "s.png", "huge.lnt"}) {
        OpenResult r = openDocumentFile(path(name), doc);
        EXPECT_EQ(r.status, OpenStatus::MemoryShort) << name;
        EXPECT_FALSE(r.documentReplaced) << name;
        expectSameDocument(copy, doc);
    }
    bool reset = true;
    EXPECT_EQ(readPsdLayersInto(path("s.psd"), doc, reset), PsdMemoryShort);
    EXPECT_FALSE(reset);
    expectSameDocument(copy, doc);

    // With the memory back the same files open.
    setMemoryCeiling(0);
    EXPECT_EQ(openDocumentFile(path("s.lnt"), doc).status, OpenStatus::Ok);
    expectSameDocument(small, doc);
}

TEST_F(SparseDocuments, AProcessWithLittleAddressSpaceRefusesTheLargestDocument)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#else
    writeBytes(path("huge.lnt"), hugeLntHeader());
    const std::string file = path("huge.lnt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 2 GiB of address space beyond what the process uses: far less than the 16 GB of planes.
        rlimit limit{};
        std::FILE* f = std::fopen("/proc/self/statm", "r");
        unsigned long long pages = 0;
        if (!f || std::fscanf(f, "%llu", &pages) != 1) _exit(3);
        std::fclose(f);
        limit.rlim_cur = limit.rlim_max =
            rlim_t(pages * uint64_t(sysconf(_SC_PAGESIZE)) + (uint64_t(2) << 30));
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
        Document doc;
        if (!doc.create(50, 40, true)) _exit(5);
        OpenResult r = openDocumentFile(file, doc);
        const bool kept = !r.documentReplaced && doc.width == 50 && doc.layerCount() == 1;
        _exit(r.status == OpenStatus::MemoryShort && kept ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
