#pragma once
// The sibling program's document file (.tnr): header, an uncompressed thumbnail of the composite
// (fitted into 90 × 90), and one zlib-compressed 32-bit image per layer whose transparency is the
// layer's density.
#include <cstdint>
#include <functional>
#include <string>

#include "formats/byte_sink.h"
#include "formats/byte_source.h"

class Document;
class Image32;

// Thumbnail size for a canvas: the canvas itself when it fits 90 × 90, else fitted into it keeping
// the proportions (a side may come out 0, which makes the save fail).
void tnrThumbnailSize(int width, int height, int& tw, int& th);
// False when a side of that thumbnail would be 0: such a canvas cannot be saved in this format.
bool tnrThumbnailPossible(int width, int height);

// Writes the document. False on any failure (memory, a thumbnail side of 0, deflate, a write
// error); the file variant then leaves no new file and an existing one untouched.
// threads > 1 compresses layers ahead on that many threads (each with a layer image of its own);
// the bytes are the same.
bool writeTnr(ByteSink& sink, const Document& doc, uint32_t imageBkCol,
              const std::function<void()>& progressStep, int threads = 1);
bool writeTnrFile(const std::string& path, const Document& doc, uint32_t imageBkCol,
                  const std::function<void()>& progressStep, int threads = 1);

// Reads a document. Wrong magic or version, a short or inconsistent header (header size below 10,
// layer info size below 35), a thumbnail block past the end or a size outside 1..9000 fail with doc
// untouched; a later failure leaves the blank 400 × 400 one-layer document. A layer count of 0
// opens as one blank layer. Only the visible bit of the flags is kept; line colours are black.
// documentReset (optional) tells whether doc was reset, that is, replaced by the read.
// memoryShort as for readLnt.
bool readTnr(ByteSource& src, Document& doc, bool* documentReset = nullptr, bool* memoryShort = nullptr);
bool readTnrFile(const std::string& path, Document& doc, bool* documentReset = nullptr,
                 bool* memoryShort = nullptr);

// The stored thumbnail, tw × th pixels as they stand in the file.
bool readTnrThumbnail(ByteSource& src, Image32& image);
bool readTnrThumbnailFile(const std::string& path, Image32& image);
