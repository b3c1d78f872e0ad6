// Sparse planes that keep their ink packed: everything that reads them gives the bytes of the plane
// with its rows in place, the readers that go by tiles leave them packed, a write that names its
// rectangle puts back only the blocks it touches, and a write to whole rows puts them all back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/compose.h"
#include "core/density_plane.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/lower_composite.h"
#include "core/transform.h"
#include "tests/core/test_util.h"

namespace {

// Blobs of ink at the plane's corners, across block borders (every 256 bytes) and at random places;
// few enough tiles to be packed.
void drawSparse(DensityPlane& p, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto blob = [&](int x0, int y0) {
        for (int y = std::max(0, y0); y < std::min(p.height, y0 + 7); ++y)
            for (int x = std::max(0, x0); x < std::min(p.width, x0 + 9); ++x)
                p.setPixel(x, y, uint8_t(1 + (x * 31 + y * 17 + int(seed)) % 255));
    };
    blob(0, 0);
    blob(p.width - 9, p.height - 7);
    blob(p.width - 5, 0);
    blob(252, p.height / 2);
    for (int k = 0; k < 4; ++k) blob(int(rng() % uint32_t(p.width)), int(rng() % uint32_t(p.height)));
}

// A copy with its rows in place that nothing packs.
void copyPlane(const DensityPlane& src, DensityPlane& dst)
{
    ASSERT_TRUE(dst.create(src.width, src.height));
    for (int32_t y = 0; y < src.height; ++y) dst.storeRows(y, 1, src.row(y));
}

void expectSameRows(const DensityPlane& a, const DensityPlane& b)
{
    for (int32_t y = 0; y < a.height; ++y)
        ASSERT_EQ(0, std::memcmp(a.row(y), b.row(y), size_t(a.stride))) << "row " << y;
}

class PackedPlanes : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PackedPlanes, ReadAsTheRowsDidAndWritesPutThemBack)
{
    const auto [w, h] = GetParam();
    DensityPlane p, ref;
    ASSERT_TRUE(p.create(w, h));
    drawSparse(p, uint32_t(w + h));
    copyPlane(p, ref);
    ASSERT_TRUE(p.pack());
    ASSERT_FALSE(p.rowsInPlace());
    ASSERT_NE(p.packed(), nullptr);

    // Reading by tiles leaves the plane packed.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < p.stride; ++x) ASSERT_EQ(p.inkAt(x, y), ref.row(y)[x]) << x << "," << y;
    std::vector<uint8_t> scratch(size_t(p.stride) * 70);
    for (int32_t y : {0, 1, 63, 64, h - 70 > 0 ? h - 70 : 0}) {
        const int32_t count = std::min(70, h - y);
        const uint8_t* rows = p.readRows(y, count, scratch.data());
        ASSERT_EQ(0, std::memcmp(rows, ref.row(y), size_t(p.stride) * size_t(count))) << "rows from " << y;
    }
    const Rect whole{0, 0, w, h}, part{3, h / 3, w - 5, h / 2};
    for (const Rect& r : {whole, part}) {
        std::vector<uint8_t> a(p.zeroRunSize(r)), b(ref.zeroRunSize(r));
        ASSERT_EQ(a.size(), b.size());
        p.zeroRunEncode(r, a.data());
        ref.zeroRunEncode(r, b.data());
        EXPECT_EQ(a, b);
    }
    Image32 ta, tb;
    ASSERT_TRUE(ta.create(41, 29) && tb.create(41, 29));
    ta.planeThumbnail(0, 0, 41, 29, p, 0x000000ffu, 0x00ffffffu);
    tb.planeThumbnail(0, 0, 41, 29, ref, 0x000000ffu, 0x00ffffffu);
    EXPECT_EQ(0, std::memcmp(ta.pixels, tb.pixels, ta.pixelCount() * 4));
    Image32 ia, ib;  // the layer image of the layered formats
    ASSERT_TRUE(ia.planeToImageWithAlpha(p, 0x00336699u) && ib.planeToImageWithAlpha(ref, 0x00336699u));
    EXPECT_EQ(0, std::memcmp(ia.pixels, ib.pixels, ia.pixelCount() * 4));
    EXPECT_FALSE(p.rowsInPlace());

