#pragma once
// State and helpers the window files share: the window registry, the paint in progress, the event
// bridge and the frame layout. Only platform/window*.cpp include this.

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/native_p.h"

struct Registry {
    std::unordered_map<std::string, ClassRecord> classes;
    std::unordered_set<NativeWindow*> live;
    std::unordered_map<const QObject*, NativeWindow*> byWidget;
    std::vector<NativeWindow*> graveyard;
    std::vector<NativeWindow*> topLevels;
};

Registry& registry();

// The paint in progress (WM_PAINT from a paint event).
struct PaintContext {
    NativeWindow* window = nullptr;
    QRect rect;
    Surface* surface = nullptr;
    bool painted = false;
};
std::vector<PaintContext>& paintStack();

constexpr QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 71);
constexpr QEvent::Type kFreeGraveyard = static_cast<QEvent::Type>(QEvent::User + 72);

// The record behind the WParam of WM_DROPFILES.
struct DropData {
    std::vector<std::string> files;
    QPoint point;
};

// Turns the Qt events of bound widgets into window messages.
class EventBridge : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override;
};
extern EventBridge* g_bridge;

// Frees the destroyed windows once the events that may still name them are done.
void freeLater();

// Frame layout: menu bar, edge, client area and window scroll bars.
int frameEdge(NativeWindow* nw);
void layoutFrame(NativeWindow* nw);
void sendWindowPosChanged(NativeWindow* nw);
// The size limits of a top-level window from WM_GETMINMAXINFO and, with askSizing (once the window
// is shown), from what its WM_SIZING handler allows, so that the window system keeps them while
// the user drags a border.
void applyMinMax(NativeWindow* nw, bool askSizing = false);
// Gives a top-level window the outer rectangle it was asked for before it was shown, as soon as the
// window system reports the frame's margins (at once, or within a second for a window manager that
// decorates the window after mapping it).
// Whether the window manager's frame is part of the window's outer rectangle: for the one window
// without an owner (the main window). Owned windows (palettes, dialogs) are sized by their own area.
bool wmFrameCounted(const NativeWindow* nw);
void settlePendingOuter(NativeWindow* nw, bool afterStateChange = false);
// Whether an owned top-level window has one size (no sizing border), and sizing its frame by that
// rule.
bool fixedFrame(const NativeWindow* nw);
void sizeFrame(NativeWindow* nw, int width, int height);
// Keeps the window manager's frame margins of a window in its normal state (see normalMargins).
void rememberNormalMargins(NativeWindow* nw);

// Wires a window scroll bar to WM_HSCROLL / WM_VSCROLL.
void connectScrollBar(NativeWindow* nw, int bar);
