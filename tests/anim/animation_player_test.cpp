// The animation test's engine: which layers play in which order over which background, the display
// sizes, the drawn grey pictures, and the worker's playback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "anim/animation_player.h"
#include "core/document.h"
#include "core/union_table.h"

namespace {

// Roles bottom to top as letters: f frame, b background, h not shown; `current` counts from the
// bottom. Layer p holds density 10 + p at its pixel (p, 0) and nothing else.
void makeDocument(Document& doc, const std::string& roles, int current, int w = 32, int h = 4)
{
    ASSERT_TRUE(doc.create(w, h, false));
    for (size_t p = 0; p < roles.size(); ++p) {
        Layer* l = doc.appendLayer(false);
        ASSERT_NE(l, nullptr);
        l->plane.clear();
        l->setRole(roles[p] == 'f'   ? LayerRoleFrame
                   : roles[p] == 'b' ? LayerRoleBackground
                                     : LayerRoleHidden);
        if (int(p) < w) l->plane.row(0)[p] = uint8_t(10 + p);
    }
    doc.select(doc.layerCount() - 1 - current);
}

// The (frame, background) pairs of `steps` frames from the start.
std::vector<std::pair<int, int>> playOrder(const Document& doc, const PlayerSettings& s, int steps)
{
    PlayerSequence seq;
    seq.start(doc, s);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < steps && seq.frame() != PlayerSequence::kNone; ++i) {
        out.emplace_back(seq.frame(), seq.background());
        seq.advance();
    }
    return out;
}

using Order = std::vector<std::pair<int, int>>;
constexpr int N = PlayerSequence::kNone;

TEST(PlayerSequence, FramesBackgroundsAndRanges)
{
    struct Case {
        const char* what;
        std::string roles;
        int current;
        int range;
        Order expected;
    } cases[] = {
        {"all layers, wrapping", "fff", 1, PlayerRangeAll, {{0, N}, {1, N}, {2, N}, {0, N}}},
        {"only the top layer is a frame", "hhf", 0, PlayerRangeAll, {{2, N}, {2, N}}},
        {"a frame is drawn over the nearer of two backgrounds", "bbf", 0, PlayerRangeAll, {{2, 1}, {2, 1}}},
        {"backgrounds replace each other on the way up and reset at the wrap",
         "fbfhbf",
         0,
         PlayerRangeAll,
         {{0, N}, {2, 1}, {5, 4}, {0, N}, {2, 1}}},
        {"first to current", "ffff", 1, PlayerRangeFirstToCurrent, {{0, N}, {1, N}, {0, N}}},
        {"current to end takes the background below the range",
         "bfff",
         2,
         PlayerRangeCurrentToEnd,
         {{2, 0}, {3, 0}, {2, 0}}},
        {"the end after non-frame layers wraps", "ffhb", 0, PlayerRangeAll, {{0, N}, {1, N}, {0, N}}},
    };
    for (const Case& c : cases) {
        Document doc;
        makeDocument(doc, c.roles, c.current);
        PlayerSettings s;
        s.areaType = c.range;
        EXPECT_EQ(playOrder(doc, s, int(c.expected.size())), c.expected) << c.what;
    }
}

TEST(PlayerSequence, NoFrameLayersPlayNothing)
{
    Document doc;
    makeDocument(doc, "bhb", 1);
    PlayerSequence seq;
    seq.start(doc, PlayerSettings{});
    EXPECT_EQ(seq.frame(), N);
    seq.advance();
    EXPECT_EQ(seq.frame(), N);
}