    // Reading the rows puts them back and keeps the packed ink, so packing again is free.
    expectSameRows(p, ref);
    EXPECT_TRUE(p.rowsInPlace());
    ASSERT_TRUE(p.pack());
    // A write puts back the block it writes and leaves the rest packed: the new value survives the
    // next pack.
    p.span(h - 1, w - 1, 1)[0] = 200;
    ref.span(h - 1, w - 1, 1)[0] = 200;
    ASSERT_FALSE(p.rowsInPlace());
    EXPECT_EQ(p.inkAt(w - 1, h - 1), 200);
    ASSERT_TRUE(p.pack());
    EXPECT_EQ(p.inkAt(w - 1, h - 1), 200);
    uint8_t* d = p.rawData();
    d[size_t(h / 2) * size_t(p.stride) + 1] = 77;
    ref.rawData()[size_t(h / 2) * size_t(ref.stride) + 1] = 77;
    p.markInk(Rect{1, h / 2, 1, 1});
    ASSERT_TRUE(p.pack());
    expectSameRows(p, ref);
}

// Strides that end inside a block (by 8, 40 and 4 bytes), heights cut inside a tile row.
INSTANTIATE_TEST_SUITE_P(Sizes, PackedPlanes,
                         ::testing::Values(std::pair{1030, 900}, std::pair{3000, 130}, std::pair{9000, 300},
                                           std::pair{2001, 577}, std::pair{4097, 129}));

// Every writer that names its rectangle, on a packed plane and on its twin with rows in place: the
// readers that go by tiles agree with the twin while the blocks not written stay packed, and so do
// the rows once they are back and after packing again.
TEST(PackedPlane, WritesPutBackOnlyTheBlocksTheyTouch)
{
    constexpr int32_t w = 2001, h = 577;
    DensityPlane source;  // what the rectangle operations take from
    ASSERT_TRUE(source.create(w, h));
    drawSparse(source, 99);
    for (int32_t y = 250; y < 330; ++y) std::memset(source.span(y, 500, 300), uint8_t(y), 300);
    struct Case {
        const char* what;
        void (*write)(DensityPlane& p, const DensityPlane& src);
    } const cases[] = {
        {"span", [](DensityPlane& p, const DensityPlane&) { std::memset(p.span(70, 250, 20), 7, 20); }},
        {"pixels",
         [](DensityPlane& p, const DensityPlane&) {
             p.setPixel(w - 1, h - 1, 9);
             p.unionPixel(3, 2, 200);
         }},
        {"line", [](DensityPlane& p, const DensityPlane&) { p.lineBresenham(240, 280, 300, 330); }},
        {"clear", [](DensityPlane& p, const DensityPlane&) { p.clearRect(240, h / 2 - 10, 30, 40); }},
        {"copy", [](DensityPlane& p, const DensityPlane& src) { p.copyRectAligned(src, 490, 240, 200, 70); }},
        {"union",
         [](DensityPlane& p, const DensityPlane& src) { p.unionRectAligned(src, 510, 260, 90, 20); }},
        {"subtract",
         [](DensityPlane& p, const DensityPlane& src) { p.subtractRectAligned(src, 0, 0, 700, 400); }},
        {"store",
         [](DensityPlane& p, const DensityPlane& src) { p.storeSpan(300, 400, 500, src.row(300) + 400); }},
        {"paste",
         [](DensityPlane& p, const DensityPlane& src) { p.pasteClipped(-20, 100, 400, 50, src, 480, 250); }},
        {"undo record",
         [](DensityPlane& p, const DensityPlane& src) {
             const Rect r{490, 240, 100, 60};
             std::vector<uint8_t> bytes(src.zeroRunSize(r));
             src.zeroRunEncode(r, bytes.data());
             p.zeroRunDecode(r, bytes.data());
         }},
        {"whole rows", [](DensityPlane& p, const DensityPlane&) { p.row(5)[1000] = 3; }},
    };
    for (const Case& c : cases) {
        DensityPlane p, ref;
        ASSERT_TRUE(p.create(w, h));
        drawSparse(p, 5);
        copyPlane(p, ref);
        ASSERT_TRUE(p.pack());
        c.write(p, source);
        c.write(ref, source);
        const bool wholeRows = std::string(c.what) == "whole rows";
        EXPECT_EQ(p.rowsInPlace(), wholeRows) << c.what;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < p.stride; ++x)
                ASSERT_EQ(p.inkAt(x, y), ref.row(y)[x]) << c.what << " at " << x << "," << y;
        std::vector<uint8_t> scratch(size_t(p.stride) * 90), span(size_t(p.stride));
        const uint8_t* rows = p.readRows(230, 90, scratch.data());
        EXPECT_EQ(0, std::memcmp(rows, ref.row(230), scratch.size())) << c.what;
        p.readSpan(280, 3, w - 5, span.data());
        EXPECT_EQ(0, std::memcmp(span.data(), ref.row(280) + 3, size_t(w - 5))) << c.what;
        const Rect whole{0, 0, w, h};
        std::vector<uint8_t> a(p.zeroRunSize(whole)), b(ref.zeroRunSize(whole));
        ASSERT_EQ(a.size(), b.size()) << c.what;
        p.zeroRunEncode(whole, a.data());
        ref.zeroRunEncode(whole, b.data());
        EXPECT_EQ(a, b) << c.what;
        EXPECT_EQ(p.rowsInPlace(), wholeRows) << c.what;
        // Packing again packs what was written.
        ASSERT_TRUE(p.pack()) << c.what;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < p.stride; ++x)
                ASSERT_EQ(p.inkAt(x, y), ref.row(y)[x]) << c.what << " repacked, at " << x << "," << y;
        c.write(p, source);  // written once more while packed, then read as whole rows
        c.write(ref, source);
        expectSameRows(p, ref);
    }
}

