#pragma once
// The preview and image view windows as process-wide objects on the application state, and the
// shell side they talk to.
class PreviewWindow;
class ImageViewWindow;

PreviewWindow& previewWindow();
ImageViewWindow& imageViewWindow();

// Creation steps: each creates its window hidden, owned by the main window, registers it for
// placement and connects the refresh hooks.
bool createPreviewWindow();
bool createImageViewWindow();
