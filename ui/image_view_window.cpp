/*
 * Shows one picture through an off-screen buffer: render() samples the picture into the buffer and
 * invalidates the window, and onPaint() copies the buffer out. Menu choices, keys and command
 * messages meet in runCommand(), while drags and dropped files have handlers of their own. Zoom
 * and the fit flag live in the shared settings, the scroll offsets in the window. After a change
 * of zoom or picture the order is fit the window, clamp the scroll, then render, because the clamp
 * depends on the zoom and the rendering on both.
 */
#include "ui/image_view_window.h"

#include <algorithm>
#include <iterator>

#include "core/sampler.h"
#include "formats/picture_loader.h"
#include "platform/menu.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "settings/text_utils.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/file_panes.h"
#include "ui/image_view_rules.h"

namespace {

const char* const kGeneralClass = "General";
constexpr int kMinSide = 100;
constexpr int32_t kBufferStep = 200;
constexpr int kLoadFailedString = 20200;
constexpr int kPictureFilterString = 20100;

const MenuTemplateItem kMenu[] = {
    {"開く\bO", imgvCmdOpen},
    {"次のファイル\b→", imgvCmdNext},
    {"前のファイル\b←", imgvCmdPrevious},
    {"クリア\bC", imgvCmdClear},
    {nullptr, 0, MF_SEPARATOR},
    {"拡大\b↑", imgvCmdZoomIn},
    {"縮小\b↓", imgvCmdZoomOut},
    {nullptr, 0, MF_SEPARATOR},
    {"25%\b1", imgvCmdPresetFirst},
    {"50%\b2", imgvCmdPresetFirst + 1},
    {"75%\b3", imgvCmdPresetFirst + 2},
    {"100%\b4", imgvCmdPresetFirst + 3},
    {"200%\b5", imgvCmdPresetFirst + 4},
    {"400%\b6", imgvCmdPresetFirst + 5},
    {nullptr, 0, MF_SEPARATOR},
    {"ｳｨﾝﾄﾞｳｻｲｽﾞを画像に合わせる", imgvCmdFitWindow},
    {nullptr, 0, 0, true},
};

// The window's own keys and the commands they run.
struct KeyCommand {
    unsigned vk;
    int command;
};
const KeyCommand kKeys[] = {
    {'O', imgvCmdOpen},
    {VK_RIGHT, imgvCmdNext},
    {VK_LEFT, imgvCmdPrevious},
    {'C', imgvCmdClear},
    {VK_UP, imgvCmdZoomIn},
    {VK_DOWN, imgvCmdZoomOut},
    {'1', imgvCmdPresetFirst},
    {'2', imgvCmdPresetFirst + 1},
    {'3', imgvCmdPresetFirst + 2},
    {'4', imgvCmdPresetFirst + 3},
    {'5', imgvCmdPresetFirst + 4},
    {'6', imgvCmdPresetFirst + 5},
};

int32_t roundUpToStep(int32_t v)
{
    // The result is at least one step, so an empty client area still gets a buffer: 0 gives 200,
    // 200 stays 200 and 201 gives 400.
    return std::max(kBufferStep, (v + kBufferStep - 1) / kBufferStep * kBufferStep);
}

}  // namespace

ImageViewWindow::ImageViewWindow(AppSettings& settings, PaletteShell& shell)
    : PaletteWindow(shell, shellCmdImageViewWindow), settings_(settings)
{
}

bool ImageViewWindow::create(WindowHandle owner)
{
    // The shared class may have been registered by another window already.
    registerWindowClass(kGeneralClass, nullptr, nullptr, nullptr, -1, nullptr, 0);
    if (!createWindowFor(this, WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES, kGeneralClass, "ｲﾒｰｼﾞﾋﾞｭｰ (右ｸﾘｯｸ:ﾒﾆｭｰ)",
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 100, 100, owner, nullptr))
        return false;
    trimSystemMenu(hwnd);
    background = getSysColour(COLOR_BTNFACE) & 0xffffff;
    return true;
}

int ImageViewWindow::preFilter(unsigned message, WParam, LParam l, LResult*)
{
    return limitTrackSize(message, l, kMinSide, kMinSide);
}

void ImageViewWindow::setTitle()
{
    if (hwnd) setWindowText(hwnd, imageViewTitle(settings_.ImgVScale, path).c_str());
}

bool ImageViewWindow::loadPicture(const std::string& file, bool remember)
{
    Image32 loaded;
    bool hasAlpha = false;
    // The global function is meant; without the colons the name would find this method. It fills a
    // local image, and a failure drops the picture shown before as well.
    if (!::loadPicture(file, loaded, hasAlpha)) {
        warnString(kLoadFailedString);
        clearPicture();
        return false;
    }
    picture.swap(loaded);
    path = file;
    if (remember) settings_.ImgViewDir = folderOfPath(file);
    // Offsets from the previous picture would be meaningless here, so a new one starts centred.
    scrollX = scrollY = 0;
    setTitle();
    refreshView();
    return true;
}

