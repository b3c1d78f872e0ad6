/*
 * Picks a decoder by the lower-case extension and reports success, transparency and, for PNG, a
 * reason for failure. PNG is read as a stream into a raster and then converted, while BMP, JPEG
 * and GIF are first read whole into memory. Extensions not handled here go to the format registry.
 */
#include "formats/picture_loader.h"

#include "core/image32.h"
#include "formats/bmp_decoder.h"
#include "formats/byte_source.h"
#include "formats/format_registry.h"
#include "formats/gif_decoder.h"
#include "formats/jpeg_decoder.h"
#include "formats/lnt_format.h"
#include "formats/png_reader.h"
#include "formats/tnr_format.h"

namespace {

// Whole-file decoders read at most this much.
constexpr uint64_t kMaxPictureFile = uint64_t(1) << 30;

template <typename Decode>
bool decodeWholeFile(const std::string& path, Image32& image, Decode&& decode)
{
    std::string bytes;
    if (!readWholeFileBytes(path, bytes, kMaxPictureFile)) return false;
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image);
}

bool loadPng(const std::string& path, Image32& image, bool& hasAlpha, PictureError* why)
{
    FileSource src;
    PngRaster raster;
    if (!src.open(path) || !readPngRaster(src, raster, why)) return false;
    Image32 img;
    if (!img.create(int32_t(raster.width), int32_t(raster.height))) {
        if (why) *why = PictureError::MemoryShort;
        return false;
    }
    // The pixels go into a local image that is swapped in last, so a failure above leaves the
    // caller's image as it was.
    pngRasterToBgra(raster, img.bytes());
    image.swap(img);
    hasAlpha = raster.bitsPerPixel == 32;
    return true;
}

}  // namespace

std::string fileExtensionLower(std::string_view path)
{
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: "a.b/file" has no extension, while
    // "a.b/file.PNG" gives "png".
    size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string();
    std::string ext(path.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

bool loadPicture(const std::string& path, Image32& image, bool& hasAlpha, PictureError* why)
{
    // Cleared first because only the PNG branch passes it on; a failure in another branch
    // therefore leaves None.
    if (why) *why = PictureError::None;
    const std::string ext = fileExtensionLower(path);
    bool alpha = false;
    bool ok = false;
    if (ext == "lnt") {
        ok = readLntPreviewFile(path, image);
    } else if (ext == "tnr") {
        ok = readTnrThumbnailFile(path, image);
    } else if (ext == "png") {
        ok = loadPng(path, image, alpha, why);
    } else if (ext == "bmp") {
        ok = decodeWholeFile(path, image, decodeBmp);
    } else if (ext == "jpg" || ext == "jpeg") {
        ok = decodeWholeFile(path, image, decodeJpeg);
    } else if (ext == "gif") {
        ok = decodeWholeFile(path, image, decodeGif);
    } else if (PictureReaderFn reader = findPictureReader(ext)) {
        ok = reader(path, image);
    }
    // The caller's flag changes only on success, and becomes false for every format but PNG.
    if (ok) hasAlpha = alpha;
    return ok;
}
