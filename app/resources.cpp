/*
 * Builds the main menu, the dialog templates and the shortcut table in memory and hands them to
 * the window layer. registerAppResources does its work once: it registers the strings, flattens
 * the menu tree into a linear item list, wraps the control arrays in templates and then calls the
 * registration functions of the animation, media output and colorize dialogs. installAccelerators
 * works separately and ties the shortcuts to the main window. The tables passed on by pointer have
 * static storage, so they stay in place after the functions return.
 */
#include "app/resources.h"

#include <vector>

#include "app/animation_resources.h"
#include "app/media_output_resources.h"
#include "app/colorize_dialog.h"
#include "app/command_ids.h"
#include "app/dialog_controls.h"
#include "app/dialog_ids.h"
#include "app/menu_resources.h"
#include "app/strings.h"
#include "linetta_version.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

using namespace dialog_template;

// Flattens the tree depth first, so nesting is carried by position: a submenu becomes a popup
// item, then its children, then an end item. A submenu with the commands A and B gives popup, A,
// B, end. The list handed in gets no end item of its own, which leaves the outermost level for the
// caller to close.
void appendMenuItems(const std::vector<MenuNode>& nodes, std::vector<MenuTemplateItem>& out)
{
    for (const MenuNode& n : nodes) {
        MenuTemplateItem item;
        if (n.isSeparator()) {
            item.flags = MF_SEPARATOR;
            out.push_back(item);
        } else if (n.isSubmenu()) {
            item.text = n.text;
            item.flags = MF_POPUP;
            out.push_back(item);
            // The children must land between the popup item and its end item, so the recursion
            // appends to the same vector.
            appendMenuItems(n.children, out);
            MenuTemplateItem end;
            end.end = true;
            out.push_back(end);
        } else {
            item.text = n.text;
            item.id = n.id;
            out.push_back(item);
        }
    }
}

// New image.
const DialogControl kNewImage[] = {
    label("幅", 8, 10, 20),
    edit(idcWidth, 30, 8, 44),
    spin(idcWidthSpin, 74, 8),
    label("高さ", 8, 28, 20),
    edit(idcHeight, 30, 26, 44),
    spin(idcHeightSpin, 74, 26),
    DialogControl{"BUTTON", "", idcRecentSizes, 86, 8, 12, 12, BS_OWNERDRAW, 0, false},
    button("OK", IDOK, 8, 48, 60, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 74, 48, 60),
};

// Image size.
const DialogControl kImageSize[] = {
    label("現在のｻｲｽﾞ", 8, 8, 50),
    DialogControl{"STATIC", "", idcCurrentSize, 60, 8, 60, 8, SS_LEFT, 0, false},
    label("幅", 8, 26, 24),
    edit(idcWidth, 36, 24, 60),
    spin(idcWidthSpin, 96, 24),
    label("高さ", 8, 44, 24),
    edit(idcHeight, 36, 42, 60),
    spin(idcHeightSpin, 96, 42),
    group("配置", 8, 62, 111, 100),
    DialogControl{"BUTTON", "", idcAnchorFirst, 30, 80, 12, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0,
                  false},
    DialogControl{"BUTTON", "", idcAnchorFirst + 1, 58, 80, 12, 10, BS_AUTORADIOBUTTON, 0, false},
    DialogControl{"BUTTON", "", idcAnchorFirst + 2, 86, 80, 12, 10, BS_AUTORADIOBUTTON, 0, false},
    DialogControl{"BUTTON", "", idcAnchorFirst + 3, 30, 108, 12, 10, BS_AUTORADIOBUTTON, 0, false},
    DialogControl{"BUTTON", "", idcAnchorFirst + 4, 58, 108, 12, 10, BS_AUTORADIOBUTTON, 0, false},
    DialogControl{"BUTTON", "", idcAnchorFirst + 5, 86, 108, 12, 10, BS_AUTORADIOBUTTON, 0, false},
    DialogControl{"BUTTON", "", idcAnchorFirst + 6, 30, 136, 12, 10, BS_AUTORADIOBUTTON, 0, false},
    DialogControl{"BUTTON", "", idcAnchorFirst + 7, 58, 136, 12, 10, BS_AUTORADIOBUTTON, 0, false},
    DialogControl{"BUTTON", "", idcAnchorFirst + 8, 86, 136, 12, 10, BS_AUTORADIOBUTTON, 0, false},
    button("OK", IDOK, 8, 170, 54, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 65, 170, 54),
};

