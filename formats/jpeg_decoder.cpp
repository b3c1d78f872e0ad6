#include "formats/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <memory>
#include <new>

#include "core/image32.h"
#include "formats/decode_limits.h"

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void onError(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr, int) {}

// Progressive files can hold thousands of tiny scans, each a pass over every block of the
// components it covers; real pictures have a handful (about five passes per component). More than
// this many component passes (a scan counts once for each component in it) are refused as the scans
// arrive, which bounds the decoding of the largest picture to about a second of scans.
constexpr int kMaxComponentScans = 100;

// Counts the component passes of the scans that arrive.
struct ScanBudget {
    jpeg_progress_mgr pub;
    int lastScan = 0;
    int passes = 0;
};

void onProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* budget = reinterpret_cast<ScanBudget*>(cinfo->progress);
    if (d->input_scan_number != budget->lastScan) {
        budget->lastScan = d->input_scan_number;
        budget->passes += d->comps_in_scan > 0 ? d->comps_in_scan : 1;
    }
    if (budget->passes > kMaxComponentScans) onError(cinfo);
}

}  // namespace

namespace {

// Runs the library. img and cmykRow belong to the caller, so nothing that setjmp's frame owns is
// changed between setjmp and a longjmp from an error.
bool runDecode(const uint8_t* data, size_t size, Image32& img, std::unique_ptr<uint8_t[]>& cmykRow)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    ScanBudget progress;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Bounds the library's own buffers (progressive coefficients) for hostile headers.
    cinfo.mem->max_memory_to_use = 1L << 30;
    progress.pub.progress_monitor = onProgress;
    cinfo.progress = &progress.pub;
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        !pictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const int32_t w = int32_t(cinfo.output_width), h = int32_t(cinfo.output_height);
    if (!img.create(w, h)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cmyk) {
        cmykRow.reset(new (std::nothrow) uint8_t[size_t(w) * 4]);
        if (!cmykRow) {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    // Adobe's CMYK JPEGs store the inks inverted.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        int32_t y = int32_t(cinfo.output_scanline);
        uint32_t* dst = img.row(y);
        if (!cmyk) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(dst);
            jpeg_read_scanlines(&cinfo, &row, 1);
            for (int32_t x = 0; x < w; ++x) dst[x] |= 0xff000000u;
        } else {
            JSAMPROW row = cmykRow.get();
            jpeg_read_scanlines(&cinfo, &row, 1);
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = cmykRow.get() + size_t(x) * 4;
                int c = p[0], m = p[1], yy = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                uint32_t r = uint32_t(c * k / 255), g = uint32_t(m * k / 255), b = uint32_t(yy * k / 255);
                dst[x] = 0xff000000u | (r << 16) | (g << 8) | b;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, Image32& out)
{
    if (size < 4 || size > 0xffffffffu) return false;
    Image32 img;
    std::unique_ptr<uint8_t[]> cmykRow;
    if (!runDecode(data, size, img, cmykRow)) return false;
    out.swap(img);
    return true;
}
