#include "formats/document_io.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/atomic_file.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "formats/blank_document.h"
#include "formats/bmp_writer.h"
#include "formats/content_kind.h"
#include "formats/decode_limits.h"
#include "formats/jpeg_encoder.h"
#include "formats/lnt_format.h"
#include "formats/picture_header.h"
#include "formats/picture_colour.h"
#include "formats/picture_loader.h"
#include "formats/png_export.h"
#include "formats/tnr_format.h"

std::string stripEnclosingQuotes(std::string_view path)
{
    if (path.size() >= 3 && path.front() == '"') return std::string(path.substr(1, path.size() - 2));
    return std::string(path);
}

namespace {

OpenResult finish(OpenResult r, OpenStatus status, bool replaced)
{
    r.status = status;
    r.documentReplaced = replaced;
    return r;
}

OpenResult openLayered(OpenResult r, LayeredReaderFn reader, Document& doc)
{
    LayeredReadState state;
    int code = reader(r.path, doc, state);
    const bool reset = state.documentReset;
    r.colourPicture = state.colourPicture;
    if (code == 0) {
        if (doc.layerCount() == 0 && !doc.appendLayer(false)) {
            resetToBlankDocument(doc);
            return finish(r, OpenStatus::ReadFailed, true);
        }
        doc.nextLayerNumber = doc.layerCount();
        doc.select(0);
        return finish(r, OpenStatus::Ok, true);
    }
    if (reset) {
        // Keep the layers read so far, the top one current; none at all gives the blank document.
        if (doc.layerCount() == 0)
            resetToBlankDocument(doc);
        else
            doc.select(0);
    }
    OpenStatus status = code == -4   ? OpenStatus::MemoryShort
                        : code == -3 ? OpenStatus::PsdNotRgb8
                        : code == -2 ? OpenStatus::PsdFormatError
                        : code == 1  ? OpenStatus::PsdSizeOutOfRange
                                     : OpenStatus::ReadFailed;
    return finish(r, status, reset);
}

// A damaged native file opens with what it still holds; the result says what is incomplete.
OpenResult openNative(OpenResult r, Document& doc)
{
    bool reset = false, memoryShort = false;
    LntDamage damage;
    if (!readLntFile(r.path, doc, &reset, &damage, &memoryShort))
        return finish(r, memoryShort ? OpenStatus::MemoryShort : OpenStatus::ReadFailed, reset);
    if (!damage.any()) return finish(r, OpenStatus::Ok, true);
    r.incompleteLayers = std::move(damage.incompleteLayers);
    r.missingLayers = damage.missingLayers;
    return finish(r, OpenStatus::Damaged, true);
}

OpenResult openPicture(OpenResult r, Document& doc)
{
    int64_t w = 0, h = 0;
    if (!readPictureSizeFile(r.path, w, h)) return finish(r, OpenStatus::ReadFailed, false);
    if (w > Document::MaxSize || h > Document::MaxSize) return finish(r, OpenStatus::TooLarge, false);
    // The decoded picture is held beside the document while it becomes the layer.
    if (!documentFitsMachine(w, h, 1, 1)) return finish(r, OpenStatus::MemoryShort, false);
    if (!doc.create(int32_t(w), int32_t(h), true)) {
        // Not enough memory for the picture's size; create() left the document as it was, and the
        // blank 400 × 400 one replaces it only if it can be made.
        bool replaced = doc.create(400, 400, true);
        return finish(r, OpenStatus::ReadFailed, replaced);
    }
    Image32 image;
    bool hasAlpha = false;
    // The decoder must have read the picture whose size was checked; anything else is a file that
    // tells the size check one thing and the decoder another.
    if (!loadPicture(r.path, image, hasAlpha, &r.pictureError) || image.width != w || image.height != h ||
        doc.layerCount() < 1)
        return finish(r, OpenStatus::ReadFailed, true);  // the blank document of the picture's size
    r.colourPicture = pictureHasColour(image, hasAlpha);
    image.imageToPlane(doc.layers[0]->plane, hasAlpha);
    return finish(r, OpenStatus::Ok, true);
}

// The extension names the format; a name without a known one is told by the file's first bytes.
std::string openKind(const std::string& path)
{
    const std::string ext = fileExtensionLower(path);
    for (const char* known : {"lnt", "tnr", "psd", "png", "bmp", "jpg", "jpeg", "gif"})
        if (ext == known) return ext;
    const std::string kind = contentKindOfFile(path);
    return kind.empty() ? ext : kind;
}

OpenResult openByExtension(OpenResult r, Document& doc)
{
    const std::string ext = openKind(r.path);
    if (ext == "lnt") return openNative(r, doc);
    if (ext == "tnr") {
        bool reset = false, memoryShort = false;
        const bool ok = readTnrFile(r.path, doc, &reset, &memoryShort);
        const OpenStatus status = ok            ? OpenStatus::Ok
                                  : memoryShort ? OpenStatus::MemoryShort
                                                : OpenStatus::ReadFailed;
        return finish(r, status, reset);
    }
    if (LayeredReaderFn reader = findLayeredReader(ext)) return openLayered(r, reader, doc);
    if (ext == "psd") return finish(r, OpenStatus::ReadFailed, false);  // no PSD module in this build
    return openPicture(r, doc);
}

}  // namespace

