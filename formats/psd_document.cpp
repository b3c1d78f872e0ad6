/*
 * Connects Document to the PSD reader and writer through two adapters: DocumentPsdHandler builds
 * layers from what readLayeredPsd delivers, and DocumentPsdSource hands layers to writePsd. The
 * reading functions all end in the ByteSource form of readPsdLayersInto, which also reports
 * whether the document was replaced; readPsdDocument adds the repair after a failure. Writing
 * flattens the document first, because writePsd takes the merged image along with the layers.
 * registerPsdFormat makes these paths available under "psd".
 */
#include "formats/psd_document.h"

#include <cstring>

#include "core/layer_memory.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/decode_limits.h"
#include "formats/format_registry.h"
#include "formats/psd_reader.h"
#include "formats/psd_writer.h"

namespace {

// Receives the picture size in begin, then one call of layer for each decoded layer. The two
// public flags are read by readPsdLayersInto once the reader has returned.
class DocumentPsdHandler final : public PsdLayerHandler {
public:
    explicit DocumentPsdHandler(Document& doc) : doc_(doc) {}
    bool reset = false;
    bool colourPicture = false;

    int begin(int width, int height, int layerCount) override
    {
        // Every size a document can have, as the writer writes it.
        if (width < 1 || height < 1 || width > Document::MaxSize || height > Document::MaxSize)
            return PsdBadSize;
        // More layers than a document holds: refused before any is decoded.
        if (layerCount > Document::MaxLayers) return PsdFailed;
        // The reader holds the channel bytes of a few layers besides the planes it fills.
        if (!documentFitsMachine(width, height, layerCount, 1)) return PsdMemoryShort;
        // The checks above return before doc_ is touched, so while reset is false after one of
        // them the old document is still whole.
        if (!doc_.create(width, height, false)) return PsdFailed;
        reset = true;
        return PsdOk;
    }

    // A layer with little ink keeps it packed from the start.
    void settle(PsdLayerPixels& pixels) override { tidyLayerMemory(pixels.density); }

    int layer(int, PsdLayerPixels& pixels, const std::string& name, int opacity, bool hidden) override
    {
        Layer* layer = doc_.appendLayer(false);
        if (!layer) return PsdFailed;
        layer->setName(name.c_str());
        // 255 gives 65535 / 510 = 128 and 128 gives 33023 / 510 = 64, so full opacity is 128 in a
        // layer.
        layer->opacity = uint8_t((256 * opacity + 255) / 510);  // x 128 / 255, rounded half up
        layer->flags = hidden ? 0 : LayerFlagVisible;
        layer->colour = pixels.colour;
        // Swapping hands the decoded plane over without copying its pixels; pixels.density is left
        // with the new layer's plane.
        layer->plane.swap(pixels.density);
        // One layer with lost colour is enough to set the flag for the whole file.
        colourPicture = colourPicture || pixels.lostColour;
        return PsdOk;
    }

private:
    Document& doc_;
};

// Holds references to the document and the step function, so both must outlive it, and the
// document must not change while writePsd runs.
class DocumentPsdSource final : public PsdLayerSource {
public:
    DocumentPsdSource(const Document& doc, const std::function<void()>& step) : doc_(doc), step_(step) {}
    int layerCount() const override { return doc_.layerCount(); }
    void describe(int index, PsdLayerDescription& out) override
    {
        const Layer* l = doc_.layerFromBottom(index);
        // strnlen stops at LayerNameSize, so a name that fills its field without a terminator is
        // not read past the end.
        out.name.assign(l->name, strnlen(l->name, LayerNameSize));
        // The inverse of the scaling in DocumentPsdHandler: 128 gives 65408 / 256 = 255 and 64
        // gives 128, which reads back as 64.
        out.opacity = (510 * l->opacity + 128) / 256;  // x 255 / 128, rounded half up
        out.blendMode = 0;
        out.hidden = !l->visible();
    }
    PsdLayerInk ink(int index) override
    {
        const Layer* l = doc_.layerFromBottom(index);
        return PsdLayerInk{&l->plane, l->colour};
    }
    void layerDone(int) override
    {
        // Calling an empty std::function throws, so a caller without progress may pass one.
        if (step_) step_();
    }

private:
    const Document& doc_;
    const std::function<void()>& step_;
};

}  // namespace