TEST(PlayerSequence, RangeAroundCurrentCountsFrameLayersOnly)
{
    // 30 frames with a background at position 5; current = position 15. fps 10, AreaCnt 10: 10
    // frame layers below (the background is not counted) and 10 above.
    std::string roles(30, 'f');
    roles[5] = 'b';
    Document doc;
    makeDocument(doc, roles, 15);
    PlayerSettings s;
    s.areaType = PlayerRangeAroundCurrent;
    s.fps = 10;
    s.areaCnt = 10;
    PlayerSequence seq;
    seq.start(doc, s);
    EXPECT_EQ(seq.first(), 4);
    EXPECT_EQ(seq.end(), 25);
    EXPECT_EQ(seq.frame(), 4);
    // Near the ends the range stops at the bottom and top layers.
    doc.select(doc.layerCount() - 1 - 27);
    seq.start(doc, s);
    EXPECT_EQ(seq.first(), 17);
    EXPECT_EQ(seq.end(), 29);
    // fps 1 and the least AreaCnt still take one frame on each side.
    s.fps = 1;
    s.areaCnt = 5;
    seq.start(doc, s);
    EXPECT_EQ(seq.first(), 26);
    EXPECT_EQ(seq.end(), 28);
}

TEST(PlayerDisplay, SizesByScaleAndBudget)
{
    struct Case {
        int w, h, scale;
        size_t budget;
        int factor, dw, dh;
    } cases[] = {
        {400, 300, 0, kPlayerMaxDisplayPixels, 1, 400, 300},
        {400, 300, 1, kPlayerMaxDisplayPixels, 2, 200, 150},
        {401, 301, 1, kPlayerMaxDisplayPixels, 2, 199, 149},
        {9000, 9000, 0, kPlayerMaxDisplayPixels, 4, 2250, 2250},
        {1000, 1000, 0, 100 * 100, 16, 62, 62},
    };
    for (const Case& c : cases) {
        const PlayerDisplay d = playerDisplayFor(c.w, c.h, c.scale, c.budget);
        EXPECT_EQ(d.factor, c.factor) << c.w << "x" << c.h;
        EXPECT_EQ(d.width, c.dw);
        EXPECT_EQ(d.height, c.dh);
    }
}

uint32_t grey(int v)
{
    return uint32_t(v) * 0x010101u;
}

TEST(AnimationPlayer, DrawsFramesOverTheirBackgroundAsGrey)
{
    Document doc;
    makeDocument(doc, "bff", 0, 8, 2);
    doc.layers[0]->plane.row(1)[3] = 200;  // background ink
    AnimationPlayer player;
    ASSERT_TRUE(player.prepare(doc, 0));
    player.start(PlayerSettings{});
    const Image32& first = player.picture();
    EXPECT_EQ(first.pixelAt(1, 0) & 0xffffff, grey(255 - 11));
    EXPECT_EQ(first.pixelAt(3, 1) & 0xffffff, grey(255 - 200));
    EXPECT_EQ(first.pixelAt(0, 0) & 0xffffff, grey(255 - 10));  // the background's own ink
    EXPECT_EQ(first.pixelAt(2, 0) & 0xffffff, grey(255));
    player.showNext();  // the first frame again, then on to the second
    player.showNext();
    const Image32& second = player.picture();
    EXPECT_EQ(second.pixelAt(1, 0) & 0xffffff, grey(255));
    EXPECT_EQ(second.pixelAt(2, 0) & 0xffffff, grey(255 - UnionTable::at(0, 12)));
    EXPECT_EQ(second.pixelAt(3, 1) & 0xffffff, grey(255 - 200));
}

TEST(AnimationPlayer, ReducedDisplaysAverageBlocks)
{
    // 16 x 8 document, one frame with a full 4 x 4 block at the top left and a 2 x 2 one beside it.
    Document doc;
    makeDocument(doc, "f", 0, 16, 8);
    DensityPlane& p = doc.layers[0]->plane;
    p.clear();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p.row(y)[x] = 255;
    for (int y = 0; y < 2; ++y)
        for (int x = 4; x < 6; ++x) p.row(y)[x] = 255;
    struct Case {
        int factor;
        size_t budget;
        int w, h;
        uint32_t atOrigin, beside;
    } cases[] = {{2, kPlayerMaxDisplayPixels, 8, 4, grey(0), grey(0)},
                 {4, 16, 4, 2, grey(0), grey(255 - 63)}};
    for (const Case& c : cases) {
        AnimationPlayer player;
        ASSERT_TRUE(player.prepare(doc, 1, c.budget));
        EXPECT_EQ(player.display().factor, c.factor);
        ASSERT_EQ(player.picture().width, c.w);
        ASSERT_EQ(player.picture().height, c.h);
        player.start(PlayerSettings{});
        EXPECT_EQ(player.picture().pixelAt(0, 0) & 0xffffff, c.atOrigin) << c.factor;
        EXPECT_EQ(player.picture().pixelAt(c.factor == 2 ? 2 : 1, 0) & 0xffffff, c.beside) << c.factor;
        EXPECT_EQ(player.picture().pixelAt(c.w - 1, c.h - 1) & 0xffffff, grey(255));
    }
}

