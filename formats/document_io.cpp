#include "formats/document_io.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "formats/blank_document.h"
#include "formats/bmp_writer.h"
#include "formats/decode_limits.h"
#include "formats/jpeg_encoder.h"
#include "formats/lnt_format.h"
#include "formats/picture_header.h"
#include "formats/picture_loader.h"
#include "formats/png_export.h"
#include "formats/tnr_format.h"

const char* const kSaveFailedMessage = "保存に失敗しました";
const char* const kNewImageFailedMessage = "新規ｲﾒｰｼﾞの作成に失敗";

std::string stripEnclosingQuotes(std::string_view path)
{
    if (path.size() >= 3 && path.front() == '"') return std::string(path.substr(1, path.size() - 2));
    return std::string(path);
}

std::string openStatusMessage(OpenStatus status)
{
    switch (status) {
        case OpenStatus::Ok:
            return std::string();
        case OpenStatus::ReadFailed:
            return "画像の読み込みに失敗";
        case OpenStatus::TooLarge: {
            char text[64];
            std::snprintf(text, sizeof text, "画像ｻｲｽﾞは%dx%dまでです", Document::MaxSize, Document::MaxSize);
            return text;
        }
        case OpenStatus::PsdNotRgb8:
            return "PSD: ｶﾗｰが8bitRGBではありません";
        case OpenStatus::PsdFormatError:
            return "PSD: ﾌｫｰﾏｯﾄｴﾗｰ";
        case OpenStatus::PsdSizeOutOfRange:
            return "画像ｻｲｽﾞが小さいか大きすぎます";
        case OpenStatus::MemoryShort:
            return "画像の読み込みに失敗\nメモリが足りません";
    }
    return "画像の読み込みに失敗";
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
    bool reset = false;
    int code = reader(r.path, doc, reset);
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
    if (!loadPicture(r.path, image, hasAlpha) || doc.layerCount() < 1)
        return finish(r, OpenStatus::ReadFailed, true);  // the blank document of the picture's size
    image.imageToPlane(doc.layers[0]->plane, hasAlpha);
    return finish(r, OpenStatus::Ok, true);
}

}  // namespace

OpenResult openDocumentFile(std::string_view rawPath, Document& doc)
{
    OpenResult r;
    r.path = stripEnclosingQuotes(rawPath);
    const std::string ext = fileExtensionLower(r.path);
    if (ext == "lnt" || ext == "tnr") {
        bool reset = false, memoryShort = false;
        bool ok = ext == "lnt" ? readLntFile(r.path, doc, &reset, &memoryShort)
                               : readTnrFile(r.path, doc, &reset, &memoryShort);
        const OpenStatus status = ok            ? OpenStatus::Ok
                                  : memoryShort ? OpenStatus::MemoryShort
                                                : OpenStatus::ReadFailed;
        return finish(r, status, reset);
    }
    if (LayeredReaderFn reader = findLayeredReader(ext)) return openLayered(r, reader, doc);
    if (ext == "psd") return finish(r, OpenStatus::ReadFailed, false);  // no PSD module in this build
    return openPicture(r, doc);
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
        } else if (ext == "jpg") {
            // Only the JPEG writer can be replaced by a registered one; other extensions never save.
            CompositeWriterFn writer = findCompositeWriter(ext);
            ok = writer ? writer(path, composite, settings)
                        : writeJpeg(path, composite, std::clamp(settings.jpegQuality, 1, 100));
        } else {
            ok = false;
        }
    }
    if (progress) progress->step();
    return ok;
}

}  // namespace

bool runSaveJob(const std::string& path, const Document& doc, const SaveSettings& settings,
                SaveProgress* progress)
{
    const std::string ext = fileExtensionLower(path);
    std::function<void()> step;
    if (progress) step = [progress] { progress->step(); };
    bool ok;
    if (ext == "lnt" || ext == "tnr" || ext == "psd") {
        if (progress) progress->setRange(doc.layerCount());
        if (ext == "lnt") {
            LntWriteOptions o;
            o.omitPreview = (settings.saveFlag & 1) != 0;
            o.imageBkCol = settings.imageBkCol;
            o.progressStep = step;
            o.threads = settings.threads;
            ok = writeLntFile(path, doc, o);
        } else if (ext == "tnr") {
            ok = writeTnrFile(path, doc, settings.imageBkCol, step, settings.threads);
        } else {
            DocumentWriterFn writer = findDocumentWriter(ext);
            ok = writer && writer(path, doc, settings, step);
        }
    } else {
        ok = saveComposite(path, ext, doc, settings, progress);
    }
    if (settings.settleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settings.settleMs));
    return ok;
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
