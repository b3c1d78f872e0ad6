#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "app/command_ids.h"
#include "app/key_dispatch.h"
#include "app/main_commands.h"
#include "app/line_art_menu.h"
#include "app/menu_resources.h"
#include "app/window_table.h"
#include "settings/key_table.h"

namespace {

// Descends depth first and adds to the caller's set and counter, so ids are compared across the
// whole tree and not just within one submenu.
void collectIds(const std::vector<MenuNode>& nodes, std::set<uint16_t>& ids, int& items)
{
    for (const MenuNode& n : nodes) {
        if (n.isSubmenu())
            collectIds(n.children, ids, items);
        else if (!n.isSeparator()) {
            // insert reports false in its second member when the id is already present. The
            // failure is non-fatal, so the walk goes on and names further duplicates.
            EXPECT_TRUE(ids.insert(n.id).second) << "duplicate id " << n.id;
            ++items;
        }
    }
}

TEST(MainMenu, TreeHoldsEveryCommandOnceWithTheRecentSubmenuInPlace)
{
    const auto& top = mainMenuTree();
    ASSERT_EQ(top.size(), 5u);
    EXPECT_STREQ(top[0].text, "ファイル(&F)");
    EXPECT_STREQ(top[2].text, "表示(&V)");
    const MenuNode& recent = top[0].children.at(kRecentSubmenuPosition);
    EXPECT_STREQ(recent.text, "最近使ったファイル");
    ASSERT_EQ(recent.children.size(), 1u);
    EXPECT_EQ(recent.children[0].id, cmdRecentPlaceholder);
    std::set<uint16_t> ids;
    int items = 0;
    collectIds(top, ids, items);
    // File (with the placeholder and the video output), edit, view, settings, its line-art submenu
    // (the reference toggle, eight gaps, the three colourings, five modes, eleven counts, placing the
    // axes, the centre, two perspective rulers), help.
    EXPECT_EQ(items, 11 + 16 + 22 + 6 + 32 + 3);
    for (uint16_t id : {cmdZoom25, cmdZoom500, cmdSaveAlphaPng, cmdBrushShapes, cmdVersion, cmdScrollReset})
        EXPECT_TRUE(ids.count(id)) << id;
    // The shortcut texts name the accelerators.
    const MenuNode& edit = top[1];
    EXPECT_STREQ(edit.children[0].text, "元に戻す(&Z)\tCtrl+Z");
}

// Every menu item reaches a handler: a row of the command table, a palette window's toggle, or the
// line-art choices. The recent-file placeholder is replaced by the entries before the menu opens.
TEST(MainMenu, EveryItemReachesAHandler)
{
    std::set<uint16_t> ids, lineArtIds;
    int items = 0, lineArtItems = 0;
    collectIds(mainMenuTree(), ids, items);
    collectIds(lineArtMenuItems(), lineArtIds, lineArtItems);
    for (uint16_t id : ids) {
        if (id == cmdRecentPlaceholder) continue;
        const bool lineArt = lineArtIds.count(id) != 0;
        EXPECT_TRUE(mainCommandFor(id) || paletteEntryForCommand(id) || lineArt) << id;
    }
    // A row holds a run of ids; the ids between rows and past the ends belong to none.
    struct Case {
        int id;
        bool held;
    };
    const Case cases[] = {{cmdRecentFirst, true},
                          {cmdRecentLast, true},
                          {cmdRecentLast + 1, false},
                          {cmdZoom25, true},
                          {cmdZoom200, true},
                          {cmdZoom500, true},
                          {cmdLayerNew, true},
                          {cmdLayerMergeDown, true},
                          {cmdLayerMergeDown + 1, false},
                          {cmdRecentPlaceholder, false},
                          {0, false}};
    for (const Case& c : cases) EXPECT_EQ(mainCommandFor(c.id) != nullptr, c.held) << c.id;
    EXPECT_EQ(mainCommandFor(cmdZoom150)->first, cmdZoom25);
}

TEST(Accelerators, TableMatchesModifiersExactly)
{
    EXPECT_EQ(acceleratorCommand('Z', true, false, false), cmdUndo);
    EXPECT_EQ(acceleratorCommand('Z', true, true, false), cmdLayerMergeDownMove);
    // 0 means no accelerator. A missing modifier and an extra one both fail to match, as the next
    // line shows.
    EXPECT_EQ(acceleratorCommand('Z', false, false, false), 0);
    EXPECT_EQ(acceleratorCommand('Z', true, false, true), 0);
    EXPECT_EQ(acceleratorCommand('V', true, false, false), cmdFlipLayerVertical);  // not paste
    EXPECT_EQ(acceleratorCommand('A', true, false, false), cmdSaveAs);
    EXPECT_EQ(acceleratorCommand(0x09, false, false, false), cmdHideAll);
    EXPECT_EQ(acceleratorCommand(0x09, true, false, false), cmdFullScreen);
    EXPECT_EQ(acceleratorCommand(0x2E, false, false, false), cmdClearLayer);
    EXPECT_EQ(acceleratorCommand(0x24, true, false, false), cmdScrollReset);
    EXPECT_EQ(acceleratorCommand('N', true, true, false), cmdLayerNew);
    EXPECT_EQ(acceleratorTable().size(), 32u);
}

TEST(KeyDispatch, CommandBytesMapToActions)
{
    // The upper bits choose the kind of action and the low bits can carry its argument: 0xA8 is
    // group 0xA0 with draw type 8, and 0x83 is group 0x80 with brush step 3. Bytes without an
    // action give a default KeyAction.
    EXPECT_EQ(keyActionForCommandByte(0x08), (KeyAction{KeyActionKind::selectTool, 8}));
    EXPECT_EQ(keyActionForCommandByte(0x21), (KeyAction{KeyActionKind::command, cmdRedo}));
    EXPECT_EQ(keyActionForCommandByte(0x23), (KeyAction{KeyActionKind::command, cmdFlipLayerHorizontal}));
    EXPECT_EQ(keyActionForCommandByte(0x44), (KeyAction{KeyActionKind::command, cmdAnimationTest}));
    EXPECT_EQ(keyActionForCommandByte(0x45), (KeyAction{KeyActionKind::command, cmdGrid}));
    EXPECT_EQ(keyActionForCommandByte(0x46), (KeyAction{KeyActionKind::zoomIn, 0}));
    EXPECT_EQ(keyActionForCommandByte(0x48), (KeyAction{KeyActionKind::zoom100, 0}));
    EXPECT_EQ(keyActionForCommandByte(0x4A), (KeyAction{KeyActionKind::command, cmdMirror}));
    EXPECT_EQ(keyActionForCommandByte(0x4B), KeyAction{});
    EXPECT_EQ(keyActionForCommandByte(0x60), KeyAction{});  // key plus drag does nothing here
    EXPECT_EQ(keyActionForCommandByte(0x83), (KeyAction{KeyActionKind::brushStep, 3}));
    EXPECT_EQ(keyActionForCommandByte(0x86), (KeyAction{KeyActionKind::togglePenEraser, 0}));
    EXPECT_EQ(keyActionForCommandByte(0xA8), (KeyAction{KeyActionKind::drawType, 8}));
    EXPECT_EQ(keyActionForCommandByte(0xC0), (KeyAction{KeyActionKind::command, cmdLayerNew}));
    EXPECT_EQ(keyActionForCommandByte(0xC3), (KeyAction{KeyActionKind::toggleVisible, 0}));
    EXPECT_EQ(keyActionForCommandByte(0xE0), KeyAction{});
}

TEST(KeyDispatch, FirstEntryWithTheKeyWins)
{
    KeyTable t;
    loadDefaultKeyTable(t);
    EXPECT_EQ(keyTableCommandFor(t, 0x26), 0x46);  // Up zooms in
    EXPECT_EQ(keyTableCommandFor(t, 0x28), 0x47);
    EXPECT_EQ(keyTableCommandFor(t, 'L'), 0x61);
    // A miss is -1 and not 0, because 0 is itself a valid command byte. Key 0 stands for no key
    // and must miss as well.
    EXPECT_EQ(keyTableCommandFor(t, 'Q'), -1);
    EXPECT_EQ(keyTableCommandFor(t, 0), -1);
    // An entry keeps the command in its high byte and the key in its low byte, here 0x034C. Index
    // 3 is reached before the entry that gave 0x61 for the same key, so the search stops here.
    t.entries[3] = static_cast<uint16_t>((0x03 << 8) | 'L');  // a tool key before the drag block
    EXPECT_EQ(keyTableCommandFor(t, 'L'), 0x03);
}

}  // namespace