// The whole-image transforms read a packed plane where its ink lies: the same planes as from its
// twin with rows in place, and the source stays packed.
TEST(PackedPlane, TransformsReadPackedLayersWithoutPuttingThemBack)
{
    DensityPlane p, ref;
    ASSERT_TRUE(p.create(1030, 900));
    drawSparse(p, 21);
    copyPlane(p, ref);
    ASSERT_TRUE(p.pack());
    struct Case {
        const char* what;
        bool (*make)(const DensityPlane& src, DensityPlane& out);
    } const cases[] = {
        {"turn right", [](const DensityPlane& s, DensityPlane& o) { return quarterTurned(s, true, o); }},
        {"turn left", [](const DensityPlane& s, DensityPlane& o) { return quarterTurned(s, false, o); }},
        {"crop",
         [](const DensityPlane& s, DensityPlane& o) {
             return cropped(s, Rect{250, 3, 700, 890}, o);
         }},
        {"canvas",
         [](const DensityPlane& s, DensityPlane& o) { return resizedCanvas(s, 1500, 700, 1, 2, o); }},
    };
    for (const Case& c : cases) {
        DensityPlane a, b;
        ASSERT_TRUE(c.make(p, a) && c.make(ref, b)) << c.what;
        expectSameRows(a, b);
        EXPECT_FALSE(p.rowsInPlace()) << c.what;
    }
}

// Writes, reads and packs in random order, on a plane and on its twin that is never packed: whatever
// state the packed blocks are in, every reader sees the twin's bytes.
TEST(PackedPlane, RandomWritesReadsAndPacksAgreeWithTheTwin)
{
    constexpr int32_t w = 1500, h = 700;
    DensityPlane p, ref, src;
    ASSERT_TRUE(p.create(w, h) && src.create(w, h));
    drawSparse(p, 8);
    copyPlane(p, ref);
    drawSparse(src, 9);
    std::mt19937 rng(1234);
    auto pick = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
    std::vector<uint8_t> scratch(size_t(p.stride) * 64), span(size_t(p.stride));
    int packedSteps = 0;  // steps that began with some rows away
    for (int step = 0; step < 400; ++step) {
        const int32_t x = pick(w - 40), y = pick(h - 40), rw = 1 + pick(40), rh = 1 + pick(40);
        packedSteps += p.rowsInPlace() ? 0 : 1;
        switch (pick(8)) {
            case 0:
                p.pack();
                break;
            case 1:
                p.setPixel(x, y, uint8_t(1 + pick(255)));
                ref.setPixel(x, y, p.inkAt(x, y));
                break;
            case 2:
                p.unionRectAligned(src, x, y, rw, rh);
                ref.unionRectAligned(src, x, y, rw, rh);
                break;
            case 3:
                p.clearRect(x, y, rw, rh);
                ref.clearRect(x, y, rw, rh);
                break;
            case 4:
                p.copyRectAligned(src, x, y, rw, rh);
                ref.copyRectAligned(src, x, y, rw, rh);
                break;
            case 5: {
                const int32_t n = std::min(64, h - y);
                ASSERT_EQ(0, std::memcmp(p.readRows(y, n, scratch.data()), ref.row(y),
                                         size_t(p.stride) * size_t(n)))
                    << "step " << step;
                break;
            }
            case 6:
                p.readSpan(y, x, rw, span.data());
                ASSERT_EQ(0, std::memcmp(span.data(), ref.row(y) + x, size_t(rw))) << "step " << step;
                break;
            default:
                if (pick(4) == 0) {
                    ASSERT_EQ(0, std::memcmp(p.row(y), ref.row(y), size_t(p.stride))) << step;
                }
                break;
        }
        ASSERT_EQ(p.inkAt(x + rw / 2, y + rh / 2), ref.row(y + rh / 2)[x + rw / 2]) << "step " << step;
    }
    EXPECT_GT(packedSteps, 100);  // the walk spent much of its time on a packed plane
    expectSameRows(p, ref);
}

