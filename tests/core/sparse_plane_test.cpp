// Planes whose memory follows the ink: every operation on a plane with few marked tiles gives the
// bytes of the same operation on a plane with every tile marked (where nothing can be skipped), and a
// tile left unmarked always holds zeros.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/compose.h"
#include "core/density_plane.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/transform.h"
#include "tests/core/test_util.h"

namespace {

void expectSameBytes(const DensityPlane& a, const DensityPlane& b, const char* step)
{
    ASSERT_EQ(a.byteSize(), b.byteSize());
    for (int32_t y = 0; y < a.height; ++y)
        ASSERT_EQ(0, std::memcmp(a.row(y), b.row(y), size_t(a.stride))) << step << ": row " << y;
}

// A sparse plane and its twin with every tile marked, written alike.
struct Twin {
    DensityPlane sparse, dense;
    bool create(int32_t w, int32_t h)
    {
        if (!sparse.create(w, h) || !dense.create(w, h)) return false;
        dense.markAllInk();
        return true;
    }
    template <typename Op>
    void apply(Op op)
    {
        op(sparse);
        dense.markAllInk();
        op(dense);
    }
};

class SparsePlanes : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SparsePlanes, EveryOperationMatchesTheFullyMarkedPlane)
{
    const auto [w, h] = GetParam();
    std::mt19937 rng(uint32_t(w * 7919 + h));
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // A rectangle inside the plane, often crossing tile borders and touching the edges.
    auto rect = [&] {
        const int x = uniform(0, 4) == 0 ? 0 : uniform(0, w - 1);
        const int y = uniform(0, 4) == 0 ? 0 : uniform(0, h - 1);
        const int rw = uniform(0, 3) == 0 ? w - x : uniform(1, w - x);
        const int rh = uniform(0, 3) == 0 ? h - y : uniform(1, h - y);
        return Rect{x, y, rw, rh};
    };
    // A few blobs of ink, the rest empty.
    auto scribble = [&](DensityPlane& p, std::mt19937& g) {
        for (int k = 0; k < 3; ++k) {
            const int x = int(g() % uint32_t(w)), y = int(g() % uint32_t(h));
            const int n = int(g() % 20) + 1;
            for (int j = 0; j < n && y + j < h; ++j) {
                const int len = std::min(n, w - x);
                uint8_t* s = p.span(y + j, x, len);
                for (int i = 0; i < len; ++i) s[i] = uint8_t(g() % 3 == 0 ? 0 : 1 + g() % 255);
            }
        }
    };
    Twin a, src;
    ASSERT_TRUE(a.create(w, h) && src.create(w, h));
    DensityPlane big;  // twice the size, for the downsample
    ASSERT_TRUE(big.create(2 * w + 1, 2 * h + 1));
    std::mt19937 g1(1), g2(1);
    a.apply([&](DensityPlane&) {});
    scribble(a.sparse, g1);
    scribble(a.dense, g2);
    for (int round = 0; round < 300; ++round) {
        std::mt19937 gs{uint32_t(round)}, gd{uint32_t(round)};
        src.sparse.clear();
        src.dense.clear();
        src.dense.markAllInk();
        scribble(src.sparse, gs);
        scribble(src.dense, gd);
        const Rect r = rect();
        const int op = uniform(0, 12);
        char step[64];
        std::snprintf(step, sizeof step, "round %d op %d", round, op);
        const int opacity = uniform(0, 128);
        const int dx = uniform(-w / 2, w), dy = uniform(-h / 2, h);
        const uint8_t v = uint8_t(uniform(0, 255));
        std::vector<uint8_t> run;
        // The same operation with a source: sparse onto sparse, fully marked onto fully marked.
        auto both = [&](auto operation) {
            operation(a.sparse, src.sparse);
            operation(a.dense, src.dense);
        };
        switch (op) {
            case 0:
                a.apply([&](DensityPlane& p) { p.clearRect(r.x, r.y, r.w, r.h); });
                break;
            case 1:
                a.apply([&](DensityPlane& p) { p.clearRectAligned(r.x, r.y, r.w, r.h); });
                break;
            case 2:
                both([&](DensityPlane& d, const DensityPlane& s) {
                    d.copyRectAligned(s, r.x, r.y, r.w, r.h);
                });
                break;
            case 3:
                both([&](DensityPlane& d, const DensityPlane& s) {
                    d.unionRectAligned(s, r.x, r.y, r.w, r.h);
                });
                break;
            case 4:
                both([&](DensityPlane& d, const DensityPlane& s) {
                    d.subtractRectAligned(s, r.x, r.y, r.w, r.h);
                });
                break;
            case 5:
                both([&](DensityPlane& d, const DensityPlane& s) { d.mergeScaled(s, opacity); });
                break;
            case 6:
                both([&](DensityPlane& d, const DensityPlane& s) {
                    d.pasteClipped(dx, dy, r.w, r.h, s, r.x, r.y);
                });
                break;
            case 7:
                both([&](DensityPlane& d, const DensityPlane& s) {
                    d.unionPasteClipped(dx, dy, r.w, r.h, s, r.x, r.y);
                });
                break;
            case 8:
                a.apply([&](DensityPlane& p) { p.pasteClipped(dx, dy, r.w, r.h, p, r.x, r.y); });
                break;
            case 9:
                both([&](DensityPlane& d, const DensityPlane& s) { d.copyFrom(s); });
                break;
            case 10: {
                std::mt19937 gb{uint32_t(round)};
                big.clear();
                scribble(big, gb);
                a.apply([&](DensityPlane& p) { p.downsampleFrom(big); });
                break;
            }
            case 11:
                // Encoded from one, decoded into the other's twin: the encodings agree and decoding
                // over existing ink replaces it.
                run.resize(src.sparse.zeroRunSize(r));
                ASSERT_EQ(src.sparse.zeroRunSize(r), src.dense.zeroRunSize(r)) << step;
                src.sparse.zeroRunEncode(r, run.data());
                a.apply([&](DensityPlane& p) { p.zeroRunDecode(r, run.data()); });
                break;
            default: {
                std::vector<uint8_t> bytes(size_t(r.w));
                for (auto& b : bytes) b = uint8_t(uniform(0, 3) == 0 ? uniform(1, 255) : 0);
                a.apply([&](DensityPlane& p) {
                    p.storeSpan(r.y, r.x, r.w, bytes.data());
                    p.unionPixel(r.x, r.y, v);
                    p.setPixel(r.right() - 1, r.bottom() - 1, v);
                });
                break;
            }
        }
        expectSameBytes(a.sparse, a.dense, step);
        expectUnmarkedTilesEmpty(a.sparse, step);
        if (HasFatalFailure()) return;
    }
    a.apply([](DensityPlane& p) { p.trimMarks(); });
    expectUnmarkedTilesEmpty(a.sparse, "trim");
    a.apply([](DensityPlane& p) { p.clear(); });
    EXPECT_FALSE(a.sparse.occupancy().anyInk());
    expectSameBytes(a.sparse, a.dense, "clear");
}

