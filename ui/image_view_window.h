#pragma once
// The image view: a floating reference window showing one picture file at its own zoom. The picture
// is dragged with the left button; a right click (or Enter, Space) opens its menu; keys open, step
// through the folder's pictures, clear and zoom. It never touches the document.
#include <string>

#include "core/image32.h"
#include "toolkit/window_object.h"
#include "ui/palette_window.h"

struct AppSettings;

// The commands of the image view's menu.
enum ImageViewCommand : int {
    imgvCmdOpen = 41100,
    imgvCmdClear = 41101,
    imgvCmdNext = 41102,
    imgvCmdPrevious = 41103,
    imgvCmdZoomOut = 41104,
    imgvCmdZoomIn = 41105,
    imgvCmdPresetFirst = 41106,  // 25 %; the six presets run to 41111 (400 %)
    imgvCmdPresetLast = 41111,
    imgvCmdFitWindow = 41112,
};

// ImgVFlag bit 0: the window is fitted to the picture.
constexpr uint16_t kImageViewFitWindow = 0x1;

class ImageViewWindow : public PaletteWindow<WindowObject> {
public:
    ImageViewWindow(AppSettings& settings, PaletteShell& shell);

    Image32 picture;  // empty when nothing is loaded
    std::string path;
    int32_t scrollX = 0, scrollY = 0;
    int32_t clientW = 0, clientH = 0;
    Image32 buffer;                  // grows in steps of 200 pixels
    uint32_t background = 0xf0f0f0;  // the button face, read at creation

    bool create(WindowHandle owner);
    // Loads a picture; a failure warns and clears the view. remember: ImgViewDir becomes its folder.
    bool loadPicture(const std::string& file, bool remember);
    void clearPicture();
    void stepFile(bool previous);
    void zoomStep(bool out);
    void zoomPreset(int index);
    void refreshView();
    void adjustBuffer(bool render);
    bool runCommand(int id);

    int preFilter(unsigned message, WParam w, LParam l, LResult* result) override;
    int onPaint() override;
    int onSize(unsigned type, int width, int height) override;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onLButtonUp(unsigned keys, int x, int y) override;
    int onMouseMove(unsigned keys, int x, int y) override;
    int onRButtonDown(unsigned keys, int x, int y) override;
    int onCaptureChanged(WindowHandle gaining) override;
    // The window's own keys; they do not go on to the main window.
    int onKeyDown(unsigned vk, LParam keyData) override;
    int onKeyUp(unsigned vk, LParam keyData) override;
    int onCommand(int id, int code, WindowHandle control) override;
    int onDropFiles(WParam drop) override;

private:
    void setTitle();
    void render();
    void clampScroll();
    void showMenu(int screenX, int screenY);
    void openByUser();
    void readClientSize();

    AppSettings& settings_;
    bool dragging_ = false;
    int lastX_ = 0, lastY_ = 0;
};
