/*
 * Builds the line-art submenu, runs its commands and sets its check marks. The choice tables tie
 * the three together: each row gives an item's text, its command id and the value stored in the
 * settings, so building, running and checking can't disagree. Commands change the settings or the
 * selected ruler, and those that affect the guides redraw the view as well. Check marks are not
 * touched when a command runs; they are derived from the settings and the ruler by the two check
 * functions.
 */
#include "app/line_art_menu.h"

#include <iterator>

#include "app/app_state.h"
#include "app/colorize_dialog.h"
#include "app/command_ids.h"
#include "paint/ruler.h"
#include "canvas/canvas_input.h"
#include "paint/symmetry.h"
#include "settings/app_settings.h"

namespace {

// One item of a group in which a single value is in force. The id names the menu command, value is
// what goes into the settings.
struct Choice {
    const char* text;
    uint16_t id;
    int32_t value;
};

// Ids run on without gaps while the values don't: cmdFillGapOff + 4 stands for 5 pixels, so the
// value has to come from the row and not from the id.
const Choice kGapChoices[] = {
    {"閉じない(&0)", cmdFillGapOff, 0},     {"1ﾋﾟｸｾﾙ(&1)", cmdFillGapOff + 1, 1},
    {"2ﾋﾟｸｾﾙ(&2)", cmdFillGapOff + 2, 2},   {"3ﾋﾟｸｾﾙ(&3)", cmdFillGapOff + 3, 3},
    {"5ﾋﾟｸｾﾙ(&5)", cmdFillGapOff + 4, 5},   {"8ﾋﾟｸｾﾙ(&8)", cmdFillGapOff + 5, 8},
    {"12ﾋﾟｸｾﾙ(&C)", cmdFillGapOff + 6, 12}, {"20ﾋﾟｸｾﾙ(&K)", cmdFillGapOff + 7, 20},
};

const Choice kModeChoices[] = {
    {"なし(&N)", cmdSymmetryOff, int32_t(SymmetryMode::off)},
    {"左右対称(&V)", cmdSymmetryOff + 1, int32_t(SymmetryMode::vertical)},
    {"上下対称(&H)", cmdSymmetryOff + 2, int32_t(SymmetryMode::horizontal)},
    {"上下左右対称(&B)", cmdSymmetryOff + 3, int32_t(SymmetryMode::both)},
    {"放射対称(&R)", cmdSymmetryOff + 4, int32_t(SymmetryMode::radial)},
};

// The first id belongs to count 2, so the offset is the count less 2: 12 is cmdSymmetryCount2 +
// 10.
const Choice kCountChoices[] = {
    {"2(&2)", cmdSymmetryCount2, 2},        {"3(&3)", cmdSymmetryCount2 + 1, 3},
    {"4(&4)", cmdSymmetryCount2 + 2, 4},    {"5(&5)", cmdSymmetryCount2 + 3, 5},
    {"6(&6)", cmdSymmetryCount2 + 4, 6},    {"7(&7)", cmdSymmetryCount2 + 5, 7},
    {"8(&8)", cmdSymmetryCount2 + 6, 8},    {"9(&9)", cmdSymmetryCount2 + 7, 9},
    {"10(&A)", cmdSymmetryCount2 + 8, 10},  {"11(&B)", cmdSymmetryCount2 + 9, 11},
    {"12(&C)", cmdSymmetryCount2 + 10, 12},
};

template <size_t N>
std::vector<MenuNode> items(const Choice (&choices)[N])
{
    std::vector<MenuNode> out;
    for (const Choice& c : choices) out.push_back(MenuNode{c.text, c.id, {}});
    return out;
}

// Null means the id is not in this group, which lets runLineArtCommand try one table after
// another.
template <size_t N>
const Choice* find(const Choice (&choices)[N], int id)
{
    for (const Choice& c : choices)
        if (c.id == id) return &c;
    return nullptr;
}

// Goes through the whole group, so the mark of the earlier choice is cleared too. A value without
// a row leaves the group with no mark.
template <size_t N>
void check(MenuHandle menu, const Choice (&choices)[N], int32_t value)
{
    for (const Choice& c : choices)
        checkMenuItem(menu, c.id, MF_BYCOMMAND | (c.value == value ? MF_CHECKED : MF_UNCHECKED));
}

// The guides follow the symmetry: the view is drawn again from the composite.
void showGuides(AppState& app)
{
    app.view.redrawAll(false);
}

// The perspective ruler with two or three points; choosing the one in use turns the ruler off.
void choosePerspective(AppState& app, bool third)
{
    int32_t& ruler = app.tools.selectedRuler;
    // Same means the perspective ruler is on with the same number of points. From two points,
    // choosing three keeps the ruler on and sets PerspThird to 1; choosing three again turns the
    // ruler off, and PerspThird stays 1.
    const bool same = ruler == rulerPerspective && (app.settings.PerspThird != 0) == third;
    ruler = same ? rulerOff : rulerPerspective;
    app.settings.PerspThird = third ? 1 : 0;
    // The ruler is written directly, so the information window has to be told. The hook is empty
    // until that window exists.
    if (app.hooks.infoWindow) app.hooks.infoWindow();
    showGuides(app);
}

}  // namespace