// Odd sizes with cut tiles, exactly one tile, several tile rows and columns, a sliver.
INSTANTIATE_TEST_SUITE_P(Sizes, SparsePlanes,
                         ::testing::Values(std::pair{131, 77}, std::pair{64, 64}, std::pair{200, 129},
                                           std::pair{5, 3}, std::pair{257, 65}));

TEST(SparsePlane, WritesThroughTheRawAccessorsAreNeverMissed)
{
    // Writers that do not say what they write still get their ink seen: the writable row marks its
    // tile row, the writable data pointer every tile.
    DensityPlane p;
    ASSERT_TRUE(p.create(300, 200));
    EXPECT_FALSE(p.occupancy().anyInk());
    p.row(130)[250] = 9;
    EXPECT_TRUE(p.occupancy().mayHoldInk(250 / 64, 130 / 64));
    const size_t before = p.zeroRunSize(Rect{0, 0, 300, 200});
    uint8_t* d = p.data;
    d[199 * p.stride + 299] = 7;
    EXPECT_EQ(p.occupancy().markedCount(), size_t(p.occupancy().columns() * p.occupancy().rows()));
    EXPECT_GT(p.zeroRunSize(Rect{0, 0, 300, 200}), before);
    // Testing the memory is no write.
    DensityPlane q;
    ASSERT_TRUE(q.create(300, 200));
    if (!q.data) FAIL();
    EXPECT_FALSE(q.isEmpty());
    EXPECT_FALSE(q.occupancy().anyInk());
}

