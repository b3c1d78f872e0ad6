#pragma once
// Plug-in point for formats that live in modules of their own (PSD, JPEG). Such a module provides
// one registration function that the application (and the command-line tool) calls once at start-up
// before any open or save, for example:
//
//   void registerPsdFormat() {
//       registerDocumentWriter("psd", &writePsdForSave);      // layered save
//       registerLayeredReader("psd", &readPsdForOpen);        // layered open
//       registerPictureReader("psd", &readPsdMergedPicture);  // merged image for previews
//   }
//
// Extensions are given in lower case without the dot. A later registration for the same extension
// replaces the earlier one. Lookups are safe from the save worker thread.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

class Document;
class Image32;

// Values the save job takes from the settings.
// SaveFlag bit: native files are written without their preview image.
constexpr uint16_t kSaveFlagNoPreview = 0x0001;

struct SaveSettings {
    int pngComp = 6;                   // PNGComp, 0..9
    int jpegQuality = 85;              // JPEGQua, 1..100
    uint16_t saveFlag = 0;             // SaveFlag (kSaveFlagNoPreview)
    uint32_t imageBkCol = 0x00ffffff;  // ImageBkCol, paper of every flattened composite
    // Threads compressing the layers of lnt and tnr saves: one per core.
    int threads = std::max(1, int(std::thread::hardware_concurrency()));
    int settleMs = 0;  // pause after the writer returns (the progress dialog's 100)
    // The extension naming the format to write; empty: the path's own.
    std::string format;
};

// Writes the whole document (layered formats). progressStep is called once per layer; may be empty.
using DocumentWriterFn = bool (*)(const std::string& path, const Document& doc, const SaveSettings& settings,
                                  const std::function<void()>& progressStep);
// Writes the flattened composite (picture formats).
using CompositeWriterFn = bool (*)(const std::string& path, const Image32& composite,
                                   const SaveSettings& settings);
// What a layered reader tells besides its code.
struct LayeredReadState {
    // Set once the reader has reset the document (from then on a failure leaves the layers added so
    // far).
    bool documentReset = false;
    // Some layer was converted from pixels of varying colour into density (their lightness): the
    // document came from a picture with colour, and writing it back loses that colour.
    bool colourPicture = false;
};
// Reads a layered document. Returns 0 on success, 1 when the picture is too small or too large, -1
// when the file cannot be opened, memory ran short or a layer could not be added, -2 on a format
// error, -3 when the colour format is not supported.
using LayeredReaderFn = int (*)(const std::string& path, Document& doc, LayeredReadState& state);
// Decodes a picture (for previews and opening a picture as a document).
using PictureReaderFn = bool (*)(const std::string& path, Image32& out);

void registerDocumentWriter(std::string_view ext, DocumentWriterFn fn);
void registerCompositeWriter(std::string_view ext, CompositeWriterFn fn);
void registerLayeredReader(std::string_view ext, LayeredReaderFn fn);
void registerPictureReader(std::string_view ext, PictureReaderFn fn);

// Registered functions, or null.
DocumentWriterFn findDocumentWriter(std::string_view ext);
CompositeWriterFn findCompositeWriter(std::string_view ext);
LayeredReaderFn findLayeredReader(std::string_view ext);
PictureReaderFn findPictureReader(std::string_view ext);
