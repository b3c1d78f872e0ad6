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

class DocumentPsdHandler final : public PsdLayerHandler {
public:
    explicit DocumentPsdHandler(Document& doc) : doc_(doc) {}
    bool reset = false;

    int begin(int width, int height, int layerCount) override
    {
        // Every size a document can have, as the writer writes it.
        if (width < 1 || height < 1 || width > Document::MaxSize || height > Document::MaxSize)
            return PsdBadSize;
        // The reader works with one 32-bit layer image at a time.
        if (!documentFitsMachine(width, height, layerCount, 1)) return PsdMemoryShort;
        if (!doc_.create(width, height, false)) return PsdFailed;
        reset = true;
        return PsdOk;
    }

    int layer(int index, const Image32& pixels, const std::string& name, int opacity, bool hidden) override
    {
        Layer* layer = doc_.appendLayer(false);
        if (!layer) return PsdFailed;
        layer->setName(name.c_str());
        layer->opacity = uint8_t((256 * opacity + 255) / 510);  // x 128 / 255, rounded half up
        layer->flags = hidden ? 0 : LayerFlagVisible;
        pixels.imageToPlane(layer->plane, true);
        tidyLayerMemory(layer->plane);  // a layer with little ink keeps it packed from the start
        return PsdOk;
    }

private:
    Document& doc_;
};

class DocumentPsdSource final : public PsdLayerSource {
public:
    DocumentPsdSource(const Document& doc, const std::function<void()>& step) : doc_(doc), step_(step) {}
    int layerCount() const override { return doc_.layerCount(); }
    void describe(int index, PsdLayerDescription& out) override
    {
        const Layer* l = doc_.layerFromBottom(index);
        out.name.assign(l->name, strnlen(l->name, LayerNameSize));
        out.opacity = (510 * l->opacity + 128) / 256;  // x 255 / 128, rounded half up
        out.blendMode = 0;
        out.hidden = !l->visible();
    }
    bool pixels(int index, Image32& out) override
    {
        const Layer* l = doc_.layerFromBottom(index);
        return out.planeToImageWithAlpha(l->plane, l->colour);
    }
    void layerDone(int) override
    {
        if (step_) step_();
    }

private:
    const Document& doc_;
    const std::function<void()>& step_;
};

}  // namespace

int readPsdLayersInto(ByteSource& src, Document& doc, bool& documentReset)
{
    DocumentPsdHandler handler(doc);
    int code = readLayeredPsd(src, handler);
    documentReset = handler.reset;
    return code;
}

int readPsdLayersInto(const std::string& path, Document& doc, bool& documentReset)
{
    documentReset = false;
    FileSource file;
    if (!file.open(path)) return PsdFailed;
    return readPsdLayersInto(file, doc, documentReset);
}

int readPsdDocument(ByteSource& src, Document& doc)
{
    bool reset = false;
    int code = readPsdLayersInto(src, doc, reset);
    if (code == PsdOk) {
        doc.nextLayerNumber = doc.layerCount();
        doc.select(0);
        return code;
    }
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

int readPsdForOpen(const std::string& path, Document& doc, bool& documentReset)
{
    return readPsdLayersInto(path, doc, documentReset);
}

}  // namespace

void registerPsdFormat()
{
    registerDocumentWriter("psd", &writePsdForSave);
    registerLayeredReader("psd", &readPsdForOpen);
    registerPictureReader("psd", &readPsdMergedForPicture);
}
