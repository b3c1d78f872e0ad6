#include "app/document_commands.h"

#include <cstdio>
#include <cstring>

#include "app/dialog_folders.h"
#include "app/shell_rules.h"
#include "app/strings.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/text_codec.h"
#include "core/memory_room.h"
#include "formats/document_io.h"
#include "formats/document_shape.h"
#include "formats/png_export.h"
#include "settings/app_settings.h"
#include "settings/recent_files.h"

namespace {

SaveSettings saveSettingsFrom(const AppSettings& a)
{
    SaveSettings s;
    s.pngComp = a.PNGComp;
    s.jpegQuality = a.JPEGQua;
    s.saveFlag = a.SaveFlag;
    s.imageBkCol = a.ImageBkCol;
    s.settleMs = 100;
    return s;
}

std::string formatted(int stringId, const char* value)
{
    // Plain replacement of the first %s, so a percent sign inside value is copied as it is; a
    // string without %s comes back unchanged.
    std::string text(appString(stringId));
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// The line that says why a picture decoder refused a file; 0 when it gave no reason.
int pictureErrorString(PictureError e)
{
    switch (e) {
        case PictureError::NotRecognised:
            return kStrPictureNotRecognised;
        case PictureError::BadHeader:
            return kStrPictureBadHeader;
        case PictureError::UnknownMethod:
            return kStrPictureUnknownMethod;
        case PictureError::MissingPalette:
            return kStrPictureNoPalette;
        case PictureError::Damaged:
            return kStrPictureDamaged;
        case PictureError::MemoryShort:
            return kStrMemoryShort;
        case PictureError::TooLarge:
        case PictureError::None:
            break;
    }
    return 0;
}

// The line that says why a save failed; 0 for none.
int saveFailureString(SaveStatus status)
{
    switch (status) {
        case SaveStatus::UnknownFormat:
            return kStrSaveUnknownFormat;
        case SaveStatus::CannotCreate:
            return kStrSaveCannotCreate;
        case SaveStatus::ReadOnlyFile:
            return kStrSaveReadOnly;
        case SaveStatus::ThumbnailTooSmall:
            return kStrTnrThumbnailImpossible;
        case SaveStatus::WriteFailed:
            return kStrSaveWriteFailed;
        case SaveStatus::Ok:
            break;
    }
    return 0;
}

// What the user is told about an open that did not go cleanly.
std::string openMessage(const OpenResult& r, const Document& doc)
{
    switch (r.status) {
        case OpenStatus::Ok:
            return std::string();
        case OpenStatus::TooLarge: {
            char text[96];
            std::snprintf(text, sizeof text, appString(kStrPictureTooLarge), Document::MaxSize,
                          Document::MaxSize);
            return text;
        }
        case OpenStatus::PsdNotRgb8:
            return appString(kStrPsdNotRgb8);
        case OpenStatus::PsdFormatError:
            return appString(kStrPsdFormatError);
        case OpenStatus::PsdSizeOutOfRange:
            return appString(kStrPsdSizeOutOfRange);
        case OpenStatus::Damaged: {
            std::string text = appString(kStrFileDamaged);
            std::string names;
            for (int index : r.incompleteLayers) {
                const Layer* layer = doc.layerAt(index);
                if (!layer) continue;
                names += (names.empty() ? "\"" : ", \"") +
                         cp932ToUtf8(std::string_view(layer->name, strnlen(layer->name, LayerNameSize))) +
                         "\"";
            }
            if (!names.empty()) text += "\n" + formatted(kStrIncompleteLayers, names.c_str());
            if (r.missingLayers > 0) {
                char missing[96];
                std::snprintf(missing, sizeof missing, appString(kStrMissingLayers), r.missingLayers);
                text += std::string("\n") + missing;
            }
            return text;
        }
        case OpenStatus::MemoryShort:
            return std::string(appString(kStrOpenFailed)) + "\n" + appString(kStrMemoryShort);
        case OpenStatus::ReadFailed:
            if (const int reason = pictureErrorString(r.pictureError))
                return std::string(appString(kStrOpenFailed)) + "\n" + appString(reason);
            break;
    }
    return appString(kStrOpenFailed);
}
}  // namespace

std::string recentIniPath(const DocumentSession& s)
{
    return s.programDir.empty() ? recentFilesPath() : s.programDir + "/recent.ini";
}

std::string folderOf(const std::string& path)
{
    const size_t pos = path.find_last_of("\\/");
    if (pos == std::string::npos) return std::string();
    // "/a/b.png" gives "/a", while "/b.png" keeps its slash and gives "/" instead of an empty
    // folder.
    return pos == 0 ? path.substr(0, 1) : path.substr(0, pos);
}

std::string proposedSaveName(const std::string& documentPath)
{
    std::string name = fileNamePart(documentPath);
    const size_t dot = name.find_last_of('.');
    // A leading dot does not start an extension: ".png" stays whole, and "a.b.png" becomes "a.b".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

bool confirmDiscard(DocumentSession& s)
{
    if (!s.doc || !s.doc->history.modified()) return true;
    switch (s.ui->askYesNoCancel(appString(kStrAskSaveChanges))) {
        case Answer::cancel:
            return false;
        case Answer::no:
            return true;
        case Answer::yes: {
            // A save that failed keeps the document: replacing it now would lose the unsaved work
            // the user just asked to keep. The failure message has been shown; the user can save
            // elsewhere or answer No next time.
            bool written = false;
            // saveCommand also returns true after a failed write, so written has to be checked
            // too; false from it means the user cancelled.
            return saveCommand(s, false, &written) && written;
        }
    }
    return false;
}

namespace {

// A file the machine cannot hold now may fit once the oldest undo steps of the current document are
// given up (they go with a successful open anyway); they are given up only when that can make the
// room.
bool roomForOpen(DocumentSession& s, const std::string& path)
{
    DocumentShape shape;
    if (!readDocumentShape(path, shape)) return false;
    const MemoryNeed need = documentMemoryNeed(shape.width, shape.height, shape.layers, 1);
    if (!roomAfterHistory(s.doc->history, need)) return false;
    return makeRoom(s.doc->history, need);
}

}  // namespace

bool openFileCommand(DocumentSession& s, const std::string& path, bool messages, bool remember)
{
    if (!s.doc) return false;
    // The whole file is read and checked into a document of its own; the drawing on the canvas, its
    // path and its undo steps are given up only for a file that opened.
    Document incoming;
    OpenResult r = openDocumentFile(path, incoming);
    if (r.status == OpenStatus::MemoryShort && roomForOpen(s, r.path)) r = openDocumentFile(path, incoming);
    const bool opened = r.status == OpenStatus::Ok || r.status == OpenStatus::Damaged;
    if (!opened) {
        if (messages) s.ui->warn(openMessage(r, incoming));
        return false;
    }
    s.doc->swapPicture(incoming);
    s.colourPicture = r.colourPicture;
    s.path = r.path;
    s.doc->history.clear();
    if (remember) {
        s.settings->OpenDir = folderOf(r.path);
        addRecentFile(recentIniPath(s), r.path);
    }
    s.doc->notify(RefreshPicture);
    if (r.status == OpenStatus::Damaged) {
        // What was recovered is not the file: closing asks to save it, a plain save rewrites it.
        // Even a quiet open (the command line) says so, once the window is there to show it.
        s.doc->history.setModified(true);
        if (messages)
            s.ui->warn(openMessage(r, *s.doc));
        else
            s.deferredWarning = openMessage(r, *s.doc);
    }
    return true;
}

namespace {

bool chooseSavePathInto(DocumentSession& s, const std::string& proposedName)
{
    std::string chosen;
    if (!s.ui->chooseSavePath(dialogStartFolder(s.path, s.settings->SaveDir), proposedName, chosen))
        return false;
    s.path = chosen;
    s.settings->SaveDir = folderOf(chosen);
    return true;
}

// Where the save goes, after the questions a plain save asks; false when the user cancelled. A
// document opened from a colour picture is not written back over it in grey without asking; No
// offers the native format instead.
bool chooseSaveTarget(DocumentSession& s, bool saveAs)
{
    if (saveAs || s.path.empty()) return chooseSavePathInto(s, proposedSaveName(s.path));
    if (s.colourPicture) {
        if (s.ui->askYesNoDefaultNo(appString(kStrAskOverwriteColour))) return true;
        return chooseSavePathInto(s, proposedSaveName(s.path) + ".lnt");
    }
    if (s.settings->OptFlag & kOptConfirmOverwrite)
        return s.ui->askYesNo(fileNamePart(s.path) + "\n\n" + appString(kStrAskOverwrite));
    return true;
}

}  // namespace

bool saveCommand(DocumentSession& s, bool saveAs, bool* written)
{
    if (written) *written = false;
    if (!s.doc) return true;
    const std::string previousPath = s.path;
    if (!chooseSaveTarget(s, saveAs)) return false;
    const std::string path = s.path;
    const Document& doc = *s.doc;
    const SaveSettings settings = saveSettingsFrom(*s.settings);
    SaveStatus status = SaveStatus::WriteFailed;
    const bool ok = s.ui->runWithProgress([&](SaveProgress& progress) {
        status = runSaveJob(path, doc, settings, &progress);
        return status == SaveStatus::Ok;
    });
    if (written) *written = ok;
    if (ok) {
        s.colourPicture = false;  // the file now holds what the document holds
        s.ui->updateTitle();
        addRecentFile(recentIniPath(s), path);
        s.doc->history.setModified(false);
    } else {
        // The document is still the file it was (or untitled), as its title says: a later plain
        // save must not go to the name that just failed.
        s.path = previousPath;
        std::string text = appString(kStrSaveFailed);
        if (const int reason = saveFailureString(status)) text += std::string("\n") + appString(reason);
        s.ui->warn(text);
    }
    return true;
}

void newImageCommand(DocumentSession& s)
{
    int w = 0;
    int h = 0;
    if (!s.ui->askNewImageSize(w, h)) return;
    if (!confirmDiscard(s)) return;
    if (!s.doc->create(w, h, true)) {
        s.ui->warn(appString(kStrNewImageFailed));
        return;
    }
    s.colourPicture = false;
    s.settings->LastImgW = static_cast<int16_t>(w);
    s.settings->LastImgH = static_cast<int16_t>(h);
    s.path.clear();
    s.doc->history.clear();
    s.doc->notify(RefreshPicture);
}

void openCommand(DocumentSession& s)
{
    std::string path;
    if (!s.ui->chooseOpenPath(dialogStartFolder(s.path, s.settings->OpenDir), path)) return;
    if (!confirmDiscard(s)) return;
    openFileCommand(s, path, true, true);
}

void openAutoSaveCommand(DocumentSession& s)
{
    const std::string path = autoSavePath(s.programDir);
    if (!s.ui->fileExists(path)) return;
    if (!confirmDiscard(s)) return;
    // remember is off, so the autosave file enters neither the recent list nor OpenDir.
    openFileCommand(s, path, true, false);
}

void openRecentCommand(DocumentSession& s, int index)
{
    const std::string path = recentFileEntry(recentIniPath(s), index);
    // An empty entry or a vanished file is dropped silently, before the question about unsaved
    // changes.
    if (path.empty() || !s.ui->fileExists(path)) return;
    if (!confirmDiscard(s)) return;
    openFileCommand(s, path, true, true);
}

void dropFileCommand(DocumentSession& s, const std::string& path)
{
    if (!confirmDiscard(s)) return;
    openFileCommand(s, path, true, true);
    s.ui->bringMainToFront();
}

void commandLineOpen(DocumentSession& s, const std::string& commandLine, const std::string& startDir)
{
    if (commandLine.empty()) return;
    std::string path = stripEnclosingQuotes(commandLine);
    // "a.png" started from "/home/u" becomes "/home/u/a.png"; a path beginning with a slash is
    // left alone.
    if (!path.empty() && path.front() != '/' && !startDir.empty())
        path = (startDir.back() == '/' ? startDir : startDir + "/") + path;
    openFileCommand(s, path, false, true);
}

void showDeferredWarning(DocumentSession& s)
{
    if (s.deferredWarning.empty()) return;
    const std::string text = std::move(s.deferredWarning);
    s.deferredWarning.clear();
    s.ui->warn(text);
}

void saveAlphaPngCommand(DocumentSession& s)
{
    std::string path;
    if (!s.ui->chooseAlphaPngPath(dialogStartFolder(s.path, s.settings->SaveDir), path)) return;
    const Document& doc = *s.doc;
    s.ui->runWithProgress([&](SaveProgress& progress) {
        progress.setRange(doc.layerCount() + 1);
        Image32 image;
        if (!flattenWithAlpha(doc, image, [&] { progress.step(); })) return false;
        const bool ok = writeTransparentCompositePng(path, image);
        progress.step();
        return ok;
    });
}
