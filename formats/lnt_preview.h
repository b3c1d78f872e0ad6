#pragma once
// A document's stored preview reduced while it is inflated: one stored row at a time is summed into
// the reduced image, so that a 9000 × 9000 preview never lies in memory whole. The result is the
// box-filtered reduction Image32::stretchFrom gives of the whole preview.
#include <cstdint>
#include <string>

#include "formats/byte_source.h"

class Image32;

// The reduced size of width × height: the longer side becomes `side`, never enlarged, the other in
// proportion, at least one pixel.
void reducedSize(int32_t width, int32_t height, int32_t side, int32_t& outW, int32_t& outH);

// False when src is not a document with a preview, or the preview is damaged; out is then untouched.
bool readLntPreviewReduced(ByteSource& src, int32_t side, Image32& out);
bool readLntPreviewReducedFile(const std::string& path, int32_t side, Image32& out);
