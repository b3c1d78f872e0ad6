#pragma once
// The program's drawn controls: the value bar and the level bar (sliders on static controls), the
// colour button and the drop-down arrow button (owner-drawn buttons), the colour swatch and the image
// box. Each notifies its dialog with WM_COMMAND (identifier, code, control).

#include <string>

#include "core/image32.h"
#include "toolkit/window_object.h"

class ValueBar : public SubclassedControl {
public:
    int32_t min = 0, max = 100;
    int32_t value = 0;      // always within min..max
    int16_t dragState = 0;  // 0 none, 1 left drag, 2 right drag
    int16_t tenths = 0;     // nonzero: shown as tenths

    bool attachValueBar(WindowHandle dialog, int id, int32_t min, int32_t max, int32_t value, bool tenths);
    void setValue(int32_t v, bool repaint);

    int onMouseMove(unsigned keys, int x, int y) override;
    int onLButtonDblClk(unsigned keys, int x, int y) override;
    int onLButtonUp(unsigned keys, int x, int y) override;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onRButtonDblClk(unsigned keys, int x, int y) override;
    int onRButtonUp(unsigned keys, int x, int y) override;
    int onRButtonDown(unsigned keys, int x, int y) override;
    int onPaint() override;

private:
    void leftPress(unsigned keys, int x, int y);
    void rightPress(unsigned keys, int x);
    void setFromPointer(int x, bool snap, int code, bool force);
    void notify(int code);
    void repaint();
};

class LevelBar : public SubclassedControl {
public:
    int32_t min = 0, max = 100, value = 0;
    bool dragging = false;

    bool attachLevelBar(WindowHandle dialog, int id, int32_t min, int32_t max, int32_t value);
    void setValue(int32_t v, bool repaint);

    int onMouseMove(unsigned keys, int x, int y) override;
    int onLButtonUp(unsigned keys, int x, int y) override;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onPaint() override;

private:
    void setFromPointer(int x);
};

// Colour exchanged as 0xRRGGBB, held in the platform order (red in the low byte).
class ColourButton : public SubclassedControl {
public:
    uint32_t platformColour = 0;
    bool attachColourButton(WindowHandle dialog, int id, uint32_t rgb);
    void setColour(uint32_t rgb);
    uint32_t colour() const;
    // Draws the button when the record is its own; returns whether it was.
    bool drawColourButton(const DrawItemStruct* item);
};
uint32_t swapRedBlue(uint32_t x);

class ArrowButton : public SubclassedControl {
public:
    bool attachArrowButton(WindowHandle dialog, int id);
    bool drawArrowButton(const DrawItemStruct* item);
};

class ColourSwatch : public SubclassedControl {
public:
    uint32_t rgb = 0xffffff;
    bool attachSwatch(WindowHandle dialog, int id, uint32_t rgb);
    void setColour(uint32_t rgb);
    int onPaint() override;
};

class ImageBox : public SubclassedControl {
public:
    Image32 image;  // the box's client size, painted at (0, 0)
    bool attachImageBox(WindowHandle dialog, int id);
    bool showPictureFile(const std::string& path);
    // Shows an already loaded picture with the same fitting (used by showPictureFile).
    bool showPicture(const Image32& picture);
    void clearImageBox();
    int onPaint() override;
};

// The fitting rule of the image box: where a picture of pw × ph lands in a box of bw × bh.
struct FitResult {
    int left = 0, top = 0, width = 0, height = 0;
};
FitResult fitPicture(int pw, int ph, int bw, int bh);
