#pragma once
// The main menu (resource 102) and the accelerator table (resource 103) as data.
#include <cstdint>
#include <vector>

struct MenuNode {
    const char* text = nullptr;      // nullptr for a separator
    uint16_t id = 0;                 // 0 for a submenu or a separator
    std::vector<MenuNode> children;  // non-empty for a submenu
    bool isSeparator() const { return text == nullptr; }
    bool isSubmenu() const { return !children.empty(); }
};

// Top-level menus in order; each is a submenu node.
const std::vector<MenuNode>& mainMenuTree();

// Position of the recent-files submenu inside the file menu.
constexpr int kRecentSubmenuPosition = 14;

struct AcceleratorDef {
    uint8_t virtualKey;
    bool ctrl;
    bool shift;
    uint16_t command;
};

const std::vector<AcceleratorDef>& acceleratorTable();

// The command of the accelerator for a key press, or 0. Alt never takes part.
uint16_t acceleratorCommand(int virtualKey, bool ctrl, bool shift, bool alt);