void ImageViewWindow::clearPicture()
{
    picture.destroy();
    path.clear();
    setTitle();
    // With no picture there is nothing to fit or clamp, so this renders directly and the buffer is
    // filled with the background.
    render();
}

void ImageViewWindow::stepFile(bool previous)
{
    const std::string next = neighbourPicture(path, previous);
    // An empty name means there is no neighbour, and the current picture stays. Stepping remains
    // in the same folder, so the remembered directory is left alone.
    if (!next.empty()) loadPicture(next, false);
}

void ImageViewWindow::zoomStep(bool out)
{
    settings_.ImgVScale = imageViewZoomStep(settings_.ImgVScale, out);
    setTitle();
    refreshView();
}

void ImageViewWindow::zoomPreset(int index)
{
    settings_.ImgVScale = imageViewPresetZoom(index);
    setTitle();
    refreshView();
}

void ImageViewWindow::readClientSize()
{
    WinRect c;
    if (hwnd && getClientRect(hwnd, &c)) {
        clientW = c.width();
        clientH = c.height();
    }
}

void ImageViewWindow::refreshView()
{
    if ((settings_.ImgVFlag & kImageViewFitWindow) && !picture.isEmpty() && hwnd) {
        const int32_t z = settings_.ImgVScale;
        // A 640 x 480 picture at 50 % asks for a 320 x 240 client area. The buffer is then
        // adjusted without rendering, since the clamp and the render follow below for both cases.
        setClientSize(hwnd, z * picture.width / 100, z * picture.height / 100);
        adjustBuffer(false);
    }
    clampScroll();
    render();
}

void ImageViewWindow::adjustBuffer(bool render)
{
    readClientSize();
    const int32_t a = roundUpToStep(clientW), b = roundUpToStep(clientH);
    // One short side is enough to replace the buffer, with both sides taken from the client area.
    // A 400 x 200 buffer and a 150 x 300 client give 200 x 400, so the other side can shrink but
    // still covers the window.
    if (buffer.width < a || buffer.height < b) {
        Image32 grown;
        if (grown.create(a, b)) buffer.swap(grown);  // a failed allocation keeps the old buffer
    }
    if (!render) return;
    clampScroll();
    // The parameter hides the method of the same name, hence the explicit this.
    this->render();
}

void ImageViewWindow::clampScroll()
{
    if (picture.isEmpty()) return;
    const int32_t z = settings_.ImgVScale;
    scrollX = clampImageViewScroll(scrollX, picture.width, z);
    scrollY = clampImageViewScroll(scrollY, picture.height, z);
}

void ImageViewWindow::render()
{
    readClientSize();
    if (!buffer.isEmpty()) {
        // When the buffer could not grow it may be smaller than the client area, so the sampled
        // rectangle is cut to what the buffer holds.
        const Rect r = rectClip(Rect{0, 0, clientW, clientH}, buffer.width, buffer.height);
        if (picture.isEmpty()) {
            buffer.fill(background);
        } else if (!r.isEmpty()) {
            const int32_t z = settings_.ImgVScale;
            // Pairs the picture's middle pixel with the client centre less the scroll offset, so a
            // positive offset moves the picture left and up. This must agree with the middle used
            // in clampImageViewScroll.
            const SampleOrigin o{picture.width / 2, picture.height / 2, clientW / 2 - scrollX,
                                 clientH / 2 - scrollY};
            if (z < 100)
                sampleAreaScaled(buffer, picture, r, o, z, false, background);
            else
                sampleNearestScaled(buffer, picture, r, o, z, false, background);
        }
    }
    // No background erase is requested, because onPaint() covers the client area itself and an
    // erase first would flicker.
    if (hwnd) invalidateRect(hwnd, nullptr, false);
}

int ImageViewWindow::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    if (s) {
        if (buffer.pixels)
            surfaceBlitImage32(s, 0, 0, buffer.width, buffer.height, buffer.pixels, buffer.width,
                               buffer.height, 0, 0);
        else
            surfaceFillRect(s, WinRect{0, 0, clientW, clientH}, background);
    }
    endPaint(hwnd, &ps);
    return 1;
}

int ImageViewWindow::onSize(unsigned type, int, int)
{
    // A minimised window has no useful client size, and sizes that arrive before the shell has
    // finished placing its windows are passed over.
    if (type != SIZE_MINIMIZED && shell.placementDone()) adjustBuffer(true);
    return 1;
}

int ImageViewWindow::onLButtonDown(unsigned, int x, int y)
{
    if (picture.isEmpty() || dragging_) return 1;
    // Capture keeps the mouse messages coming when the cursor leaves the window during a drag.
    setCapture(hwnd);
    dragging_ = true;
    // The narrowing cast restores the sign of a coordinate that came as 16 bits of a message.
    lastX_ = static_cast<int16_t>(x);
    lastY_ = static_cast<int16_t>(y);
    return 1;
}