// Items that open a list carry id 0, as only their children are commands.
std::vector<MenuNode> lineArtMenuItems()
{
    return {
        MenuNode{"塗り潰しで表示ﾚｲﾔを参照(&R)", cmdFillReferVisible, {}},
        MenuNode{"塗り潰しの隙間閉じ(&G)", 0, items(kGapChoices)},
        MenuNode{},
        MenuNode{"ヒントから塗り分け(&H)...", cmdColorize, {}},
        MenuNode{"囲って塗る(&E)", cmdDrawEnclose, {}},
        MenuNode{"投げ縄塗り(&L)", cmdDrawLasso, {}},
        MenuNode{},
        MenuNode{"対称描画(&S)", 0, items(kModeChoices)},
        MenuNode{"放射対称の数(&N)", 0, items(kCountChoices)},
        MenuNode{"対称軸の位置を指定(&P)", cmdSymmetryPlace, {}},
        MenuNode{"対称軸を画像の中央へ(&C)", cmdSymmetryCentre, {}},
        MenuNode{},
        MenuNode{"2点透視定規(&2)", cmdPerspectiveTwo, {}},
        MenuNode{"3点透視定規(&3)", cmdPerspectiveThree, {}},
    };
}

bool runLineArtCommand(AppState& app, int id)
{
    // The colouring commands get the first look at the id. Enclose and lasso have no branch of
    // their own below, so an id that nobody takes ends in false and is left to the caller.
    if (runColourCommand(app, id)) return true;
    AppSettings& s = app.settings;
    if (id == cmdFillReferVisible) {
        s.FillRefer = s.FillRefer ? 0 : 1;
        return true;
    }
    if (id == cmdSymmetryPlace) {
        // The canvas's ruler gesture places the axes while this is on; the ruler list lets go.
        int32_t& ruler = app.tools.selectedRuler;
        // A toggle: choosing it again switches the ruler off and does not bring back the one used
        // before.
        ruler = ruler == rulerSymmetryAxis ? rulerOff : rulerSymmetryAxis;
        if (app.hooks.infoWindow) app.hooks.infoWindow();
        return true;
    }
    if (id == cmdSymmetryCentre) {
        // Stores the marker for "not placed" in both axes instead of working out a centre, so the
        // image size is not needed here.
        s.SymX = s.SymY = kSymAxisUnplaced;
        showGuides(app);
        return true;
    }
    if (id == cmdPerspectiveTwo || id == cmdPerspectiveThree) {
        choosePerspective(app, id == cmdPerspectiveThree);
        return true;
    }
    if (const Choice* c = find(kGapChoices, id)) {
        s.FillGap = c->value;
        return true;
    }
    if (const Choice* c = find(kModeChoices, id)) {
        s.SymMode = c->value;
        showGuides(app);
        return true;
    }
    if (const Choice* c = find(kCountChoices, id)) {
        s.SymCount = c->value;
        showGuides(app);
        return true;
    }
    return false;
}

// The mark for placing the axes follows the ruler and not a setting, so it goes out as soon as
// another ruler is selected.
void checkLineArtMenu(MenuHandle menu, const AppSettings& s, int32_t rulerType)
{
    checkMenuItem(menu, cmdSymmetryPlace,
                  MF_BYCOMMAND | (rulerType == rulerSymmetryAxis ? MF_CHECKED : MF_UNCHECKED));
    checkMenuItem(menu, cmdFillReferVisible, MF_BYCOMMAND | (s.FillRefer ? MF_CHECKED : MF_UNCHECKED));
    checkMenuItem(menu, cmdDrawEnclose, MF_BYCOMMAND | (s.DrawType == drawEnclose ? MF_CHECKED : MF_UNCHECKED));
    checkMenuItem(menu, cmdDrawLasso, MF_BYCOMMAND | (s.DrawType == drawLasso ? MF_CHECKED : MF_UNCHECKED));
    check(menu, kGapChoices, s.FillGap);
    check(menu, kModeChoices, s.SymMode);
    check(menu, kCountChoices, s.SymCount);
}

void checkPerspectiveMenu(MenuHandle menu, int32_t ruler, const AppSettings& s)
{
    // PerspThird keeps its value while the ruler is off, so it can't decide the marks alone;
    // without this test one item would always look chosen.
    const bool on = ruler == rulerPerspective;
    checkMenuItem(menu, cmdPerspectiveTwo, MF_BYCOMMAND | (on && !s.PerspThird ? MF_CHECKED : MF_UNCHECKED));
    checkMenuItem(menu, cmdPerspectiveThree, MF_BYCOMMAND | (on && s.PerspThird ? MF_CHECKED : MF_UNCHECKED));
}
