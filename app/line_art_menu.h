#pragma once
// The line-art options of the settings menu ("線画補助(&A)"): the fill's boundary and gap closing,
// and the symmetry mode, its count and its axes, placed on the canvas while "対称軸の位置を指定" is on. They
// live in AppSettings ([LineArt]).
#include <cstdint>
#include <vector>

#include "app/menu_resources.h"
#include "platform/menu.h"

struct AppSettings;
class AppState;

// The submenu's items.
std::vector<MenuNode> lineArtMenuItems();

// Runs one of the submenu's commands; false when id is none of them.
bool runLineArtCommand(AppState& app, int id);

// Sets the check marks of the submenu's items from the settings and the canvas's ruler type (found
// anywhere below menu).
void checkLineArtMenu(MenuHandle menu, const AppSettings& settings, int32_t rulerType);

// The perspective ruler's two items: checked while it is the ruler in use (RulerType).
void checkPerspectiveMenu(MenuHandle menu, int32_t ruler, const AppSettings& settings);
