#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "anim/onion.h"
#include "core/blend.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"

namespace {

// Layers by index from the top with their roles; current layer k.
void makeDocument(Document& doc, const std::vector<int>& roles, int k)
{
    ASSERT_TRUE(doc.create(8, 6, true));
    while (doc.layerCount() < int(roles.size())) ASSERT_TRUE(doc.appendLayer(false));
    for (size_t i = 0; i < roles.size(); ++i) doc.layerAt(int(i))->setRole(roles[i]);
    doc.select(k);
}

// The passes as (layer index, tint slot 1..6).
std::vector<std::pair<int, int>> passesOf(const Document& doc, const AnimEditParams& p)
{
    BlendPass out[8];
    const int n = animationPasses(doc, p, out, 8);
    std::vector<std::pair<int, int>> r;
    for (int i = 0; i < n; ++i) {
        int index = -1;
        for (int j = 0; j < doc.layerCount(); ++j)
            if (&doc.layerAt(j)->plane == out[i].plane) index = j;
        int slot = 0;
        for (int s = 0; s < 6; ++s)
            if (p.colours[s] == out[i].colour) slot = s + 1;
        EXPECT_EQ(out[i].opacity, int(out[i].colour >> 24));
        r.emplace_back(index, slot);
    }
    return r;
}

using Passes = std::vector<std::pair<int, int>>;
constexpr int F = LayerRoleFrame, B = LayerRoleBackground, H = LayerRoleHidden;

AnimEditParams allShown(bool loop)
{
    AnimEditParams p;
    // Distinct colours so that each pass can be told apart, every density non-zero.
    const uint32_t c[6] = {0x40ff0000, 0x80000000, 0x400000ff, 0x26000001, 0x20ff0002, 0x200000f3};
    for (int i = 0; i < 6; ++i) p.colours[i] = c[i];
    p.loop = loop;
    return p;
}

TEST(OnionSkin, NeighboursInDrawingOrder)
{
    struct Case {
        const char* what;
        std::vector<int> roles;
        int current;
        bool loop;
        Passes expected;
    } cases[] = {
        {"middle of five", {F, F, F, F, F}, 2, false, {{4, 6}, {3, 3}, {0, 5}, {1, 1}, {2, 2}}},
        {"top of four, no loop", {F, F, F, F}, 0, false, {{2, 6}, {1, 3}, {0, 2}}},
        {"top of four, loop", {F, F, F, F}, 0, true, {{2, 6}, {1, 3}, {3, 1}, {0, 2}}},
        {"three frames, loop", {F, F, F}, 0, true, {{2, 6}, {1, 3}, {0, 2}}},
        {"two layers, loop", {F, F}, 1, true, {{0, 3}, {1, 2}}},
        {"one layer", {F}, 0, true, {{0, 2}}},
        {"background below", {F, F, B, F}, 1, false, {{2, 4}, {3, 6}, {0, 1}, {1, 2}}},
        {"hidden neighbour keeps its slot", {H, F, F}, 2, false, {{1, 1}, {2, 2}}},
        {"current is a background", {F, B, B}, 1, false, {{0, 1}, {1, 2}}},
        {"bottom of four, loop", {F, F, F, F}, 3, true, {{1, 6}, {0, 3}, {2, 1}, {3, 2}}},
    };
    for (const Case& c : cases) {
        Document doc;
        makeDocument(doc, c.roles, c.current);
        EXPECT_EQ(passesOf(doc, allShown(c.loop)), c.expected) << c.what;
    }
}

TEST(OnionSkin, DefaultsDrawOnlyTheFirstNeighboursAndIgnoreLayerSettings)
{
    Document doc;
    makeDocument(doc, {F, F, F, F, F}, 2);
    for (int i = 0; i < 5; ++i) {
        doc.layerAt(i)->setVisible(false);  // hidden frames are still drawn in their tint
        doc.layerAt(i)->opacity = 0;
        doc.layerAt(i)->colour = 0x00ff00;
    }
    AnimEditParams p;  // defaults: second neighbours have density 0
    EXPECT_EQ(passesOf(doc, p), (Passes{{3, 3}, {1, 1}, {2, 2}}));
}

TEST(OnionSkin, DensityAbove128IsTakenAs128)
{
    const uint32_t raw[6] = {0xff000000, 0x80000000, 0x400000ff, 0x26000000, 0, 0};
    const AnimEditParams p = animEditParams(raw, 1);
    EXPECT_EQ(p.colours[0], 0x80000000u);
    EXPECT_TRUE(p.loop);
}

TEST(OnionSkin, CompositeThroughTheHook)
{
    Document doc;
    makeDocument(doc, {F, F, F}, 1);
    for (int i = 0; i < 3; ++i)
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) doc.layerAt(i)->plane.row(y)[x] = 255;
    const AnimEditParams p;
    DisplayParams params;
    params.passes = animationPassSource(p);
    composeDisplayAll(doc, params);

    // Below: blue at 64, above: red at 64, current: black at 128, colours used whole.
    uint32_t expected = 0x00ffffff;
    const uint8_t d = 255;
    blendRowScalar(&expected, &d, 1, 0x400000ff, 0x40);
    blendRowScalar(&expected, &d, 1, 0x40ff0000, 0x40);
    blendRowScalar(&expected, &d, 1, 0x80000000, 0x80);
    EXPECT_EQ(doc.composite.pixelAt(4, 3), expected);

    // composeAnimation blends into an already filled rectangle in the same way.
    doc.composite.fill(0x00ffffff);
    composeAnimation(doc, Rect{0, 0, 8, 6}, p);
    EXPECT_EQ(doc.composite.pixelAt(0, 0), expected);

    // Half-strength frames show as such: the frame above in red over white, no other ink.
    doc.layerAt(1)->plane.clear();
    doc.layerAt(2)->plane.clear();
    composeDisplayAll(doc, params);
    EXPECT_EQ(doc.composite.pixelAt(1, 1), 0x1fff8080u);  // weight 127; spare pulled to 64
}

}  // namespace
