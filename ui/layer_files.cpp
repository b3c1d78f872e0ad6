/*
 * Turns a picture file into a new layer and a layer into a PNG. Loading reads the file before it
 * touches the document, so an unreadable picture leaves the layers as they were.
 */
#include "ui/layer_files.h"

#include "core/document.h"
#include "core/image32.h"
#include "core/layer.h"
#include "formats/picture_loader.h"
#include "formats/png_export.h"
#include "platform/system.h"

namespace {
// The colour of the most opaque pixel (the first of them in memory order); black without ink.
uint32_t inkColour(const Image32& image)
{
    uint32_t best = 0, colour = 0;
    const size_t n = image.pixelCount();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t a = image.pixels[i] >> 24;
        if (a > best) {
            best = a;
            colour = image.pixels[i] & 0xffffff;
            if (a == 255) break;
        }
    }
    return colour;
}
}  // namespace

std::string layerNameFromPath(const std::string& path)
{
    size_t start = path.find_last_of("/\\");
    start = start == std::string::npos ? 0 : start + 1;
    std::string name = path.substr(start);
    const size_t dot = name.rfind('.');
    // Only the last extension goes, so "a.b.png" gives "a.b". A leading dot is kept, or ".png"
    // would give an empty name.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    Layer cut;
    cut.setName(uiToSjis(name).c_str());
    return cut.name;
}

LayerLoad loadLayerFromPicture(Document& doc, const std::string& path)
{
    Image32 image;
    bool hasAlpha = false;
    if (!loadPicture(path, image, hasAlpha)) return LayerLoad::unreadable;
    {
        // The quiet scope covers just the creation of the layer; listeners are notified below,
        // once its pixels, colour and name are in place.
        Document::QuietSteps quiet(doc);
        if (!doc.newLayer(false, true)) return LayerLoad::noLayer;
    }
    image.imageToPlane(doc.current->plane, hasAlpha);
    doc.current->colour = hasAlpha ? inkColour(image) : 0;
    doc.current->setName(layerNameFromPath(path).c_str());
    doc.notify(RefreshStack);
    return LayerLoad::ok;
}

bool saveLayerAsPng(const Layer& layer, const std::string& path)
{
    return writeLayerRgbaPng(path, layer.plane, layer.colour);
}