int ImageViewWindow::onMouseMove(unsigned, int, int)
{
    if (!dragging_) return 1;
    Point p;
    // The position is the cursor's present one, not the one in the message, so a late message
    // still catches up with the hand. If it cannot be read, this move is skipped and the drag goes
    // on.
    if (!getCursorPos(&p) || !screenToClient(hwnd, &p)) return 1;
    // The picture follows the cursor: moving it from 100 to 90 adds 10 to the offset and shifts
    // the picture 10 pixels left.
    scrollX += lastX_ - p.x;
    scrollY += lastY_ - p.y;
    clampScroll();
    // Updated even when the clamp held the offset back, so reversing the drag at a limit moves the
    // picture at once.
    lastX_ = p.x;
    lastY_ = p.y;
    render();
    return 1;
}

int ImageViewWindow::onLButtonUp(unsigned, int, int)
{
    if (!dragging_) return 1;
    // Cleared before the release, which itself causes a capture change; onCaptureChanged() then
    // finds the drag already over.
    dragging_ = false;
    releaseCapture();
    return 1;
}

int ImageViewWindow::onCaptureChanged(WindowHandle gaining)
{
    // Another window taking the capture ends the drag, since the button release may never arrive
    // here.
    if (gaining != hwnd) dragging_ = false;
    return 1;
}

int ImageViewWindow::onRButtonDown(unsigned, int x, int y)
{
    Point p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    clientToScreen(hwnd, &p);
    showMenu(p.x, p.y);
    return 1;
}

void ImageViewWindow::showMenu(int screenX, int screenY)
{
    MenuHandle menu = loadMenuTemplate(kMenu, static_cast<int>(std::size(kMenu)), false);
    if (!menu) return;
    checkMenuItem(menu, imgvCmdFitWindow,
                  MF_BYCOMMAND | ((settings_.ImgVFlag & kImageViewFitWindow) ? MF_CHECKED : MF_UNCHECKED));
    // With TPM_RETURNCMD the call returns the chosen identifier, or 0 when the menu is dismissed.
    // The menu can therefore be destroyed before the command runs.
    const int chosen = trackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                      screenX, screenY, hwnd);
    destroyMenu(menu);
    if (chosen) runCommand(chosen);
}

int ImageViewWindow::onKeyDown(unsigned vk, LParam)
{
    if (vk == VK_RETURN || vk == VK_SPACE) {
        // A menu opened from the keyboard appears at the client area's top left corner.
        Point p{0, 0};
        clientToScreen(hwnd, &p);
        showMenu(p.x, p.y);
        return 1;
    }
    for (const KeyCommand& k : kKeys)
        if (k.vk == vk) return runCommand(k.command) ? 1 : 0;
    // Keys without a command also return 1, which keeps them from going on to the main window.
    return 1;
}

int ImageViewWindow::onKeyUp(unsigned, LParam)
{
    return 1;
}

int ImageViewWindow::onCommand(int id, int, WindowHandle)
{
    return runCommand(id) ? 1 : 0;
}

void ImageViewWindow::openByUser()
{
    std::string chosen;
    if (openFileWithPreview(hwnd, settings_, loadString(kPictureFilterString), "bmp", settings_.ImgViewDir, &chosen))
        loadPicture(chosen, true);
}

bool ImageViewWindow::runCommand(int id)
{
    switch (id) {
        case imgvCmdOpen:
            openByUser();
            return true;
        case imgvCmdClear:
            clearPicture();
            return true;
        case imgvCmdNext:
        case imgvCmdPrevious:
            stepFile(id == imgvCmdPrevious);
            return true;
        case imgvCmdZoomIn:
        case imgvCmdZoomOut:
            zoomStep(id == imgvCmdZoomOut);
            return true;
        case imgvCmdFitWindow:
            settings_.ImgVFlag ^= kImageViewFitWindow;
            // Switching the fit on resizes at once; switching it off leaves the window at its
            // present size.
            if (settings_.ImgVFlag & kImageViewFitWindow) refreshView();
            return true;
        default:
            // Relies on the preset identifiers being consecutive and in table order: 41109 gives
            // index 3, which is 100 %.
            if (id >= imgvCmdPresetFirst && id <= imgvCmdPresetLast) {
                zoomPreset(id - imgvCmdPresetFirst);
                return true;
            }
            return false;
    }
}

int ImageViewWindow::onDropFiles(WParam drop)
{
    char file[4096];
    // Of several dropped files the first is loaded, and its folder becomes the remembered one.
    if (dragQueryFileCount(drop) >= 1 && dragQueryFile(drop, 0, file, sizeof file) > 0)
        loadPicture(file, true);
    return 1;
}
