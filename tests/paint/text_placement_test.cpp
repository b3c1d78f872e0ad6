#include "paint/text_placement.h"

#include <gtest/gtest.h>

#include "box_font.h"
#include "core/document.h"
#include "paint_test_util.h"

namespace {

struct PlacementFixture : ::testing::Test {
    Document doc;
    BoxFont font;  // 3 x 4 boxes, origin (1, 6), ascent 8, advance 5, cell height 10
    TextSettings settings;
    DensityPlane before;
    void SetUp() override
    {
        ASSERT_TRUE(doc.create(40, 30, true));
        doc.current->plane.setPixel(0, 0, 90);
        ASSERT_TRUE(before.create(40, 30));
        before.copyFrom(doc.current->plane);
        settings.flags = 0;
    }
    DensityPlane& layer() { return doc.current->plane; }
};

TEST_F(PlacementFixture, PreviewFollowsTheTextAndCancelLeavesNoTrace)
{
    TextPlacement t;
    ASSERT_TRUE(t.begin(doc));
    // "AB": boxes at (3, 4) and (8, 4), each 3 x 4; the covered box includes the origin.
    EXPECT_EQ(t.preview(doc, 2, 2, "AB", &font, settings), (Rect{2, 2, 9, 6}));
    EXPECT_EQ(countNonZero(layer()), 1 + 2 * 12);
    // Moving the text removes the old preview and draws the new one.
    const Rect moved = t.preview(doc, 12, 12, "AB", &font, settings);
    EXPECT_EQ(moved, (Rect{2, 2, 19, 16}));
    EXPECT_EQ(layer().at(3, 4), 0);
    EXPECT_EQ(layer().at(13, 14), 255);
    // Preview off (no font): only the removal.
    EXPECT_EQ(t.preview(doc, 12, 12, "AB", nullptr, settings), (Rect{12, 12, 9, 6}));
    EXPECT_FALSE(t.previewRect());
    EXPECT_TRUE(planesEqual(before, layer()));
    t.preview(doc, 12, 12, "AB", &font, settings);
    const TextPlacement::Finished done = t.finish(doc, 12, 12, "AB", nullptr, settings);
    EXPECT_FALSE(done.drawn);
    EXPECT_FALSE(t.active());
    EXPECT_TRUE(planesEqual(before, layer()));
    EXPECT_EQ(doc.history.undoCount(), 0);
}

TEST_F(PlacementFixture, DrawStampsOnceWithOneUndoRecord)
{
    TextPlacement t;
    ASSERT_TRUE(t.begin(doc));
    t.preview(doc, 2, 2, "A", &font, settings);
    // Vertical with a line break: the second column sits cell height to the left.
    settings.flags = kTextVertical;
    const TextPlacement::Finished done = t.finish(doc, 20, 2, "A\r\nB", &font, settings);
    ASSERT_TRUE(done.drawn);
    EXPECT_EQ(layer().at(3, 4), 0);  // the preview is gone
    // Vertical boxes are 4 x 3 at origin (-2, -1): column one at x 18, column two at x 8.
    EXPECT_EQ(layer().at(18, 3), 255);
    EXPECT_EQ(layer().at(8, 3), 255);
    EXPECT_EQ(countNonZero(layer()), 1 + 2 * 12);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_TRUE(doc.history.undo(doc).applied);
    EXPECT_TRUE(planesEqual(before, layer()));
}

TEST_F(PlacementFixture, TextOutsideTheImageDrawsAndRecordsNothing)
{
    EXPECT_FALSE(stampText(doc, 100, 100, "AB", font, settings));
    EXPECT_FALSE(stampText(doc, 5, 5, "", font, settings));
    EXPECT_EQ(doc.history.undoCount(), 0);
    // Partly outside: clipped to the image.
    const std::optional<Rect> r = stampText(doc, 36, 25, "A", font, settings);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Rect{36, 25, 4, 5}));
    EXPECT_EQ(doc.history.undoCount(), 1);
}

TEST_F(PlacementFixture, DoubleByteCharactersAreOneGlyph)
{
    // Two full-width characters whose trail bytes would be glyphs of their own if split, and a
    // full-width space that only advances.
    const std::string text = "\x82\xa0\x81\x40\x95\x5c";  // あ　表
    ASSERT_TRUE(stampText(doc, 0, 10, text, font, settings));
    EXPECT_EQ(font.asked.count(0x82a0), 1u);
    EXPECT_EQ(font.asked.count(0x955c), 1u);
    EXPECT_EQ(font.asked.count(0x5c), 0u);
    EXPECT_EQ(font.asked.count(0xa0), 0u);
    EXPECT_EQ(layer().at(1, 12), 255);   // first glyph at x 1
    EXPECT_EQ(layer().at(11, 12), 255);  // third at x 11: the space advanced 5
    EXPECT_EQ(layer().at(6, 12), 0);
}

}  // namespace
