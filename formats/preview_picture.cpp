/*
 * Loads the preview image through loadPicture, after a size check for the formats that are decoded
 * whole.
 */
#include "formats/preview_picture.h"

#include "core/document.h"
#include "core/image32.h"
#include "formats/decode_limits.h"
#include "formats/picture_header.h"
#include "formats/picture_loader.h"

namespace {

// Formats whose preview is the whole picture, decoded in full.
bool decodedWhole(const std::string& ext)
{
    return ext == "png" || ext == "bmp" || ext == "jpg" || ext == "jpeg" || ext == "gif";
}

}  // namespace

bool loadPreviewPicture(const std::string& path, Image32& image)
{
    if (decodedWhole(fileExtensionLower(path))) {
        // Only the size is read here, so a picture over the limits is refused before loadPicture
        // spends time or memory on its pixels.
        int64_t w = 0, h = 0;
        if (!readPictureSizeFile(path, w, h)) return false;
        if (w > Document::MaxSize || h > Document::MaxSize || !documentFitsMachine(w, h, 1, 1)) return false;
    }
    bool alpha = false;
    return loadPicture(path, image, alpha);
}