// A document of layers with ink in a few tiles each (different tiles per layer), and its twin whose
// tiles are all marked.
void sparseLayers(Document& doc, bool markAll)
{
    ASSERT_TRUE(doc.create(333, 270, false));
    for (int i = 0; i < 6; ++i) {
        Layer* l = doc.appendLayer(true);
        ASSERT_NE(l, nullptr);
        l->colour = 0x204060u * uint32_t(i + 1) & 0xffffffu;
        l->opacity = uint8_t(30 + 19 * i);
        for (int k = 0; k < 4; ++k) {
            const int x0 = (i * 71 + k * 97) % 320, y0 = (i * 53 + k * 61) % 260;
            for (int y = y0; y < std::min(270, y0 + 9); ++y)
                for (int x = x0; x < std::min(333, x0 + 13); ++x) l->plane.setPixel(x, y, uint8_t(x * 7 + y));
        }
        if (markAll) l->plane.markAllInk();
    }
    doc.layers[2]->setVisible(false);
}

TEST(SparsePlane, CompositesAndTransformsMatchTheFullyMarkedDocument)
{
    Document a, b;
    sparseLayers(a, false);
    sparseLayers(b, true);
    expectSamePictures(a, b, Rect{61, 7, 200, 190}, 0x00e0d0c0u);
    Image32 ta, tb;
    ASSERT_TRUE(ta.create(40, 30) && tb.create(40, 30));
    ta.planeThumbnail(0, 0, 40, 30, a.layers[3]->plane, 0x000000ffu, 0x00ffffffu);
    tb.planeThumbnail(0, 0, 40, 30, b.layers[3]->plane, 0x000000ffu, 0x00ffffffu);
    EXPECT_EQ(0, std::memcmp(ta.pixels, tb.pixels, ta.pixelCount() * 4));

    using Transform = void (*)(DensityPlane&);
    const Transform transforms[] = {
        [](DensityPlane& p) { flipHorizontal(p); },
        [](DensityPlane& p) { flipVertical(p); },
        [](DensityPlane& p) { ASSERT_TRUE(quarterTurn(p, true)); },
        [](DensityPlane& p) { ASSERT_TRUE(quarterTurn(p, false)); },
        [](DensityPlane& p) {
            ASSERT_TRUE(crop(p, Rect{17, 66, 250, 130}));
        },
        [](DensityPlane& p) { ASSERT_TRUE(resizeCanvas(p, 400, 111, 1, 2)); },
        [](DensityPlane& p) { ASSERT_TRUE(scale(p, 150, 333)); },
    };
    // Each transform on freshly drawn layers, so that the marks it leaves are its own.
    for (Transform t : transforms) {
        Document sa, sb;
        sparseLayers(sa, false);
        sparseLayers(sb, true);
        for (int i = 0; i < sa.layerCount(); ++i) {
            DensityPlane& pa = sa.layers[size_t(i)]->plane;
            DensityPlane& pb = sb.layers[size_t(i)]->plane;
            t(pa);
            t(pb);
            expectSameBytes(pa, pb, "transform");
            expectUnmarkedTilesEmpty(pa, "transform");
        }
    }
}

TEST(SparsePlane, TheLargestDocumentCostsNextToNothingUntilDrawnOn)
{
    // 200 layers of 9000 x 9000 reserve 16 GB; cleared and read, they commit only their tile maps.
    const double before = residentMiB();
    Document doc;
    ASSERT_TRUE(doc.create(Document::MaxSize, Document::MaxSize, true));
    while (doc.layerCount() < Document::MaxLayers) ASSERT_NE(doc.appendLayer(true), nullptr);
    for (auto& l : doc.layers) {
        l->plane.clear();
        EXPECT_EQ(l->plane.zeroRunSize(Rect{0, 0, doc.width, doc.height}),
                  2 * ((size_t(9000) * 9000 + 254) / 255));
    }
    doc.layers[5]->plane.setPixel(8999, 8999, 255);
    doc.layers[5]->plane.clear();
    EXPECT_LT(residentMiB() - before, 64.0);
}

}  // namespace