int readPsdLayersInto(ByteSource& src, Document& doc, LayeredReadState& state)
{
    DocumentPsdHandler handler(doc);
    const int code = readLayeredPsd(src, handler);
    // Both flags are passed on for failures too, since a read may stop after the document was
    // already replaced.
    state.documentReset = handler.reset;
    state.colourPicture = handler.colourPicture;
    return code;
}

int readPsdLayersInto(const std::string& path, Document& doc, LayeredReadState& state)
{
    // Cleared first, so a file that cannot be opened reports an untouched document.
    state = LayeredReadState{};
    FileSource file;
    if (!file.open(path)) return PsdFailed;
    return readPsdLayersInto(file, doc, state);
}

int readPsdLayersInto(const std::string& path, Document& doc, bool& documentReset)
{
    LayeredReadState state;
    const int code = readPsdLayersInto(path, doc, state);
    documentReset = state.documentReset;
    return code;
}

int readPsdDocument(ByteSource& src, Document& doc)
{
    LayeredReadState state;
    int code = readPsdLayersInto(src, doc, state);
    const bool reset = state.documentReset;
    if (code == PsdOk) {
        doc.nextLayerNumber = doc.layerCount();
        doc.select(0);
        return code;
    }
    // A failure after the reset has already cost the old document. Layers decoded so far are kept
    // and one is selected; with none, a new 400 x 400 document takes its place. The error code is
    // returned either way.
    if (reset) {
        if (doc.layerCount() == 0)
            doc.create(400, 400, true);
        else
            doc.select(0);
    }
    return code;
}

int readPsdDocument(const std::string& path, Document& doc)
{
    FileSource file;
    if (!file.open(path)) return PsdFailed;
    return readPsdDocument(file, doc);
}

bool writePsdDocument(ByteSink& sink, const Document& doc, uint32_t imageBkCol,
                      const std::function<void()>& progressStep)
{
    Image32 composite;
    if (!flatten(doc, composite, imageBkCol)) return false;
    DocumentPsdSource source(doc, progressStep);
    return writePsd(sink, source, composite);
}

bool writePsdDocument(const std::string& path, const Document& doc, uint32_t imageBkCol,
                      const std::function<void()>& progressStep)
{
    // The composite and the buffers come before the file, so a failure there leaves nothing behind.
    Image32 composite;
    if (!flatten(doc, composite, imageBkCol)) return false;
    FileSink file;
    if (!file.open(path)) return false;
    DocumentPsdSource source(doc, progressStep);
    // The file is committed only after a complete write; any failure goes through abort.
    if (!writePsd(file, source, composite)) {
        file.abort();
        return false;
    }
    return file.commit();
}

namespace {

bool writePsdForSave(const std::string& path, const Document& doc, const SaveSettings& settings,
                     const std::function<void()>& progressStep)
{
    return writePsdDocument(path, doc, settings.imageBkCol, progressStep);
}

bool readPsdMergedForPicture(const std::string& path, Image32& out)
{
    return readPsdMergedImage(path, out);
}

int readPsdForOpen(const std::string& path, Document& doc, LayeredReadState& state)
{
    // Uses the plain layer read, so selecting a layer and repairing a half-read document are left
    // to the caller, guided by state.
    return readPsdLayersInto(path, doc, state);
}

}  // namespace

void registerPsdFormat()
{
    // Opening takes the layers, while reading the file as a picture takes the merged image.
    registerDocumentWriter("psd", &writePsdForSave);
    registerLayeredReader("psd", &readPsdForOpen);
    registerPictureReader("psd", &readPsdMergedForPicture);
}
