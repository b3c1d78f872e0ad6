/*
 * Exercises the layer stack of a document: creating, duplicating, pasting, merging, moving and
 * deleting layers, along with the undo records and observer calls these produce. Index 0 is the
 * top layer, and after each change the current pointer and the current index must name the same
 * layer. Most tests start from a small lettered stack, so that the expected order can be read as a
 * string of names. Building that stack fills the undo history, which is why tests that look at
 * records or the modified state clear it first. Failure tests check that a refused operation
 * leaves layers, numbering and selection as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/clipboard_dib.h"
#include "core/document.h"
#include "core/union_table.h"
#include "tests/core/test_util.h"

namespace {

// "ﾚｲﾔ" in Shift-JIS followed by the number.
std::string layerName(int n)
{
    // Half-width katakana take one byte each in Shift-JIS, so the prefix is three bytes long and
    // the decimal number follows directly.
    return "\xDA\xB2\xD4" + std::to_string(n);
}

// Names from the top down.
std::vector<std::string> names(const Document& d)
{
    std::vector<std::string> out;
    for (int i = 0; i < d.layerCount(); ++i) out.emplace_back(d.layerAt(i)->name);
    return out;
}

// The invariant of a document with layers: currentIndex lies within the stack and current points
// at that very layer. It fails for an empty document. A failed ASSERT leaves just this helper, and
// the calling test runs on.
void checkCurrent(const Document& d)
{
    ASSERT_GE(d.currentIndex, 0);
    ASSERT_LT(d.currentIndex, d.layerCount());
    ASSERT_EQ(d.current, d.layerAt(d.currentIndex));
}

// A document whose layers, from the top, are named A, B, C, ... (count of them).
void makeStack(Document& d, int count)
{
    ASSERT_TRUE(d.create(8, 6, true));
    // Each new layer goes above the current one, so the first layer created ends at the bottom.
    // The letters are therefore assigned afterwards, from the top. Passing true advances the
    // numbering, which leaves nextLayerNumber equal to count, and puts undo records into the
    // history.
    for (int i = 1; i < count; ++i) ASSERT_TRUE(d.newLayer(false, true));
    for (int i = 0; i < count; ++i) d.layerAt(i)->setName(std::string(1, static_cast<char>('A' + i)).c_str());
    d.select(0);
}

// Copies the fields out of each change, as the reference is handed over for the call. Entry i of
// calls and entry i of areas belong to the same notification, so a test that reads both by index
// must clear both together.
struct RecordingObserver : DocumentObserver {
    std::vector<std::pair<unsigned, int>> calls;
    std::vector<Rect> areas;
    void documentChanged(const DocumentChange& c) override
    {
        calls.emplace_back(c.flags, c.index);
        areas.push_back(c.area);
    }
};

}  // namespace

TEST(Document, CreateLimitsAndFirstLayer)
{
    Document d;
    EXPECT_FALSE(d.create(9001, 10, true));
    EXPECT_FALSE(d.create(10, 9001, true));
    EXPECT_FALSE(d.create(0, 10, true));
    EXPECT_EQ(d.layerCount(), 0);
    ASSERT_TRUE(d.create(5, 4, true));
    EXPECT_EQ(d.width, 5);
    EXPECT_EQ(d.height, 4);
    ASSERT_EQ(d.layerCount(), 1);
    checkCurrent(d);
    EXPECT_EQ(std::string(d.current->name), layerName(0));
    EXPECT_EQ(d.nextLayerNumber, 1);
    EXPECT_EQ(d.current->colour, 0u);
    EXPECT_EQ(d.current->opacity, 128);
    EXPECT_EQ(d.current->flags, 1);
    EXPECT_EQ(d.current->plane.width, 5);
    // The stride is larger than the width: a row of 5 densities occupies 8 bytes, so code that
    // walks rows has to step by stride.
    EXPECT_EQ(d.current->plane.stride, 8);
    for (size_t i = 0; i < d.current->plane.byteSize(); ++i) EXPECT_EQ(d.current->plane.data[i], 0);
    EXPECT_EQ(d.composite.width, 5);
    EXPECT_EQ(d.strokePlane.height, 4);
    EXPECT_EQ(d.backupPlane.width, 5);
    EXPECT_FALSE(d.history.modified());

    // Creating again on a used document drops its layers. Without a first layer there is no
    // current layer either, and the numbering starts over at 0.
    ASSERT_TRUE(d.create(3, 3, false));
    EXPECT_EQ(d.layerCount(), 0);
    EXPECT_EQ(d.current, nullptr);
    EXPECT_EQ(d.nextLayerNumber, 0);
}

TEST(Document, FailedCreateLeavesDocumentAsItWas)
{
    Document d;
    makeStack(d, 3);
    // The address is kept, not just the name, to show that the failed calls left the very same
    // layer object in place and did not rebuild the stack.
    Layer* top = d.layerAt(0);
    {
        // The limit holds until the closing brace. A 100 x 100 raster has 10000 pixels, so the
        // allocation fails, and the old rasters must still be there at that point.
        PixelBudgetScope budget(1000);  // the working rasters of 100 x 100 do not fit
        EXPECT_FALSE(d.create(100, 100, true));
        EXPECT_FALSE(d.resize(100, 100));
    }
    EXPECT_EQ(d.width, 8);
    EXPECT_EQ(d.layerCount(), 3);
    EXPECT_EQ(d.layerAt(0), top);
    EXPECT_EQ(d.composite.width, 8);
    checkCurrent(d);
}

TEST(Document, NewLayerGoesAboveCurrentAndBecomesCurrent)
{
    Document d;
    makeStack(d, 3);  // A B C
    // C is at the bottom. The new layer takes index 2 and pushes C to 3; its name uses number 3,
    // the next one free after the three layers of the stack.
    d.select(2);
    ASSERT_TRUE(d.newLayer(false, true));
    EXPECT_EQ(names(d), (std::vector<std::string>{"A", "B", layerName(3), "C"}));
    EXPECT_EQ(d.currentIndex, 2);
    checkCurrent(d);
    EXPECT_EQ(d.nextLayerNumber, 4);
    EXPECT_TRUE(d.history.modified());

    d.select(0);
    // The name still uses the next number, 4, but that number is not spent, so the following layer
    // would get the same one.
    ASSERT_TRUE(d.newLayer(false, false));  // not user-made: the number does not advance
    EXPECT_EQ(d.currentIndex, 0);
    EXPECT_EQ(std::string(d.current->name), layerName(4));
    EXPECT_EQ(d.nextLayerNumber, 4);
}

TEST(Document, DuplicateCopiesEverythingAndAdvancesNumber)
{
    Document d;
    ASSERT_TRUE(d.create(6, 5, true));
    d.current->colour = 0x00ff0000;
    d.current->opacity = 77;
    d.current->flags = 0x04;
    d.current->plane.setPixel(3, 2, 99);
    ASSERT_TRUE(d.newLayer(true, true));
    ASSERT_EQ(d.layerCount(), 2);
    EXPECT_EQ(d.currentIndex, 0);
    Layer* dup = d.layerAt(0);
    Layer* orig = d.layerAt(1);
    EXPECT_EQ(std::string(dup->name), std::string(orig->name));
    EXPECT_EQ(dup->colour, 0x00ff0000u);
    EXPECT_EQ(dup->opacity, 77);
    EXPECT_EQ(dup->flags, 0x04);
    EXPECT_EQ(dup->plane.at(3, 2), 99);
    // The copy needs its own pixel buffer; with a shared one, drawing on either layer would change
    // both.
    EXPECT_NE(dup->plane.data, orig->plane.data);
    // The number advances although the duplicate keeps the name of its source and does not use it.
    EXPECT_EQ(d.nextLayerNumber, 2);
}

TEST(Document, LayerLimitIs200)
{
    Document d;
    ASSERT_TRUE(d.create(4, 4, true));
    // Starts at 1 because create() has already supplied the first layer.
    for (int i = 1; i < Document::MaxLayers; ++i) ASSERT_TRUE(d.newLayer(false, true)) << i;
    EXPECT_EQ(d.layerCount(), 200);
    int number = d.nextLayerNumber;
    EXPECT_FALSE(d.newLayer(false, true));
    EXPECT_EQ(d.appendLayer(true), nullptr);
    EXPECT_EQ(d.layerCount(), 200);
    // Refused layers must not use up a number.
    EXPECT_EQ(d.nextLayerNumber, number);
    checkCurrent(d);
}

TEST(Document, NewLayerFailsCleanlyWhenMemoryIsShort)
{
    Document d;
    makeStack(d, 2);
    auto before = names(d);
    {
        // A plane of 8 x 6 needs at least 48 densities, far over the limit of 10, so both the
        // empty layer and the duplicate fail to get their pixels.
        PixelBudgetScope budget(10);
        EXPECT_FALSE(d.newLayer(false, true));
        EXPECT_FALSE(d.newLayer(true, true));
    }
    EXPECT_EQ(names(d), before);
    EXPECT_EQ(d.nextLayerNumber, 2);
    checkCurrent(d);
}

TEST(Document, AppendLayerKeepsTheCurrentLayer)
{
    Document d;
    makeStack(d, 2);
    d.select(1);
    Layer* cur = d.current;
    Layer* added = d.appendLayer(false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(d.layerAt(0), added);
    EXPECT_EQ(d.current, cur);
    // The appended layer goes on top without being selected. The current layer stays the same
    // object, but its index moves from 1 to 2.
    EXPECT_EQ(d.currentIndex, 2);

    Document e;
    ASSERT_TRUE(e.create(4, 4, false));
    // In an empty document the appended layer has to become current, or the document would have
    // layers and no selection.
    ASSERT_NE(e.appendLayer(false), nullptr);
    checkCurrent(e);
    EXPECT_EQ(e.nextLayerNumber, 0);
}

TEST(Document, DeleteLayerRules)
{
    Document d;
    ASSERT_TRUE(d.create(4, 4, true));
    // A document keeps its last layer; the call reports false and changes nothing.
    EXPECT_FALSE(d.deleteLayer(true));
    EXPECT_EQ(d.layerCount(), 1);

    makeStack(d, 3);  // A B C
    d.select(2);
    EXPECT_TRUE(d.deleteLayer(true));  // bottom: the new bottom becomes current
    EXPECT_EQ(names(d), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(d.currentIndex, 1);
    checkCurrent(d);

    makeStack(d, 3);
    d.select(1);
    EXPECT_TRUE(d.deleteLayer(true));  // the layer below takes the index
    EXPECT_EQ(names(d), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(std::string(d.current->name), "C");
}

TEST(Document, MergeDownDelete)
{
    Document d;
    makeStack(d, 3);  // A B C
    d.select(2);
    EXPECT_FALSE(d.mergeDownDelete());  // bottom: nothing
    EXPECT_EQ(d.layerCount(), 3);

    d.select(0);
    Layer* a = d.layerAt(0);
    Layer* b = d.layerAt(1);
    a->colour = 0x00ff0000;  // red over black: the ink keeps the lower colour
    a->opacity = 64;
    a->plane.setPixel(1, 1, 255);
    a->plane.setPixel(2, 1, 100);
    b->plane.setPixel(2, 1, 50);
    // The upper density is scaled by its opacity before it is joined with the lower one. For 255
    // at opacity 64 this is 64 * 255 >> 7 = 127, and over empty paper 127 remains. At (2, 1) the
    // scaled value is 50 and meets 50, which the union table combines.
    EXPECT_TRUE(d.mergeDownDelete());
    EXPECT_EQ(names(d), (std::vector<std::string>{"B", "C"}));
    // The merge writes into the lower layer, which keeps its object, name and colour. The upper
    // layer has left the stack, so the test does not touch pointer a after this.
    EXPECT_EQ(d.current, b);
    EXPECT_EQ(b->colour, 0u);
    EXPECT_EQ(b->plane.at(1, 1), 127);
    EXPECT_EQ(b->plane.at(2, 1), UnionTable::at((64 * 100) >> 7, 50));
}

TEST(Document, MergeWithOpacityZeroChangesNothingBelow)
{
    Document d;
    makeStack(d, 2);
    d.layerAt(0)->opacity = 0;
    d.layerAt(0)->plane.setPixel(0, 0, 255);
    d.layerAt(1)->plane.setPixel(0, 0, 9);
    // At opacity 0 the scaled density is 0 everywhere, so the layer below keeps its 9. The call
    // still returns true, since the upper plane has been cleared.
    EXPECT_TRUE(d.mergeDownClear());
    EXPECT_EQ(d.layerCount(), 2);
    EXPECT_EQ(d.layerAt(1)->plane.at(0, 0), 9);
    EXPECT_EQ(d.layerAt(0)->plane.at(0, 0), 0);  // cleared, stays current with its settings
    EXPECT_EQ(d.currentIndex, 0);
    EXPECT_EQ(std::string(d.current->name), "A");
    EXPECT_EQ(d.current->opacity, 0);
}

TEST(Document, MoveUpAndDown)
{
    Document d;
    makeStack(d, 3);
    // Moves act on the current layer and keep it selected, so currentIndex follows it. At either
    // end of the stack the call returns false and the order stays.
    EXPECT_FALSE(d.moveUp(true));  // top
    EXPECT_TRUE(d.moveDown(true));
    EXPECT_EQ(names(d), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(d.currentIndex, 1);
    EXPECT_TRUE(d.moveDown(true));
    EXPECT_FALSE(d.moveDown(true));  // bottom
    EXPECT_EQ(names(d), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_TRUE(d.moveUp(true));
    EXPECT_EQ(d.currentIndex, 1);
    EXPECT_EQ(std::string(d.current->name), "A");
    checkCurrent(d);
}

TEST(Document, MoveToTable)
{
    // The target counts slots before the layer is taken out, and the layer lands directly above
    // whatever was at that index. Moving up, the new index equals the target; moving down it is
    // one less, so 0 to 2 ends at 1. A target equal to the own index or one more changes nothing.
    // Targets below 0 mean the top, and those past the end the bottom.
    struct Case {
        int from, to;
        bool moved;
        const char* order;  // top first
        int newIndex;
    };
    const Case cases[] = {
        {0, 2, true, "BACD", 1},   // top of four to 2: directly above the former index 2
        {3, 1, true, "ADBC", 1},   // bottom to 1
        {1, 1, false, "ABCD", 1},  // same index
        {0, 0, false, "ABCD", 0}, {0, -4, false, "ABCD", 0},  // already top
        {2, -1, true, "CABD", 0},                             // to the top
        {1, 0, true, "BACD", 0},  {1, 2, false, "ABCD", 1},   // directly above the target already
        {1, 3, true, "ACBD", 2},                              // down past C
        {1, 4, true, "ACDB", 3},                              // past the end: bottom
        {3, 9, false, "ABCD", 3},                             // already bottom
        {3, 2, true, "ABDC", 2},
    };
    for (const Case& c : cases) {
        Document d;
        makeStack(d, 4);
        d.select(c.from);
        EXPECT_EQ(d.moveTo(c.to, true), c.moved) << c.from << "->" << c.to;
        std::string order;
        for (auto& n : names(d)) order += n;
        EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
        EXPECT_EQ(d.currentIndex, c.newIndex) << c.from << "->" << c.to;
        EXPECT_EQ(std::string(d.current->name), std::string(1, static_cast<char>('A' + c.from)));
        checkCurrent(d);
    }
}

TEST(Document, SelectVisibilityAndOpacity)
{
    Document d;
    makeStack(d, 3);
    RecordingObserver obs;
    d.observer = &obs;
    // Indexes outside the stack are ignored, and nothing is reported to the observer.
    d.select(5);
    d.select(-1);
    EXPECT_EQ(d.currentIndex, 0);
    d.selectNeighbour(false);  // nothing above the top
    EXPECT_EQ(d.currentIndex, 0);
    EXPECT_TRUE(obs.calls.empty());
    d.selectNeighbour(true);
    EXPECT_EQ(d.currentIndex, 1);
    // A change of selection is reported in three calls: the selection itself, then the row that
    // lost it and the row that gained it.
    ASSERT_EQ(obs.calls.size(), 3u);
    EXPECT_EQ(obs.calls[0].first, unsigned{RefreshSelection});
    EXPECT_EQ(obs.calls[1], std::make_pair(unsigned{RefreshLayerRow}, 0));
    EXPECT_EQ(obs.calls[2], std::make_pair(unsigned{RefreshLayerRow}, 1));

    d.toggleVisible(2);
    EXPECT_FALSE(d.layerAt(2)->visible());
    d.toggleVisible(2);
    EXPECT_TRUE(d.layerAt(2)->visible());
    d.toggleVisible(7);  // no such layer

    // The argument selects a mode: 2 shows the current layer alone, here index 1, 0 hides all
    // layers and 1 shows them all.
    d.showLayers(2);
    EXPECT_FALSE(d.layerAt(0)->visible());
    EXPECT_TRUE(d.layerAt(1)->visible());
    EXPECT_FALSE(d.layerAt(2)->visible());
    d.showLayers(0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(d.layerAt(i)->visible());
    d.showLayers(1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(d.layerAt(i)->visible());

    // Values are clamped to 0 and 128, and an index without a layer, as in the last call, is
    // ignored.
    d.setOpacity(0, -5, false);
    EXPECT_EQ(d.layerAt(0)->opacity, 0);
    d.setOpacity(0, 300, true);
    EXPECT_EQ(d.layerAt(0)->opacity, 128);
    d.setOpacity(9, 3, true);
}

TEST(Document, OpacityPercentConversions)
{
    // Opacity runs from 0 to 128 and is converted to percent with rounding: 99 percent is 126.72
    // and becomes 127.
    EXPECT_EQ(opacityToPercent(128), 100);
    EXPECT_EQ(opacityToPercent(64), 50);
    EXPECT_EQ(percentToOpacity(100), 128);
    EXPECT_EQ(percentToOpacity(50), 64);
    EXPECT_EQ(percentToOpacity(99), 127);
    Document d;
    ASSERT_TRUE(d.create(2, 2, true));
    // True steps down and false steps up, by one percent and not by one opacity unit. From 1,
    // which rounds to 1 percent, a step up goes to 2 percent, that is 2.56, stored as 3. At 0 and
    // 128 the value stays put.
    d.stepOpacity(true);
    EXPECT_EQ(d.current->opacity, 127);
    d.current->opacity = 1;
    d.stepOpacity(false);
    EXPECT_EQ(d.current->opacity, 3);
    d.current->opacity = 0;
    d.stepOpacity(true);
    EXPECT_EQ(d.current->opacity, 0);
    d.current->opacity = 128;
    d.stepOpacity(false);
    EXPECT_EQ(d.current->opacity, 128);
    // Every percent survives the round trip to opacity and back.
    for (int p = 0; p <= 100; ++p) EXPECT_EQ(opacityToPercent(percentToOpacity(p)), p);
}

TEST(Document, ClearLayer)
{
    Document d;
    makeStack(d, 2);
    d.current->plane.setPixel(3, 3, 200);
    d.layerAt(1)->plane.setPixel(3, 3, 100);
    // Building the stack has already marked the document as modified, so without this the last
    // check would pass even if clearing recorded nothing.
    d.history.clear();
    d.clearLayer();
    EXPECT_EQ(d.current->plane.at(3, 3), 0);
    EXPECT_EQ(d.layerAt(1)->plane.at(3, 3), 100);
    EXPECT_TRUE(d.history.modified());
}

TEST(Document, LayerNamesStayTerminated)
{
    Layer l;
    l.setName(std::string(40, 'x').c_str());
    EXPECT_EQ(std::strlen(l.name), 31u);
    // 15 double-byte characters (30 bytes) then one more: the second byte would fall at 32.
    std::string sjis;
    // Sixteen characters of two bytes make 32 bytes, but the name has room for 31 and a
    // terminator. A plain cut at 31 would leave half a character, so the name has to end after 15
    // characters.
    for (int i = 0; i < 16; ++i) sjis += "\x82\xA0";
    l.setName(sjis.c_str());
    EXPECT_EQ(std::strlen(l.name), 30u);
    char field[32];
    std::memset(field, 'y', sizeof field);  // no terminator
    // The source is a fixed field of 32 bytes that need not be terminated, so the copy must stop
    // by length and add its own terminator.
    l.setNameField(field);
    EXPECT_EQ(std::strlen(l.name), 31u);
    l.setRole(LayerRoleHidden);
    EXPECT_EQ(l.role(), 2);
    EXPECT_TRUE(l.visible());
    // The lowest bit is visibility and the role is stored above it: 1 | 2 << 1 = 5. Setting the
    // role leaves the visibility bit alone.
    EXPECT_EQ(l.flags, 0x05);
}

namespace {

// A clipboard holding one bitmap block; counts what was asked of it.
struct TestClipboard : DibBlockClipboard {
    // Makes both paste calls fail while clipboardHas() still answers from the block, so an
    // operation can fail after the clipboard has reported a usable bitmap.
    bool failPaste = false;
    bool paste32(Image32& image) override { return !failPaste && DibBlockClipboard::paste32(image); }
    bool pasteBitmap(Image32& image) override { return !failPaste && DibBlockClipboard::pasteBitmap(image); }
};

}  // namespace

TEST(Document, PasteAsLayer)
{
    Document d;
    ASSERT_TRUE(d.create(4, 3, true));
    TestClipboard clip;
    EXPECT_FALSE(d.pasteAsLayer(false, clip));  // nothing on the clipboard
    EXPECT_EQ(d.layerCount(), 1);

    // A 32-bit bitmap wider than the document and one row short.
    Image32 src;
    ASSERT_TRUE(src.create(6, 2));
    // Black with 128 in the spare byte. The 32-bit paste takes the density from that byte, whereas
    // the paste by luminance looks at the colour.
    src.fill(0x80000000);
    src.putPixel(0, 0, 0xff00ff00);
    ASSERT_TRUE(buildDibBlock(src, true, clip.block));
    ASSERT_TRUE(d.pasteAsLayer(true, clip));
    ASSERT_EQ(d.layerCount(), 2);
    EXPECT_EQ(d.currentIndex, 0);
    EXPECT_EQ(d.current->plane.at(0, 0), 255);
    EXPECT_EQ(d.current->plane.at(3, 1), 128);
    EXPECT_EQ(d.current->plane.at(3, 2), 0);  // below the bitmap: white, spare 0

    // The same block pasted by luminance: black spare bytes do not matter.
    ASSERT_TRUE(d.pasteAsLayer(false, clip));
    EXPECT_EQ(d.current->plane.at(1, 0), 255);  // black
    // Pure green has a luminance of 150 * 255 >> 8 = 149, and density is its complement: 255 - 149
    // = 106.
    EXPECT_EQ(d.current->plane.at(0, 0), 255 - ((150 * 255) >> 8));
    EXPECT_EQ(d.current->plane.at(0, 2), 0);

    // 24-bit refused for the 32-bit paste; a failing clipboard leaves the stack alone.
    ASSERT_TRUE(buildDibBlock(src, false, clip.block));
    EXPECT_FALSE(d.pasteAsLayer(true, clip));
    clip.failPaste = true;
    EXPECT_FALSE(d.pasteAsLayer(false, clip));
    EXPECT_EQ(d.layerCount(), 3);
}

// Which undo record each stack operation makes, and that replayed operations (recordUndo clear) and
// operations without a neighbour record nothing. Each change of the stack tells the observer once.
TEST(Document, StackOperationsMakeTheirUndoRecords)
{
    struct Case {
        const char* what;
        int select;
        bool (*op)(Document&, bool recordUndo);
        int kind;   // -1: no record
        // For a move by one place this is the index after the move: up from 2 gives 1, down from 1
        // gives 2. For a created layer it is the index of the new layer, and for a deleted one the
        // index it had.
        int layer;  // the record's layer field
        // Holds the target that would bring the layer back through the rule of moveTo. After
        // moving from 3 up to 1 it is 4, one past the end and so the bottom; after moving down
        // from 0 it is 0.
        int rectX;  // checked for kind 12 only
    };
    const Case cases[] = {
        {"new", 1, [](Document& d, bool r) { return d.newLayer(false, r); }, UndoLayerCreated, 1, 0},
        {"duplicate", 3, [](Document& d, bool r) { return d.newLayer(true, r); }, UndoLayerCreated, 3, 0},
        {"delete", 2, [](Document& d, bool r) { return d.deleteLayer(r); }, UndoLayerDeleted, 2, 0},
        {"move up", 2, [](Document& d, bool r) { return d.moveUp(r); }, UndoMovedUp, 1, 0},
        {"move down", 1, [](Document& d, bool r) { return d.moveDown(r); }, UndoMovedDown, 2, 0},
        {"move up at top", 0, [](Document& d, bool r) { return d.moveUp(r); }, -1, 0, 0},
        {"move down at bottom", 3, [](Document& d, bool r) { return d.moveDown(r); }, -1, 0, 0},
        {"move to, upward", 3, [](Document& d, bool r) { return d.moveTo(1, r); }, UndoMovedTo, 1, 4},
        {"move to, downward", 0, [](Document& d, bool r) { return d.moveTo(3, r); }, UndoMovedTo, 2, 0},
        {"move to, no change", 1, [](Document& d, bool r) { return d.moveTo(2, r); }, -1, 0, 0},
        {"merge and delete", 1, [](Document& d, bool r) { return d.mergeDownDelete(r); }, UndoMergedDeleted,
         2, 0},
        {"merge and clear", 0, [](Document& d, bool r) { return d.mergeDownClear(r); }, UndoMergedCleared, 2,
         0},
        {"merge at bottom", 3, [](Document& d, bool r) { return d.mergeDownDelete(r); }, -1, 0, 0},
        {"clear at bottom", 3, [](Document& d, bool r) { return d.mergeDownClear(r); }, -1, 0, 0},
    };
    for (const Case& c : cases) {
        // The second pass runs the same operation as a replay. It has to change the stack and tell
        // the observer just the same but leave the history empty, or undoing would add new records
        // of its own.
        for (bool record : {true, false}) {
            Document d;
            makeStack(d, 4);
            d.select(c.select);
            d.history.clear();
            RecordingObserver obs;
            // Attached after the selection, whose own notifications would otherwise be counted
            // with those of the operation.
            d.observer = &obs;
            const bool changed = c.op(d, record);
            checkCurrent(d);
            EXPECT_EQ(changed, c.kind >= 0) << c.what;
            ASSERT_EQ(obs.calls.size(), changed ? 1u : 0u) << c.what;
            if (changed) {
                EXPECT_EQ(obs.calls[0].first, unsigned{RefreshStack}) << c.what;
            }
            if (c.kind < 0 || !record) {
                EXPECT_EQ(d.history.recordCount(), 0) << c.what << " record " << record;
                EXPECT_FALSE(d.history.modified()) << c.what;
                continue;
            }
            ASSERT_EQ(d.history.recordCount(), 1) << c.what;
            const UndoRecord* rec = d.history.recordAt(0);
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(rec->kind, c.kind) << c.what;
            EXPECT_EQ(rec->layer, c.layer) << c.what;
            EXPECT_EQ(rec->rect.w, d.width) << c.what;
            if (c.kind == UndoMovedTo) {
                EXPECT_EQ(rec->rect.x, c.rectX) << c.what;
            }
        }
    }

    // Clearing a layer records its whole plane as a pixel record of its index.
    Document d;
    makeStack(d, 3);
    d.select(1);
    d.history.clear();
    d.clearLayer();
    ASSERT_EQ(d.history.recordCount(), 1);
    EXPECT_EQ(d.history.recordAt(0)->kind, UndoPixels);
    EXPECT_EQ(d.history.recordAt(0)->layer, 1);
    EXPECT_EQ(d.history.recordAt(0)->rect, (Rect{0, 0, 8, 6}));

    // Pasting records the creation of the new layer, above the current one.
    TestClipboard clip;
    Image32 src;
    ASSERT_TRUE(src.create(2, 2));
    src.fill(0);
    ASSERT_TRUE(buildDibBlock(src, false, clip.block));
    d.history.clear();
    int number = d.nextLayerNumber;
    ASSERT_TRUE(d.pasteAsLayer(false, clip));
    // Layer 1 was selected, so the pasted layer takes index 1 and the former one moves to 2.
    EXPECT_EQ(d.currentIndex, 1);
    EXPECT_EQ(std::string(d.current->name), layerName(number));
    EXPECT_EQ(d.nextLayerNumber, number + 1);
    ASSERT_EQ(d.history.recordCount(), 1);
    EXPECT_EQ(d.history.recordAt(0)->kind, UndoLayerCreated);
    EXPECT_EQ(d.history.recordAt(0)->layer, 1);
}

// An undo step tells the observer once, after the history replayed it: the area of a pixel record on
// its layer, the stack for a stack record, the geometry for a size record (the working rasters follow).
TEST(Document, UndoStepsTellWhatTheyChanged)
{
    Document d;
    makeStack(d, 2);
    d.history.clear();
    RecordingObserver obs;
    d.observer = &obs;
    EXPECT_FALSE(d.undoStep(false));  // nothing to undo
    EXPECT_TRUE(obs.calls.empty());

    const Rect area{1, 2, 3, 2};
    // Must come before the drawing, because it stores the content the area has at this moment. The
    // pixel set next, (2, 3), lies inside columns 1 to 3 and rows 2 to 3.
    ASSERT_TRUE(d.history.recordPixels(d, area));
    d.current->plane.setPixel(2, 3, 200);
    ASSERT_TRUE(d.newLayer(false, true));  // above layer 0: the inked layer is index 1 now
    // The new layer goes below the inked one, which returns to index 0. Undo takes the records
    // back in reverse order, so by the time the pixel record is replayed the stack is as it was
    // when the record was made, and its layer index fits again.
    ASSERT_TRUE(d.moveDown(true));
    obs.calls.clear();
    obs.areas.clear();

    ASSERT_TRUE(d.undoStep(false));  // the move
    ASSERT_TRUE(d.undoStep(false));  // the new layer
    ASSERT_TRUE(d.undoStep(false));  // the pixels
    ASSERT_EQ(obs.calls.size(), 3u);
    EXPECT_EQ(obs.calls[0].first, unsigned{RefreshCanvas | RefreshLayerWindow});
    EXPECT_EQ(obs.calls[1].first, unsigned{RefreshCanvas | RefreshLayerWindow});
    EXPECT_EQ(obs.calls[2], std::make_pair(unsigned{RefreshArea | RefreshLayerRow}, 0));
    EXPECT_EQ(obs.areas[2], area);
    EXPECT_EQ(d.layerCount(), 2);
    EXPECT_EQ(d.current->plane.at(2, 3), 0);

    // Passing true goes forward again. The ink comes back, so undoing must have kept the replaced
    // pixels for this direction.
    ASSERT_TRUE(d.undoStep(true));  // the pixels again
    EXPECT_EQ(obs.calls.back(), std::make_pair(unsigned{RefreshArea | RefreshLayerRow}, 0));
    EXPECT_EQ(d.current->plane.at(2, 3), 200);

    // A size record: undone, the document and its working rasters take the old size again.
    ASSERT_TRUE(d.history.recordWholeDocument(d));
    ASSERT_TRUE(d.resize(5, 4));
    // The layers get planes of the new size here, so that the planes and the document agree before
    // the step back restores both.
    for (auto& layer : d.layers) ASSERT_TRUE(layer->plane.create(5, 4));
    obs.calls.clear();
    ASSERT_TRUE(d.undoStep(false));
    ASSERT_EQ(obs.calls.size(), 1u);
    EXPECT_EQ(obs.calls[0].first, unsigned{RefreshGeometry});
    EXPECT_EQ(d.width, 8);
    EXPECT_EQ(d.composite.width, 8);
    EXPECT_EQ(d.strokePlane.height, 6);
}

// A compound operation tells once when done; its steps stay silent.
TEST(Document, CompoundOperationsTellOnce)
{
    Document d;
    ASSERT_TRUE(d.create(4, 3, true));
    RecordingObserver obs;
    d.observer = &obs;
    TestClipboard clip;
    Image32 src;
    ASSERT_TRUE(src.create(4, 3));
    // The pixels of src are never set, as the test looks at notifications and not at densities.
    ASSERT_TRUE(buildDibBlock(src, true, clip.block));
    ASSERT_TRUE(d.pasteAsLayer(true, clip));
    ASSERT_EQ(obs.calls.size(), 1u);
    EXPECT_EQ(obs.calls[0].first, unsigned{RefreshCanvas | RefreshLayerWindow});

    obs.calls.clear();
    {
        // Notifications are held back while this object lives. Its end does not send one, as the
        // empty list below shows, so the code that opened the scope has to call notify() itself
        // once the steps are done.
        Document::QuietSteps quiet(d);
        ASSERT_TRUE(d.newLayer(false, true));
        d.toggleVisible(0);
    }
    EXPECT_TRUE(obs.calls.empty());
    d.notify(RefreshStack);
    EXPECT_EQ(obs.calls.size(), 1u);
}
