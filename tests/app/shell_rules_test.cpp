/*
 * Checks the shell's window and dialog rules as plain functions on values, with no window created.
 * The cases cover titles, the hide-all command, resize limits, the recent size list, numeric
 * fields and linked scale fields. Where a rule depends on earlier state, the result of one call is
 * passed to the next.
 */
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/image_dialog_rules.h"
#include "app/shell_rules.h"

namespace {

TEST(Title, FollowsPathAndOption)
{
    EXPECT_EQ(windowTitle("", false), "Linetta - 新規作成");
    EXPECT_EQ(windowTitle("", true), "Linetta - 新規作成");
    EXPECT_EQ(windowTitle("C:\\a\\b.lnt", true), "Linetta - b.lnt");
    EXPECT_EQ(windowTitle("C:\\a\\b.lnt", false), "Linetta - C:\\a\\b.lnt");
    EXPECT_EQ(windowTitle("/home/u/絵.png", true), "Linetta - 絵.png");
}

TEST(HideAll, SecondPressRestoresExactlyTheWindowsShownBefore)
{
    // Control and layer shown; hide all.
    HideAllResult first = hideAllToggles(0x0003, 0);
    EXPECT_EQ(first.viewBkFlag, 0x0003);
    EXPECT_EQ(first.toggles, (std::vector<uint16_t>{cmdControlWindow, cmdLayerWindow}));
    // In between, the preview was shown with its own command: flags now 0x0404.
    HideAllResult second = hideAllToggles(0x0404, first.viewBkFlag);
    // The result lists toggle commands: control and layer come back from the remembered flags,
    // while the preview is listed because it is visible now and must close.
    EXPECT_EQ(second.toggles, (std::vector<uint16_t>{cmdControlWindow, cmdLayerWindow, cmdPreviewWindow}));
}

TEST(Sizing, DraggedEdgeMoves)
{
    SizingRect r{100, 100, 150, 500};
    clampSizing(1, r, 1920, 1080);  // left edge, too narrow
    // The minimum is 200 and the right edge stays put, so left becomes 150 - 200 = -50.
    EXPECT_EQ(r.left, -50);
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(r.right - r.left, 200);
    SizingRect s{0, 0, 3000, 100};
    clampSizing(5, s, 1920, 1080);  // top-right: right side and top move
    EXPECT_EQ(s.right, 1920);
    EXPECT_EQ(s.top, -100);
    EXPECT_EQ(s.bottom, 100);
}

TEST(RecentSizes, MoveOrInsertAtTheFront)
{
    auto v = [](int w, int h) { return (w << 16) | h; };
    int32_t list[5] = {v(400, 400), v(640, 480), v(800, 600), v(400, 400), v(400, 400)};
    // A size found at index 2 moves to the front and only the two before it shift; the tail keeps
    // its place.
    pushRecentSize(list, 800, 600);
    const int32_t moved[5] = {v(800, 600), v(400, 400), v(640, 480), v(400, 400), v(400, 400)};
    EXPECT_TRUE(std::equal(list, list + 5, moved));
    pushRecentSize(list, 800, 600);
    EXPECT_TRUE(std::equal(list, list + 5, moved));
    pushRecentSize(list, 1024, 768);
    const int32_t inserted[5] = {v(1024, 768), v(800, 600), v(400, 400), v(640, 480), v(400, 400)};
    EXPECT_TRUE(std::equal(list, list + 5, inserted));
}

TEST(NumericFields, DigitsOnlyAndClamped)
{
    EXPECT_EQ(clampField("", 10, 9000), 10);
    // Reading stops at the x and gives 0, raised to 10; skipping it would have given 12.
    EXPECT_EQ(clampField("x12", 10, 9000), 10);
    EXPECT_EQ(clampField("800", 10, 9000), 800);
    EXPECT_EQ(clampField("99999999999999", 10, 9000), 9000);
    EXPECT_EQ(clampField("0", 1, 255), 1);
}

TEST(ScaleDialog, LinkageFollowsTheEditedField)
{
    ScaleFields f{400, 300, 100, 100};
    scaleLinkage(f, ScaleField::width, 200, 400, 300, true);
    EXPECT_EQ(f.h, 150);
    EXPECT_EQ(f.pw, 50);
    EXPECT_EQ(f.ph, 50);
    // Percentages apply to the original 400 x 300, not to the previous result: 33 % gives 132, not
    // 66.
    scaleLinkage(f, ScaleField::widthPercent, 33, 400, 300, true);
    EXPECT_EQ(f.w, 132);
    EXPECT_EQ(f.h, 99);
    ScaleFields g{400, 300, 100, 100};
    scaleLinkage(g, ScaleField::width, 200, 400, 300, false);
    EXPECT_EQ(g.pw, 50);
    EXPECT_EQ(g.h, 300);
    EXPECT_EQ(g.ph, 100);
    // Values written back are not clamped.
    ScaleFields big{9000, 9000, 100, 100};
    scaleLinkage(big, ScaleField::widthPercent, 1000, 9000, 9000, true);
    EXPECT_EQ(big.w, 90000);
}

}  // namespace