// Scale.
const DialogControl kScale[] = {
    label("現在のｻｲｽﾞ", 8, 8, 50),
    DialogControl{"STATIC", "", idcCurrentSize, 60, 8, 60, 8, SS_LEFT, 0, false},
    group("ｻｲｽﾞ指定", 8, 22, 111, 50),
    label("幅", 16, 36, 24),
    edit(idcWidth, 44, 34, 56),
    spin(idcWidthSpin, 100, 34),
    label("高さ", 16, 54, 24),
    edit(idcHeight, 44, 52, 56),
    spin(idcHeightSpin, 100, 52),
    group("％指定", 8, 78, 111, 50),
    label("幅", 16, 92, 24),
    edit(idcWidthPercent, 44, 90, 56),
    spin(idcWidthPercentSpin, 100, 90),
    label("高さ", 16, 110, 24),
    edit(idcHeightPercent, 44, 108, 56),
    spin(idcHeightPercentSpin, 100, 108),
    DialogControl{"BUTTON", "縦横比維持", idcKeepAspect, 8, 136, 100, 10, BS_AUTOCHECKBOX | WS_TABSTOP, 0,
                  false},
    button("OK", IDOK, 8, 154, 54, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 65, 154, 54),
};

// Grid settings.
const DialogControl kGrid[] = {
    label("幅", 8, 10, 24),
    edit(idcWidth, 36, 8, 44),
    spin(idcWidthSpin, 80, 8),
    label("高さ", 8, 28, 24),
    edit(idcHeight, 36, 26, 44),
    spin(idcHeightSpin, 80, 26),
    label("色", 8, 48, 24),
    DialogControl{"BUTTON", "", idcGridColour, 36, 44, 54, 16, BS_OWNERDRAW | WS_TABSTOP, 0, false},
    label("濃度", 8, 70, 24),
    edit(idcGridDensity, 36, 68, 44),
    spin(idcGridDensitySpin, 80, 68),
    label("[1-255]", 36, 84, 50),
    button("OK", IDOK, 8, 110, 40, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 52, 110, 40),
};

// Version.
const DialogControl kVersion[] = {
    DialogControl{"STATIC", "", -1, 10, 10, 21, 21, SS_ICON, 0, false},
    label("Linetta ver " LINETTA_VERSION, 40, 10, 130),
    label("線画・イラスト・アニメーション用ドローソフト", 40, 24, 170),
    label("Linux / Qt 6 版", 40, 38, 130),
    button("OK", IDOK, 80, 56, 50, true),
};

// Progress.
const DialogControl kProgress[] = {
    DialogControl{"msctls_progress32", "", idcProgressBar, 8, 8, 170, 12, 0, 0, false},
};

}  // namespace

void registerAppResources()
{
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a second call returns at once and does not append the menu a
    // second time to the static vector.
    done = true;
    registerAppStrings();
    static std::vector<MenuTemplateItem> menu;
    appendMenuItems(mainMenuTree(), menu);
    // Closes the top level, which appendMenuItems leaves open.
    MenuTemplateItem end;
    end.end = true;
    menu.push_back(end);
    // data() is taken after the last push_back, since growing the vector could move the items.
    registerMenuTemplate(resMainMenu, menu.data(), static_cast<int>(menu.size()));

    // The length of each control array comes from countOf, so adding a control needs no count
    // changed here. The progress dialog passes its own style, which has WS_CAPTION but no
    // WS_SYSMENU.
    static const DialogTemplate templates[] = {
        makeTemplate(dlgNewImage, "新規作成", 141, 69, kNewImage, countOf(kNewImage)),
        makeTemplate(dlgImageSize, "イメージサイズの変更", 127, 191, kImageSize, countOf(kImageSize)),
        makeTemplate(dlgScale, "拡大縮小", 127, 175, kScale, countOf(kScale)),
        makeTemplate(dlgGrid, "グリッド設定", 99, 133, kGrid, countOf(kGrid)),
        makeTemplate(dlgVersion, "バージョン情報", 220, 76, kVersion, countOf(kVersion)),
        makeTemplate(dlgProgress, "処理中...", 186, 28, kProgress, countOf(kProgress),
                     DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION),
    };
    // The loop variable is a reference, so the addresses registered are those of the static
    // array's elements and not of a copy that dies with the iteration.
    for (const DialogTemplate& t : templates) registerDialogTemplate(&t);
    registerAnimationResources();
    registerMediaOutputResources();
    registerColorizeResources();
}

// Converts the definitions on the first call and reuses the result later, so a repeated call only
// sets the same table again for the window given.
void installAccelerators(NativeWindow* mainWindow)
{
    static std::vector<Accelerator> table;
    if (table.empty()) {
        for (const AcceleratorDef& a : acceleratorTable()) {
            Accelerator x;
            // FVIRTKEY goes into every entry, so the key is taken as a virtual key code and not as
            // a character. A definition with ctrl set and shift clear gives FVIRTKEY | FCONTROL.
            x.flags = static_cast<uint8_t>(FVIRTKEY | (a.ctrl ? FCONTROL : 0) | (a.shift ? FSHIFT : 0));
            x.key = a.virtualKey;
            x.command = a.command;
            table.push_back(x);
        }
    }
    setAcceleratorTable(table.data(), static_cast<int>(table.size()), mainWindow);
}
