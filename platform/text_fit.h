#pragma once
// Test support: the texts a window shows and whether each fits its control.
#include <string>
#include <vector>

#include "platform/win_types.h"

// Every text a window and its child windows show: titles, labels, buttons and group titles, tab and
// column headers, and the items of lists and drop-downs.
std::vector<std::string> shownTexts(WindowHandle window);

// The labels, check boxes, radio buttons, buttons and group titles of a window and its child windows
// whose text does not fit the control in the control's font: a label wrapped at its width must keep
// within both, the others must hold their text on one line.
// The items of lists' columns and of drop-downs must not need an ellipsis either. One
// "id N: text (needs W x H, has W x H)" line each.
std::vector<std::string> unfitControlTexts(WindowHandle window);

// Writes what the window shows as a PNG picture; false when it cannot.
bool saveWindowPicture(WindowHandle window, const std::string& path);