TEST(PackedPlane, OnlySparsePlanesWithPagesOfTheirOwnArePacked)
{
    DensityPlane small, dense, empty;
    ASSERT_TRUE(small.create(100, 100));  // kept on the heap
    small.setPixel(5, 5, 9);
    EXPECT_FALSE(small.pack());
    EXPECT_TRUE(small.rowsInPlace());
    // A dot in every block: the blocks would hold as much as the rows' pages.
    ASSERT_TRUE(dense.create(4096, 512));
    for (int y = 0; y < 512; y += 64)
        for (int x = 0; x < 4096; x += 256) dense.setPixel(x, y, 1);
    EXPECT_FALSE(dense.pack());
    EXPECT_TRUE(dense.rowsInPlace());
    EXPECT_FALSE(empty.pack());
    // Narrow rows share their pages: a block would cost more than the rows its ink touches.
    DensityPlane narrow;
    ASSERT_TRUE(narrow.create(257, 3000));
    narrow.setPixel(3, 1000, 9);
    EXPECT_FALSE(narrow.pack());
    // A plane without ink packs to nothing and still reads as zeros.
    DensityPlane blank;
    ASSERT_TRUE(blank.create(700, 300));
    ASSERT_TRUE(blank.pack());
    EXPECT_EQ(blank.packed()->bytes(), 0u);
    EXPECT_EQ(blank.inkAt(699, 299), 0);
    EXPECT_EQ(blank.row(299)[699], 0);
}

TEST(PackedPlane, ReadersOnSeveralThreadsPutTheRowsBackOnce)
{
    DensityPlane p, ref;
    ASSERT_TRUE(p.create(1500, 900));
    drawSparse(p, 3);
    copyPlane(p, ref);
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(p.pack());
        std::vector<std::thread> readers;
        std::vector<int> wrong(8, 0);
        for (int t = 0; t < 8; ++t)
            readers.emplace_back([&, t] {
                const DensityPlane& c = p;
                for (int32_t y = t; y < c.height; y += 8)
                    if (std::memcmp(c.row(y), ref.row(y), size_t(c.stride)) != 0) ++wrong[size_t(t)];
            });
        for (auto& r : readers) r.join();
        for (int t = 0; t < 8; ++t) ASSERT_EQ(wrong[size_t(t)], 0) << "round " << round << " thread " << t;
    }
}

// A document whose layers are all packed composites and flattens to the bytes of its twin whose rows
// are in place, and leaves the layers packed.
TEST(PackedPlane, DocumentsCompositeAndFlattenFromPackedLayers)
{
    Document a, b;
    ASSERT_TRUE(a.create(1100, 333, false) && b.create(1100, 333, false));
    for (int i = 0; i < 7; ++i) {
        Layer* la = a.appendLayer(true);
        Layer* lb = b.appendLayer(true);
        ASSERT_TRUE(la && lb);
        la->colour = lb->colour = (0x3060a0u * uint32_t(i + 1)) & 0xffffffu;
        la->opacity = lb->opacity = uint8_t(20 + 18 * i);
        drawSparse(la->plane, uint32_t(i));
        copyPlane(la->plane, lb->plane);
    }
    a.layers[4]->setVisible(false);
    b.layers[4]->setVisible(false);
    for (auto& l : a.layers) ASSERT_TRUE(l->plane.pack());
    expectSamePictures(a, b, Rect{250, 30, 300, 200}, 0x00d0e0f0u);  // the part starts and ends inside blocks
    for (auto& l : a.layers) EXPECT_FALSE(l->plane.rowsInPlace());
}

