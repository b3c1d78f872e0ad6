#pragma once
// The document side of the PSD reader and writer.
#include <cstdint>
#include <functional>
#include <string>

#include "formats/format_registry.h"

class ByteSink;
class ByteSource;
class Document;

// Reads a layered PSD into the document and completes it. Layers come in by what they hold: one
// colour keeps its transparency as density and becomes the line colour, varying colours convert as a
// picture does (see formats/psd_layer_pixels.h). On success the next layer number is the
// layer count and the top layer is selected. On failure the document is untouched when the file was
// refused before any layer was read; otherwise it keeps the layers read so far with the top one
// selected, or is reset to 400 x 400 with one layer when it has none. Returns a PsdResult code.
int readPsdDocument(ByteSource& src, Document& doc);
int readPsdDocument(const std::string& path, Document& doc);

// The read alone, without completing the document: state tells whether the document was reset
// (from then on a failure leaves the layers read so far) and whether layers of varying colour were
// converted into density (the document came from a picture with colour). The layered reader
// registered for the open dispatch, which completes the document itself.
int readPsdLayersInto(ByteSource& src, Document& doc, LayeredReadState& state);
int readPsdLayersInto(const std::string& path, Document& doc, LayeredReadState& state);
int readPsdLayersInto(const std::string& path, Document& doc, bool& documentReset);

// Writes the document: every layer as a full-canvas layer (line colour where there is ink, white
// elsewhere, density as transparency) and the flattened picture over imageBkCol (forced opaque).
// progressStep (may be empty) is called after each layer.
bool writePsdDocument(ByteSink& sink, const Document& doc, uint32_t imageBkCol,
                      const std::function<void()>& progressStep);
// The same into a file that is replaced only when everything was written.
bool writePsdDocument(const std::string& path, const Document& doc, uint32_t imageBkCol,
                      const std::function<void()>& progressStep);

// Registers the PSD reader, merged-image reader and writer with the open/save dispatch
// (formats/format_registry.h). Call once at start-up.
void registerPsdFormat();
