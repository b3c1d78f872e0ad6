#pragma once
// The brush list of the control window: 32 entries two per column, three columns visible.
#include <cstdint>

#include "toolkit/window_object.h"

struct BrushList;
struct BrushSlots;

constexpr int kBrushListColumns = 16;
constexpr int kBrushListVisibleColumns = 3;
constexpr int kBrushListMaxFirst = 26;

// The fill colour of an entry's cell (0xRRGGBB).
uint32_t brushCellFill(int index, const BrushSlots& slots);
// The first entry after scrolling `index` into view (unchanged when it is visible).
int firstIndexShowing(int firstIndex, int index);

class BrushListView : public SubclassedControl {
public:
    BrushList* brushes = nullptr;
    BrushSlots* slots = nullptr;
    int firstIndex = 0;  // even, 0..26
    // Called with the entry and the button: 0 left, 1 right, 2 double click.
    void (*onPick)(void* ctx, int index, int button) = nullptr;
    void* ctx = nullptr;

    bool attach(WindowHandle dialog, int id, BrushList& list, BrushSlots& s);
    int cellWidth() const;
    int cellHeight() const;
    // The entry under a client point, −1 when none.
    int entryAt(int x, int y) const;
    void redraw();

    int onPaint() override;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onRButtonDown(unsigned keys, int x, int y) override;
    int onLButtonDblClk(unsigned keys, int x, int y) override;
};
