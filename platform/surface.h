#pragma once
// Drawing surfaces: a window's paint (from beginPaint, or an owner-draw record) or a memory image.
// Colours are 0x00RRGGBB. Image copies are pixel for pixel: no scaling, no colour management; the
// layer runs without device-pixel scaling, so one image pixel is one device pixel.

#include "platform/win_types.h"

// Copies the rectangle (sx, sy, w, h) of a 32-bit image (pixels blue, green, red, spare; rows stored
// bottom-up, `imageWidth` pixels per row) to (dx, dy) of the surface. The spare byte is ignored. The
// source rectangle is clipped to the image.
bool surfaceBlitImage32(SurfaceHandle s, int dx, int dy, int w, int h, const uint32_t* pixels, int imageWidth,
                        int imageHeight, int sx, int sy);
// Copies a rectangle between surfaces.
bool surfaceBlit(SurfaceHandle dst, int dx, int dy, int w, int h, SurfaceHandle src, int sx, int sy);

bool surfaceFillRect(SurfaceHandle s, const WinRect& r, uint32_t colour);
// One-pixel outline of the rectangle (right and bottom exclusive, like the filled form).
bool surfaceFrameRect(SurfaceHandle s, const WinRect& r, uint32_t colour);
// A one-pixel line; the end point is not drawn (classic line-to).
bool surfaceLine(SurfaceHandle s, int x1, int y1, int x2, int y2, uint32_t colour);
bool surfaceSetPixel(SurfaceHandle s, int x, int y, uint32_t colour);
// Inverted drawing for previews: every touched pixel's colour is inverted, so drawing twice restores.
bool surfaceInvertRect(SurfaceHandle s, const WinRect& r);  // outline
bool surfaceInvertFill(SurfaceHandle s, const WinRect& r);  // every pixel of r

// Text.
constexpr uint32_t DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                   DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000,
                   DT_CALCRECT = 0x400;
FontHandle surfaceSelectFont(SurfaceHandle s, FontHandle font);  // returns the previous font
uint32_t surfaceSetTextColour(SurfaceHandle s, uint32_t colour);
bool surfaceSetTransparentText(SurfaceHandle s, bool transparent);
uint32_t surfaceSetBackColour(SurfaceHandle s, uint32_t colour);
// UTF-8 text in the rectangle; with DT_CALCRECT only measures (the rectangle gets the text's extent).
int surfaceDrawText(SurfaceHandle s, const char* utf8, WinRect* r, uint32_t format);
bool surfaceTextOut(SurfaceHandle s, int x, int y, const char* utf8);
bool surfaceTextExtent(SurfaceHandle s, const char* utf8, int* width, int* height);

// Push-button frame for owner drawing (raised, or sunken while pressed), filled with the button face.
bool surfaceDrawButtonFrame(SurfaceHandle s, const WinRect& r, bool pressed);
bool surfaceDrawFocusRect(SurfaceHandle s, const WinRect& r);

// System colours used by owner drawing.
constexpr int COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14,
              COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
              COLOR_BTNHIGHLIGHT = 20, COLOR_MENU = 4, COLOR_MENUTEXT = 7;
uint32_t getSysColour(int index);

// Memory surfaces: an image of w × h pixels (contents undefined until drawn). Returns null when the
// image cannot be allocated. It is kept at the screen's whole-number scale (memorySurfaceScale device
// pixels to a pixel each way), so that text and lines drawn into it stay sharp where it is shown.
SurfaceHandle createMemorySurface(int width, int height);
void deleteMemorySurface(SurfaceHandle s);
int memorySurfaceScale(SurfaceHandle s);
// Device pixels of a memory surface, 0xAARRGGBB words, rows top-down, `stride` words per row (the
// surface's size times its scale).
uint32_t* memorySurfacePixels(SurfaceHandle s, int* width, int* height, int* stride);
// Writes w × h pixels (0x00RRGGBB, rows top-down, `stride` words apart) at (x, y), each over the
// device pixels it covers; what lies outside the surface is left out. False without a surface.
bool memorySurfacePut(SurfaceHandle s, int x, int y, int w, int h, const uint32_t* pixels, int stride);

// Fonts. Height in pixels (negative: character height, positive: cell height; both treated as the
// pixel size); weight 400 normal, 700 bold; charset 128 is Shift-JIS, 1 the default set, 2 symbol.
constexpr int FW_NORMAL = 400, FW_BOLD = 700;
constexpr int DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
FontHandle createFont(int height, int weight, bool italic, bool underline, int charset, int pitch,
                      const char* faceUtf8);
void deleteFont(FontHandle font);
// The font dialogs use when a template names none.
// The face of the program's windows and dialogs, drawn with its installed stand-in.
constexpr char kUiFontFace[] = "ＭＳ Ｐゴシック";
FontHandle defaultGuiFont();
struct FontMetrics {
    int height = 0, ascent = 0, descent = 0, averageWidth = 0, maxWidth = 0;
};
bool getFontMetrics(FontHandle font, FontMetrics* m);
// Installed font families (UTF-8 names); each call lists them anew.
int enumerateFontFamilies(void (*callback)(const char* familyUtf8, bool symbol, void* ctx), void* ctx);
