/*
 * Builds the main menu as a tree of plain nodes and holds the keyboard shortcuts in a separate
 * flat table. Both are made on first use and then handed out by reference, unchanged for the rest
 * of the process. The two are tied together only by command ids: the shortcut written after the
 * tab in a menu text is just a label, and the key works because acceleratorCommand finds it in the
 * table. A changed shortcut therefore has to be edited in both places.
 */
#include "app/menu_resources.h"

#include "app/command_ids.h"
#include "app/line_art_menu.h"

namespace {
// The node keeps the pointer and does not copy the text, so the text must outlive the tree; string
// literals do.
MenuNode item(const char* text, uint16_t id)
{
    return MenuNode{text, id, {}};
}
MenuNode separator()
{
    // The null text is what isSeparator() tests. An empty string would make an ordinary item with
    // a blank label instead.
    return MenuNode{};
}
// The id stays 0 because a submenu runs no command. The children must not be empty: isSubmenu()
// looks only at them, so an empty list would leave a node that looks like a plain item with
// command 0.
MenuNode submenu(const char* text, std::vector<MenuNode> children)
{
    return MenuNode{text, 0, std::move(children)};
}

// The order of the push_back calls is the order of the top-level menus, and the order inside each
// list is the order of the entries, separators included.
std::vector<MenuNode> buildMenu()
{
    std::vector<MenuNode> top;
    // Entries are counted from 0 with separators included: New is 0, the first separator 3, Exit
    // 12, the last separator 13 and the recent-files submenu 14. That is kRecentSubmenuPosition,
    // so adding or removing an entry above the submenu means changing that constant too. The "-"
    // placeholder keeps the submenu non-empty, and having a text it counts as an item, not as a
    // separator.
    top.push_back(
        submenu("ファイル(&F)", {
                                    item("新規作成(&N)\tCtrl+N", cmdNew),
                                    item("開く(&O)\tCtrl+O", cmdOpen),
                                    item("自動保存ファイルを開く(&R)", cmdOpenAutoSave),
                                    separator(),
                                    item("上書き保存(&S)\tCtrl+S", cmdSave),
                                    item("別名で保存(&A)\tCtrl+A", cmdSaveAs),
                                    separator(),
                                    item("アルファ付きPNGに保存(&P)", cmdSaveAlphaPng),
                                    item("アニメーションGIF出力(&G)", cmdAnimatedGif),
                                    item("動画・アニメーション出力...", cmdMediaOutput),
                                    item("各レイヤを連番出力(&L)", cmdSequentialOutput),
                                    separator(),
                                    item("終了(&X)", cmdExit),
                                    separator(),
                                    submenu("最近使ったファイル", {item("-", cmdRecentPlaceholder)}),
                                }));
    // Ctrl+V flips the layer vertically here and does not paste; the 32-bit paste is on Ctrl+J.
    // The shortcut table has the same assignments.
    top.push_back(submenu("編集(&E)", {
                                          item("元に戻す(&Z)\tCtrl+Z", cmdUndo),
                                          item("やり直す(&Y)\tCtrl+Y", cmdRedo),
                                          separator(),
                                          item("全体のイメージをコピー(&F)", cmdCopyWhole),
                                          item("現在のレイヤをコピー（32BIT）(&C)\tCtrl+C", cmdCopyLayer),
                                          item("新規レイヤに貼り付け（RGB）(&P)", cmdPasteRgb),
                                          item("新規レイヤに貼り付け（32BIT）(&A)\tCtrl+J", cmdPaste32),
                                          separator(),
                                          item("イメージサイズの変更(&W)\tCtrl+W", cmdImageSize),
                                          separator(),
                                          item("現在のレイヤをクリア(&D)\tDel", cmdClearLayer),
                                          item("左右反転(&H)\tCtrl+H", cmdFlipLayerHorizontal),
                                          item("上下反転(&V)\tCtrl+V", cmdFlipLayerVertical),
                                          item("色反転(&M)", cmdInvertLayer),
                                          separator(),
                                          item("全体を左右反転(&R)\tCtrl+R", cmdFlipAllHorizontal),
                                          item("全体を上下反転(&Q)", cmdFlipAllVertical),
                                          item("全体を右に90度回転(&K)", cmdTurnAllRight),
                                          item("全体を左に90度回転(&J)", cmdTurnAllLeft),
                                          item("全体を拡大縮小(&E)\tCtrl+E", cmdScaleAll),
                                      }));
    // Tab and Ctrl+Tab are different commands, hiding or restoring the windows and full screen;
    // their table entries differ only in the ctrl flag. The zoom steps form a nested submenu
    // without shortcuts.
    top.push_back(
        submenu("表示(&V)", {
                                item("コントロールウィンドウ(&C)\tCtrl+T", cmdControlWindow),
                                item("レイヤウィンドウ(&L)\tCtrl+L", cmdLayerWindow),
                                item("プレビューウィンドウ(&P)\tCtrl+P", cmdPreviewWindow),
                                item("イメージビューウィンドウ(&I)\tCtrl+I", cmdImageViewWindow),
                                item("インフォメーションウィンドウ(&F)\tCtrl+F", cmdInfoWindow),
                                item("サイズリストウィンドウ(&S)", cmdSizeListWindow),
                                item("アニメーションテスト(&M)\tCtrl+M", cmdAnimationTest),
                                separator(),
                                item("全ウィンドウの非表示/復元(&Z)\tTab", cmdHideAll),
                                separator(),
                                item("アニメーション編集モード(&A)", cmdAnimEditMode),
                                item("グリッド表示(&G)\tCtrl+G", cmdGrid),
                                item("キャンバス左右反転表示(&Q)\tCtrl+Q", cmdMirror),
                                item("キャンバスのスクロールバー表示(&B)", cmdScrollBars),
                                item("全画面表示(&N)\tCtrl+Tab", cmdFullScreen),
                                separator(),
                                item("キャンバスのスクロールリセット(&R)\tCtrl+Home", cmdScrollReset),
                                submenu("表示倍率(&E)",
                                        {
                                            item("25%", cmdZoom25),
                                            item("50%", cmdZoom50),
                                            item("75%", cmdZoom75),
                                            item("100%", cmdZoom100),
                                            item("150%", cmdZoom150),
                                            item("200%", cmdZoom200),
                                            item("400%", cmdZoom400),
                                            item("500%", cmdZoom500),
                                        }),
                            }));
    // The children of the last submenu come from lineArtMenuItems(), so its entries are changed
    // there and not in this list.
    top.push_back(submenu("設定(&O)", {
                                          item("環境設定(&O)", cmdEnvironment),
                                          item("キー設定(&K)\tCtrl+K", cmdKeySettings),
                                          separator(),
                                          item("直線/ベジェ曲線設定(&Z)\tCtrl+B", cmdLineSettings),
                                          item("グリッド設定(&G)", cmdGridSettings),
                                          separator(),
                                          item("ブラシリスト管理(&B)", cmdBrushList),
                                          item("ブラシ形状管理(&S)", cmdBrushShapes),
                                          separator(),
                                          submenu("線画補助(&A)", lineArtMenuItems()),
                                      }));
    top.push_back(submenu("ヘルプ(&H)", {
                                            item("ヘルプ(&H)", cmdHelp),
                                            item("ホームページへ(&M)", cmdHomePage),
                                            item("バージョン情報(&A)", cmdVersion),
                                        }));
    return top;
}

// Windows virtual-key codes. Letter keys have the code of their upper-case ASCII character, which
// is why the table can write them as 'A' or 'Z', while these keys are given by number.
constexpr uint8_t kVkTab = 0x09;
constexpr uint8_t kVkHome = 0x24;
constexpr uint8_t kVkDelete = 0x2E;
}  // namespace

