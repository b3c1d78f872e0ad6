#pragma once

// Shared declarations of the standard controls: each control family (controls_*.cpp) builds its
// widgets and answers its messages; controls.cpp picks the family by window class and dispatches.

#include <QString>

#include "platform/controls.h"
#include "platform/native_p.h"

class QWidget;

inline const char* textArg(LParam l)
{
    return l ? reinterpret_cast<const char*>(l) : "";
}

// The end of a family's message switch: the message is not one of the family's.
inline LResult notAnswered(NativeWindow* nw)
{
    nw->unanswered = true;
    return 0;
}

// Creation: set nw->kind (and nw->control where the family keeps state) and return the widget.
QWidget* createButtonControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createStaticControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createEditControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createUpDownControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createComboBoxControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createListBoxControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createListViewControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createScrollBarControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createProgressControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createTabControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createToolbarControl(NativeWindow* nw, const QString& text, QWidget* parent);
QWidget* createTooltipControl(NativeWindow* nw, const QString& text, QWidget* parent);

// Message procedures of each family, called from standardControlProc.
LResult buttonProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
LResult staticProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
LResult editProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
LResult upDownProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
LResult comboProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
LResult listProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
LResult listViewProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
LResult progressProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
LResult tabProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
LResult toolbarProc(NativeWindow* nw, unsigned m, WParam w, LParam l);
