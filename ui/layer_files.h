#pragma once
// One layer to and from a picture file.
#include <string>

class Document;
struct Layer;

// The layer name a file gives: its name without folder and extension, as Shift-JIS cut to 31 bytes
// without splitting a double-byte character.
std::string layerNameFromPath(const std::string& pathUtf8);

// Reads the picture and, only when that worked, makes a new layer above the current one from it: the
// density from the alpha of an RGBA PNG (its colour from the most opaque pixel, so that a saved layer
// comes back in its colour), else from the luminance in black. Fails when the picture cannot be read
// or the layer cannot be made; the stack is then unchanged. Records the new layer for undo.
enum class LayerLoad { ok, unreadable, noLayer };
LayerLoad loadLayerFromPicture(Document& doc, const std::string& pathUtf8);

// Writes the layer as a 32-bit PNG: its colour everywhere, its density as alpha.
bool saveLayerAsPng(const Layer& layer, const std::string& pathUtf8);