TEST(PackedPlane, StrokeSamplesOverPackedLayersLeaveThemPacked)
{
    // The composite kept for a stroke reads the layers below and above the current one as they lie.
    Document doc;
    ASSERT_TRUE(doc.create(1100, 333, false));
    for (int i = 0; i < 5; ++i) {
        Layer* l = doc.appendLayer(true);
        ASSERT_NE(l, nullptr);
        l->colour = (0x4080c0u * uint32_t(i + 3)) & 0xffffffu;
        l->opacity = uint8_t(40 + 20 * i);
        drawSparse(l->plane, uint32_t(10 + i));
        ASSERT_TRUE(l->plane.pack());
    }
    doc.current = doc.layers[2].get();
    DisplayParams params;
    params.imageBkCol = 0x00f8f0e0u;
    composeDisplayAll(doc, params);
    LowerComposite cache;
    for (const Rect& r : {Rect{240, 150, 40, 30}, Rect{0, 0, 70, 70}, Rect{1060, 300, 40, 33}}) {
        for (int32_t y = r.y; y < r.bottom(); ++y)
            std::memset(doc.current->plane.span(y, r.x, r.w), 200, size_t(r.w));
        cache.compose(doc, r, params);
        const std::vector<uint32_t> cached(doc.composite.pixels,
                                           doc.composite.pixels + doc.composite.pixelCount());
        composeDisplay(doc, r, params);
        ASSERT_EQ(0, std::memcmp(cached.data(), doc.composite.pixels, cached.size() * 4)) << r.x;
    }
    for (int i : {0, 1, 3, 4}) EXPECT_FALSE(doc.layers[size_t(i)]->plane.rowsInPlace()) << i;
}

TEST(PackedPlane, HugePagesGoOnWhereTheyStoppedUntilTheNextWrite)
{
    // 4096 x 2048 inked all over: four blocks of 2 MiB, each given huge pages once.
    DensityPlane p;
    ASSERT_TRUE(p.create(4096, 2048));
    for (int32_t y = 0; y < p.height; ++y) std::memset(p.span(y, 0, p.width), 1 + y % 200, size_t(p.width));
    const size_t block = size_t(2) << 20;
    size_t budget = 2 * block + block / 2;
    p.hugePagesWhereDense(&budget);
    EXPECT_EQ(budget, block / 2);  // two blocks, the third did not fit
    budget = 8 * block;
    p.hugePagesWhereDense(&budget);
    EXPECT_EQ(budget, 6 * block);  // the other two
    p.hugePagesWhereDense(&budget);
    EXPECT_EQ(budget, 6 * block);  // nothing written since
    p.span(5, 5, 1)[0] = 9;
    p.hugePagesWhereDense(&budget);
    EXPECT_EQ(budget, 2 * block);
    EXPECT_EQ(p.row(5)[5], 9);
}

TEST(PackedPlane, LineArtCostsItsTilesNotTheRowsItCrosses)
{
    // Four long diagonals commit a page or two in every row (about 80 MB); packed they keep
    // their tiles' blocks only.
    DensityPlane p;
    ASSERT_TRUE(p.create(9000, 9000));
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 9000; ++y) p.span(y, (y + k * 2000) % 8990, 3)[1] = 255;
    const double drawn = residentMiB();
    ASSERT_TRUE(p.pack());
    const double packed = residentMiB();
    EXPECT_GT(drawn - packed, 50.0) << drawn << " MiB drawn, " << packed << " MiB packed";
    EXPECT_LT(p.packed()->bytes(), size_t(40) << 20);
    EXPECT_EQ(p.inkAt(2002, 1), 255);
    EXPECT_EQ(p.row(8999)[(8999 + 6000) % 8990 + 1], 255);
}

}  // namespace
