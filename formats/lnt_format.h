#pragma once
// The native document file (.lnt): a 23-byte header, an optional zlib-compressed preview of the
// composite, and one record per layer (bottom first) with zlib or zero-run density data.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/byte_sink.h"
#include "formats/byte_source.h"

class Document;
class Image32;

struct LntWriteOptions {
    bool zeroRun = false;                // zero-run layers (encoding byte 1) and never a preview
    bool omitPreview = false;            // preview size 0 in a zlib save (SaveFlag bit 0)
    uint32_t imageBkCol = 0x00ffffff;    // paper of the preview composite (ImageBkCol)
    std::function<void()> progressStep;  // called after each layer record, may be empty
    // Threads that compress zlib layers ahead of the writer; 1 = compress in turn. The file's bytes
    // are the same either way.
    int threads = 1;
};

// Writes the document. False on any failure (memory, deflate, a write error). The file variant
// replaces the target only when everything was written; otherwise an existing file stays.
bool writeLnt(ByteSink& sink, const Document& doc, const LntWriteOptions& options);
bool writeLntFile(const std::string& path, const Document& doc, const LntWriteOptions& options);

// What a read of a damaged file could not take whole.
struct LntDamage {
    std::vector<int> incompleteLayers;  // indices from the top; what is missing of them is empty
    int missingLayers = 0;              // records the header announces that the file does not hold
    bool any() const { return !incompleteLayers.empty() || missingLayers > 0; }
};

// Reads a document into doc. A file with a wrong magic or version, a short header, a preview block
// that runs past the end or a size outside 1..9000 fails with doc untouched. A failure after that
// (beyond the 200-layer limit, memory) leaves doc as a blank 400 × 400 document with one layer.
// A layer count of 0 opens as one blank layer. documentReset (optional) tells whether doc was
// reset, that is, replaced by the read.
// Damage in the layer records (a stream that ends early or is broken, a file cut off) fails the
// same way when damage is null. With damage given, the read keeps what the file still holds: every
// layer up to the damage, the readable rows of a damaged layer (the rest empty), later layers whose
// records are intact; it succeeds and says in damage what was incomplete. A file that ends before
// its first layer record still fails.
// memoryShort (optional) is set when the document was refused before it was built because the
// machine cannot give the memory it needs; doc is then untouched.
bool readLnt(ByteSource& src, Document& doc, bool* documentReset = nullptr, LntDamage* damage = nullptr,
             bool* memoryShort = nullptr);
bool readLntFile(const std::string& path, Document& doc, bool* documentReset = nullptr,
                 LntDamage* damage = nullptr, bool* memoryShort = nullptr);

// Decodes only the stored preview into image (width × height). Fails when there is none.
bool readLntPreview(ByteSource& src, Image32& image);
// Reads the header up to the stored preview: the document's size (checked against the document
// limit) and the preview's compressed length, src left at the preview. False for a file that is
// not a document or has no preview.
bool readLntPreviewHeader(ByteSource& src, int32_t& width, int32_t& height, uint32_t& previewSize);
bool readLntPreviewFile(const std::string& path, Image32& image);
