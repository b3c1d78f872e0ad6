/*
 * Decodes a GIF held in memory down to its first frame. decodeGif opens giflib on a MemoryInput
 * cursor, and findFirstImage walks the records to the first image descriptor, noting the
 * transparent index on the way. Only then are the image sizes and colour maps in the GifFileType
 * valid, and the pixel rows must be read next because the stream runs forward only. Palette
 * indices become 32-bit pixels through a lookup table. The picture is built in a local image and
 * swapped into the caller's at the end.
 */
#include "formats/gif_decoder.h"

#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <new>

#include "core/image32.h"
#include "formats/decode_limits.h"

namespace {

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int readMemory(GifFileType* gif, GifByteType* buf, int n)
{
    // pos never passes size, so the subtraction cannot wrap. At the end of the data the count
    // returned is shorter than n, which is how giflib learns that the input ran out.
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    if (n <= 0) return 0;
    size_t left = in->size - in->pos;
    size_t take = size_t(n) < left ? size_t(n) : left;
    std::memcpy(buf, in->data + in->pos, take);
    in->pos += take;
    return int(take);
}

// Deleter for unique_ptr, so that each early return in decodeGif closes the giflib handle.
struct GifCloser {
    void operator()(GifFileType* g) const
    {
        int err;
        DGifCloseFile(g, &err);
    }
};

// Reads records up to the first image; returns its transparent index (-1 for none) through the
// last graphic control extension in front of it.
bool findFirstImage(GifFileType* gif, int& transparent)
{
    transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE:
                return DGifGetImageDesc(gif) != GIF_ERROR;
            case EXTENSION_RECORD_TYPE: {
                int code;
                GifByteType* ext;
                if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
                // ext[0] is the length of the sub-block and its data starts at ext + 1; a control
                // block needs four bytes.
                if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                    GraphicsControlBlock gcb;
                    if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                        transparent = gcb.TransparentColor;
                }
                // The remaining sub-blocks must be consumed before the next record type can be
                // read; ext becomes null at the terminator.
                while (ext) {
                    if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
                }
                break;
            }
            case TERMINATE_RECORD_TYPE:
            default:
                return false;
        }
    }
}

}  // namespace

bool decodeGif(const uint8_t* data, size_t size, Image32& out)
{
    MemoryInput in{data, size, 0};
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&in, readMemory, &err));
    if (!gif) return false;
    int transparent;
    if (!findFirstImage(gif.get(), transparent)) return false;
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) return false;
    int32_t sw = gif->SWidth, sh = gif->SHeight;
    if (sw <= 0 || sh <= 0) {
        sw = d.Width;
        sh = d.Height;
    }
    // The canvas and the frame are checked separately, because the frame width also sizes the line
    // buffer and a frame may be larger than its screen.
    if (d.Width <= 0 || d.Height <= 0 || !pictureSizeAllowed(uint64_t(sw), uint64_t(sh)) ||
        !pictureSizeAllowed(uint64_t(d.Width), uint64_t(d.Height)))
        return false;

    uint32_t lut[256];
    for (int i = 0; i < 256; ++i) {
        // Entries beyond the colour map repeat colour 0, so that every byte value can index the
        // table.
        const GifColorType& c = map->Colors[i < map->ColorCount ? i : 0];
        lut[i] = 0xff000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
    }
    // Opaque entries have 255 in the top byte and are never 0, so 0 can mark the pixels that the
    // drawing loop skips.
    if (transparent >= 0 && transparent < 256) lut[transparent] = 0;

    Image32 img;
    if (!img.create(sw, sh)) return false;
    std::memset(img.pixels, 0, img.pixelCount() * 4);
    std::unique_ptr<GifPixelType[]> line(new (std::nothrow) GifPixelType[size_t(d.Width)]);
    if (!line) return false;

    // Rows in file order; interlaced frames come in four passes.
    static const int kStart[4] = {0, 4, 2, 1};
    // With 10 rows the passes deliver rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
    static const int kStep[4] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int start = d.Interlace ? kStart[pass] : 0;
        int step = d.Interlace ? kStep[pass] : 1;
        for (int r = start; r < d.Height; r += step) {
            // A row that falls outside the canvas is still decoded, since the rows after it follow
            // in the same compressed stream.
            if (DGifGetLine(gif.get(), line.get(), d.Width) == GIF_ERROR) return false;
            int64_t y = int64_t(d.Top) + r;
            if (y < 0 || y >= sh) continue;
            uint32_t* dst = img.row(int32_t(y));
            for (int x = 0; x < d.Width; ++x) {
                int64_t px = int64_t(d.Left) + x;
                if (px < 0 || px >= sw) continue;
                uint32_t c = lut[line[size_t(x)]];
                if (c) dst[px] = c;
            }
        }
    }
    out.swap(img);
    return true;
}
