#pragma once
// Animated GIF output of the layer stack: every frame layer drawn over the background layer below
// it, in two colours with a reduced palette, optionally shrunk, looping for ever.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class ByteSink;
class Document;

// The [ExOut] values the output uses (GIF_fps, GIF_scale, GIF_shift, GIF_color, GIF_bkcol); each
// is clamped to its range.
struct GifOutputSettings {
    int fps = 10;               // 1..60
    int scale = 100;            // 1..100 percent of the canvas
    int shift = 0;              // 0..7: 256 >> shift colours
    uint32_t ink = 0x000000;    // line colour
    uint32_t paper = 0xffffff;  // background colour
};

// Output size for a canvas dimension: scale * size / 100, at least 1.
int gifOutputSize(int canvasSize, int scale);
// Frame delay in hundredths of a second: 100 / fps.
int gifFrameDelay(int fps);

// Writes the GIF. progressStep (may be empty) is called once after every layer, whatever its role.
// False, with nothing written, for a document without frame layers (a GIF without an image is one
// that readers refuse). False when the working planes, the reduction or the index buffer cannot be made, a
// write failed, or stop (may be null) was set before the last layer; the file variant then leaves no file
// (and an existing file of that name as it was).
bool writeAnimatedGif(ByteSink& sink, const Document& doc, const GifOutputSettings& settings,
                      const std::function<void()>& progressStep, const std::atomic<bool>* stop = nullptr);
bool writeAnimatedGif(const std::string& path, const Document& doc, const GifOutputSettings& settings,
                      const std::function<void()>& progressStep, const std::atomic<bool>* stop = nullptr);