OpenResult openDocumentFile(std::string_view rawPath, Document& doc)
{
    OpenResult r;
    r.path = stripEnclosingQuotes(rawPath);
    // The readers leave every layer they read where the layer memory policy puts it.
    return openByExtension(std::move(r), doc);
}

namespace {

bool saveComposite(const std::string& path, const std::string& ext, const Document& doc,
                   const SaveSettings& settings, SaveProgress* progress)
{
    if (progress) progress->setRange(2);
    Image32 composite;
    bool ok = flatten(doc, composite, settings.imageBkCol);
    if (progress) progress->step();
    if (ok) {
        if (ext == "bmp") {
            ok = writeCompositeBmpFile(path, composite);
        } else if (ext == "png") {
            ok = writeCompositePng(path, composite, std::clamp(settings.pngComp, 0, 9));
        } else {
            // Only the JPEG writer can be replaced by a registered one; other extensions never save.
            CompositeWriterFn writer = findCompositeWriter(ext);
            ok = writer ? writer(path, composite, settings)
                        : writeJpeg(path, composite, std::clamp(settings.jpegQuality, 1, 100));
        }
    }
    if (progress) progress->step();
    return ok;
}

bool saveLayered(const std::string& path, const std::string& ext, const Document& doc,
                 const SaveSettings& settings, SaveProgress* progress)
{
    std::function<void()> step;
    if (progress) step = [progress] { progress->step(); };
    if (progress) progress->setRange(doc.layerCount());
    if (ext == "lnt") {
        LntWriteOptions o;
        o.omitPreview = (settings.saveFlag & kSaveFlagNoPreview) != 0;
        o.imageBkCol = settings.imageBkCol;
        o.progressStep = step;
        o.threads = settings.threads;
        return writeLntFile(path, doc, o);
    }
    if (ext == "tnr") return writeTnrFile(path, doc, settings.imageBkCol, step, settings.threads);
    DocumentWriterFn writer = findDocumentWriter(ext);
    return writer && writer(path, doc, settings, step);
}

// Why a save cannot even begin, or Ok.
SaveStatus saveObstacle(const std::string& path, const std::string& ext, const Document& doc)
{
    const bool layered = ext == "lnt" || ext == "tnr" || (ext == "psd" && findDocumentWriter(ext));
    if (!layered && ext != "bmp" && ext != "png" && ext != "jpg") return SaveStatus::UnknownFormat;
    if (ext == "tnr" && !tnrThumbnailPossible(doc.width, doc.height)) return SaveStatus::ThumbnailTooSmall;
    if (isReadOnlyFile(path)) return SaveStatus::ReadOnlyFile;
    if (!canReplaceFile(path)) return SaveStatus::CannotCreate;
    return SaveStatus::Ok;
}

}  // namespace

SaveStatus runSaveJob(const std::string& path, const Document& doc, const SaveSettings& settings,
                      SaveProgress* progress)
{
    const std::string ext = settings.format.empty() ? fileExtensionLower(path) : settings.format;
    SaveStatus status = saveObstacle(path, ext, doc);
    if (status == SaveStatus::Ok) {
        const bool layered = ext == "lnt" || ext == "tnr" || ext == "psd";
        const bool ok = layered ? saveLayered(path, ext, doc, settings, progress)
                                : saveComposite(path, ext, doc, settings, progress);
        if (!ok) status = SaveStatus::WriteFailed;
    }
    if (settings.settleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settings.settleMs));
    return status;
}

std::string autoSavePath(const std::string& programDir)
{
    if (programDir.empty()) return "AutoSave.lnt";
    if (programDir.back() == '/') return programDir + "AutoSave.lnt";
    return programDir + "/AutoSave.lnt";
}

bool writeAutoSave(const std::string& programDir, const Document& doc)
{
    LntWriteOptions o;
    o.zeroRun = true;
    o.omitPreview = true;
    return writeLntFile(autoSavePath(programDir), doc, o);
}
