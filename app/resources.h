#pragma once
// Registers the program's resources with the window layer: the main menu 102, the image dialogs
// (114, 115, 118, 119), the version dialog 104 and the progress dialog 124. Idempotent.
void registerAppResources();

// Installs the accelerator table 103 for the main window.
struct NativeWindow;
void installAccelerators(NativeWindow* mainWindow);