TEST(AnimationPlayer, ReducedFramesPlayFromPackedLayersAndLeaveThemPacked)
{
    // A wide document with a background and a frame holding a few blots: packed, it shows the
    // picture it shows with its rows in place.
    auto build = [](Document& doc, bool pack) {
        makeDocument(doc, "bf", 1, 4100, 300);
        for (int i = 0; i < 2; ++i) {
            DensityPlane& p = doc.layers[size_t(i)]->plane;
            for (int y = 40 + 90 * i; y < 70 + 90 * i; ++y)
                std::memset(p.span(y, 1000 * (i + 1), 300), 200, 300);
            if (pack) {
                ASSERT_TRUE(p.pack());
            }
        }
    };
    Document packed, inPlace;
    build(packed, true);
    build(inPlace, false);
    AnimationPlayer a, b;
    ASSERT_TRUE(a.prepare(packed, 1, 100000) && b.prepare(inPlace, 1, 100000));
    ASSERT_GE(a.display().factor, 4);
    a.start(PlayerSettings{});
    b.start(PlayerSettings{});
    const Image32& pa = a.picture();
    const Image32& pb = b.picture();
    ASSERT_EQ(pa.width, pb.width);
    ASSERT_EQ(0, std::memcmp(pa.pixels, pb.pixels, pa.pixelCount() * 4));
    const int f = a.display().factor;
    EXPECT_NE(pa.pixelAt(1100 / f, 50 / f) & 0xffffff, grey(255));   // the background's blot
    EXPECT_NE(pa.pixelAt(2100 / f, 140 / f) & 0xffffff, grey(255));  // the frame's
    EXPECT_FALSE(packed.layers[0]->plane.rowsInPlace());
    EXPECT_FALSE(packed.layers[1]->plane.rowsInPlace());
}

TEST(AnimationPlayer, NoFramesShowWhite)
{
    Document doc;
    makeDocument(doc, "bh", 0, 8, 2);
    AnimationPlayer player;
    ASSERT_TRUE(player.prepare(doc, 0));
    player.start(PlayerSettings{});
    player.showNext();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(player.picture().pixelAt(x, 0) & 0xffffff, grey(255));
}

TEST(AnimationPlayer, WorkerShowsFramesUntilStopped)
{
    Document doc;
    makeDocument(doc, "fff", 0, 8, 2);
    AnimationPlayer player;
    ASSERT_TRUE(player.prepare(doc, 0));
    std::atomic<int> shown{0};
    PlayerSettings s;
    s.fps = 60;
    ASSERT_TRUE(player.play(s, [&] { ++shown; }));
    EXPECT_TRUE(player.playing());
    // Wait for the pictures of all three frames; the frame on show is the one whose ink is present.
    std::vector<bool> seen(3, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(seen[0] && seen[1] && seen[2]) && std::chrono::steady_clock::now() < deadline) {
        const Image32& im = player.picture();
        for (int p = 0; p < 3; ++p)
            if ((im.pixelAt(p, 0) & 0xff) == uint32_t(255 - 10 - p)) seen[size_t(p)] = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player.stop();
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    const int after = shown;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(shown, after);
    player.stop();  // a second stop is harmless
}

}  // namespace