const std::vector<MenuNode>& mainMenuTree()
{
    // Built once, at the first call, so references to the tree and its nodes stay valid for later
    // callers.
    static const std::vector<MenuNode> tree = buildMenu();
    return tree;
}

const std::vector<AcceleratorDef>& acceleratorTable()
{
    // Each combination of key, Ctrl and Shift appears once, so the order of the rows does not
    // affect the lookup. A new row must keep this, since the search stops at the first match and a
    // duplicate after it would never run. The rows with Shift are layer commands that the menus
    // written out above do not list.
    static const std::vector<AcceleratorDef> table = {
        {'A', true, false, cmdSaveAs},
        {'B', true, false, cmdLineSettings},
        {'B', true, true, cmdLayerMergeDown},
        {'C', true, false, cmdCopyLayer},
        {'C', true, true, cmdLayerDuplicate},
        {'D', true, true, cmdLayerDelete},
        {'E', true, false, cmdScaleAll},
        {'F', true, false, cmdInfoWindow},
        {'G', true, false, cmdGrid},
        {'H', true, false, cmdFlipLayerHorizontal},
        {'I', true, false, cmdImageViewWindow},
        {'J', true, false, cmdPaste32},
        {'K', true, false, cmdKeySettings},
        {'L', true, false, cmdLayerWindow},
        {'W', true, false, cmdImageSize},
        {'Z', true, false, cmdUndo},
        {'M', true, false, cmdAnimationTest},
        {'N', true, false, cmdNew},
        {'N', true, true, cmdLayerNew},
        {'O', true, false, cmdOpen},
        {'P', true, false, cmdPreviewWindow},
        {'Q', true, false, cmdMirror},
        {'R', true, false, cmdFlipAllHorizontal},
        {'S', true, false, cmdSave},
        {'T', true, false, cmdControlWindow},
        {'V', true, false, cmdFlipLayerVertical},
        {kVkDelete, false, false, cmdClearLayer},
        {kVkHome, true, false, cmdScrollReset},
        {kVkTab, false, false, cmdHideAll},
        {kVkTab, true, false, cmdFullScreen},
        {'Y', true, false, cmdRedo},
        {'Z', true, true, cmdLayerMergeDownMove},
    };
    return table;
}

// The modifiers must match exactly, and a pressed Shift is not ignored: Ctrl+C gives cmdCopyLayer,
// Ctrl+Shift+C gives cmdLayerDuplicate, and Ctrl+Shift+S matches no row and gives 0.
uint16_t acceleratorCommand(int virtualKey, bool ctrl, bool shift, bool alt)
{
    // Alt belongs to the menu mnemonics such as Alt+F. Windows also reports AltGr as Ctrl plus
    // Alt, so without this test a character typed with AltGr could run a Ctrl command.
    if (alt) return 0;
    for (const AcceleratorDef& a : acceleratorTable())
        if (a.virtualKey == virtualKey && a.ctrl == ctrl && a.shift == shift) return a.command;
    return 0;
}
