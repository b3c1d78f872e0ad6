#pragma once
// Toolbar artwork drawn in code: strips of equal images, pure green 0x00ff00 where the button face
// shows through.
#include <cstdint>
#include <vector>

constexpr uint32_t kArtTransparent = 0x00ff00;

// One image of a strip under construction.
class IconCanvas {
public:
    IconCanvas(std::vector<uint32_t>& strip, int stripWidth, int left, int side)
        : strip_(strip), stripWidth_(stripWidth), left_(left), side_(side)
    {
    }
    void dot(int x, int y, uint32_t c);
    void line(int x1, int y1, int x2, int y2, uint32_t c);  // both ends included
    void frame(int x, int y, int w, int h, uint32_t c);
    void fill(int x, int y, int w, int h, uint32_t c);
    void ellipse(int x, int y, int w, int h, uint32_t c);  // outline inscribed in the rectangle
    int side() const { return side_; }

private:
    std::vector<uint32_t>& strip_;
    int stripWidth_, left_, side_;
};

using IconDrawer = void (*)(IconCanvas& c);
// A strip of count images of side x side pixels, each drawn by its drawer.
std::vector<uint32_t> drawStrip(const IconDrawer* drawers, int count, int side);

// The program's strips.
std::vector<uint32_t> layerToolbarArt();     // 9 images of 13 x 13
std::vector<uint32_t> commandToolbarArt();   // 8 images of 15 x 15
std::vector<uint32_t> toolToolbarArt();      // 9 images of 15 x 15
std::vector<uint32_t> drawTypeToolbarArt();  // 9 images of 12 x 12
