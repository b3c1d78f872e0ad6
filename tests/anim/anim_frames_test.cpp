// The shared pieces of the full-colour animation outputs: which layers are frames over which
// background, ranges of them, formats by file name, the changed rectangle of the APNG frames.
#include <gtest/gtest.h>

#include <vector>

#include "anim/anim_frames.h"
#include "anim/anim_output.h"
#include "anim/changed_rect.h"
#include "core/document.h"

namespace {

// Appends one layer per role, bottom first, so a position in roles is also the layer index the
// tests expect. ASSERT_TRUE leaves just this helper on failure, not the calling test.
void makeRoles(Document& doc, const std::vector<int>& roles)
{
    ASSERT_TRUE(doc.create(8, 8, false));
    for (int r : roles) doc.appendLayer(false)->setRole(r);
}

TEST(AnimFrames, FramesTakeTheNearestBackgroundBelow)
{
    struct Case {
        std::vector<int> roles;  // bottom to top
        std::vector<std::pair<int, int>> frames;
    };
    // Role 0 is a frame, 1 a background and 2 neither; -1 means no background below. In the second
    // case the frame at 3 skips layer 2 and takes background 1, the nearer of the two. The third
    // has no frame at all, so the list is empty and hasFrameLayer must be false.
    const Case cases[] = {
        {{0, 1, 0, 2, 1, 0}, {{0, -1}, {2, 1}, {5, 4}}},
        {{1, 1, 2, 0}, {{3, 1}}},
        {{2, 1}, {}},
        {{0}, {{0, -1}}},
    };
    for (const Case& c : cases) {
        Document doc;
        makeRoles(doc, c.roles);
        std::vector<std::pair<int, int>> got;
        for (const AnimFrame& f : animFrameList(doc)) got.push_back({f.layer, f.background});
        EXPECT_EQ(got, c.frames);
        EXPECT_EQ(hasFrameLayer(doc), !c.frames.empty());
    }
}

TEST(AnimFrames, RangesCountFromTheBottomFrameAndClamp)
{
    std::vector<AnimFrame> frames(5);
    // Layer numbers start at 10 so that a mix-up between a frame's position and its layer shows
    // up.
    for (int i = 0; i < 5; ++i) frames[size_t(i)].layer = 10 + i;
    struct Case {
        int first, last;
        std::vector<int> layers;
    };
    // Positions count from 1. A last of 0 runs to the top frame, a last below first gives the
    // single frame at first (4 to 2 gives layer 13), a first of 0 acts as 1, and a range past the
    // end gives the top frame.
    const Case cases[] = {
        {1, 0, {10, 11, 12, 13, 14}},
        {2, 4, {11, 12, 13}},
        {4, 2, {13}},
        {0, 2, {10, 11}},
        {7, 9, {14}},
        {3, 3, {12}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (const AnimFrame& f : animFrameRange(frames, c.first, c.last)) got.push_back(f.layer);
        EXPECT_EQ(got, c.layers) << c.first << "-" << c.last;
    }
    EXPECT_TRUE(animFrameRange({}, 1, 0).empty());
}

TEST(AnimFrames, FormatFollowsTheExtension)
{
    // Here -1 stands for a refused path. The dot must belong to the file name: "dir.webm/a" has
    // one in the folder alone and "webm" has none.
    const std::pair<const char*, int> cases[] = {
        {"a.png", int(AnimFormat::Apng)},
        {"dir.x/a.APNG", int(AnimFormat::Apng)},
        {"a.webp", int(AnimFormat::WebP)},
        {"a.Mp4", int(AnimFormat::Mp4)},
        {"a.webm", int(AnimFormat::WebM)},
        {"a.gif", -1},
        {"dir.webm/a", -1},
        {"webm", -1},
    };
    for (const auto& [path, format] : cases) {
        AnimFormat f = AnimFormat::Apng;
        EXPECT_EQ(animFormatFromPath(path, f) ? int(f) : -1, format) << path;
    }
}

// Half of 151 by 99 is cut to 75 by 49. MP4 then pads to 76 by 50 and drops to 3 channels although
// transparency is asked for; WebP keeps the odd sides and gets a fourth channel.
TEST(AnimFrames, VideoIsPaddedToEvenSidesAndHasNoAlpha)
{
    AnimOutputSettings s;
    s.transparent = true;
    s.scale = 50;
    s.format = AnimFormat::Mp4;
    const AnimFrameSize video = animFrameSize(151, 99, animPixelFormat(s));
    EXPECT_EQ(video.contentW, 75);
    EXPECT_EQ(video.contentH, 49);
    EXPECT_EQ(video.width, 76);
    EXPECT_EQ(video.height, 50);
    EXPECT_EQ(video.channels, 3);
    s.format = AnimFormat::WebP;
    const AnimFrameSize webp = animFrameSize(151, 99, animPixelFormat(s));
    EXPECT_EQ(webp.width, 75);
    EXPECT_EQ(webp.height, 49);
    EXPECT_EQ(webp.channels, 4);
}

TEST(AnimFrames, PaddingShowsTheBackgroundColour)
{
    Document doc;
    ASSERT_TRUE(doc.create(3, 3, false));
    Layer* l = doc.appendLayer(false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) l->plane.row(y)[x] = 255;
    AnimPixelFormat f;
    f.ink = 0x102030;
    f.paper = 0xa0b0c0;
    f.evenSize = true;
    AnimFrameRenderer r;
    ASSERT_TRUE(r.prepare(doc, f));
    // The loops below index px as 4 pixels a row with 3 bytes each and no row padding, so a
    // different width has to stop the test here.
    ASSERT_EQ(r.size().width, 4);
    std::vector<uint8_t> px(r.size().bytes());
    ASSERT_TRUE(r.render(animFrameList(doc)[0], px.data()));
    const uint8_t ink[3] = {0x10, 0x20, 0x30}, paper[3] = {0xa0, 0xb0, 0xc0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The 3 by 3 drawing is fully inked, which leaves column 3 and row 3 as padding in the
            // paper colour. The bytes run from the top byte of the colour down: 0x102030 gives
            // 0x10, 0x20, 0x30.
            const uint8_t* want = x < 3 && y < 3 ? ink : paper;
            EXPECT_EQ(std::vector<uint8_t>(px.begin() + (y * 4 + x) * 3, px.begin() + (y * 4 + x) * 3 + 3),
                      std::vector<uint8_t>(want, want + 3))
                << x << "," << y;
        }
}

TEST(ChangedRect, BoundsEveryDifference)
{
    constexpr int W = 7, H = 5, C = 3;
    struct Case {
        std::vector<std::pair<int, int>> changed;  // pixels
        Rect rect;
    };
    // Equal images still give a 1 by 1 rectangle at the origin, as an APNG frame cannot be empty.
    // Changes at (5,1) and (2,3) span x 2 to 5 and y 1 to 3, so the result is {2, 1, 4, 3}, with
    // neither pixel at its top left corner.
    const Case cases[] = {
        {{}, {0, 0, 1, 1}},
        {{{3, 2}}, {3, 2, 1, 1}},
        {{{0, 0}, {6, 4}}, {0, 0, 7, 5}},
        {{{5, 1}, {2, 3}}, {2, 1, 4, 3}},
        {{{6, 0}}, {6, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> a(W * H * C, 9), b = a;
        // Pixel (3,2) changes byte (2 * 7 + 3) * 3 + 2 = 53, so a comparison that looked at the
        // first channel alone would miss it.
        for (auto [x, y] : c.changed) b[size_t((y * W + x) * C + 2)] = 1;  // only the last channel
        const Rect r = changedRect(a.data(), b.data(), W, H, C);
        EXPECT_EQ(std::vector<int32_t>({r.x, r.y, r.w, r.h}),
                  std::vector<int32_t>({c.rect.x, c.rect.y, c.rect.w, c.rect.h}));
    }
}

}  // namespace
