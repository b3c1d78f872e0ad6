#pragma once
// The palette windows of the program's current run, built on its application state, and their
// creation at start-up.
class ControlWindow;
class LayerWindow;
class PreviewWindow;
class ImageViewWindow;
class SizeListWindow;

ControlWindow& controlWindow();
LayerWindow& layerWindow();
PreviewWindow& previewWindow();
ImageViewWindow& imageViewWindow();
SizeListWindow& sizeListWindow();

// Creation steps (each creates its window hidden, owned by the main window, and connects the refresh
// hooks that other parts of the program call).
bool createControlWindow();
bool createLayerWindow();
bool createPreviewWindow();
bool createImageViewWindow();
bool createSizeListWindow();
