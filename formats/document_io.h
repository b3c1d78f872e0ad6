#pragma once
// Opening a path into the document and saving the document by extension: the file-level half of
// the open/save commands. Nothing here shows a message; results come back as codes that the caller
// turns into the texts of openStatusMessage() and kSaveFailedMessage.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/format_registry.h"

class Document;

enum class OpenStatus {
    Ok,
    ReadFailed,         // "画像の読み込みに失敗"
    TooLarge,           // "画像ｻｲｽﾞは%dx%dまでです" with 9000, 9000
    PsdNotRgb8,         // "PSD: ｶﾗｰが8bitRGBではありません"
    PsdFormatError,     // "PSD: ﾌｫｰﾏｯﾄｴﾗｰ"
    PsdSizeOutOfRange,  // "画像ｻｲｽﾞが小さいか大きすぎます"
    MemoryShort,  // "画像の読み込みに失敗" and a line saying that memory is short; nothing replaced
};

struct OpenResult {
    OpenStatus status = OpenStatus::ReadFailed;
    // The document was replaced (by the file, or by the blank document a failed read leaves). The
    // caller then resets its views and undo state even when status is not Ok.
    bool documentReplaced = false;
    // The path as opened (enclosing quotes removed): the document path after a successful open.
    std::string path;
};

// One pair of enclosing double quotes removed: a path of at least 3 characters that starts with a
// quote loses its first and last character.
std::string stripEnclosingQuotes(std::string_view path);

// Opens a path by its extension: lnt and tnr documents, registered layered formats (psd), and any
// other picture as a one-layer document of its size whose density comes from the picture (alpha
// for RGBA PNG, else 255 - luminance). Shell shortcuts are not resolved on this platform.
OpenResult openDocumentFile(std::string_view path, Document& doc);

// The UTF-8 message for a status; empty for Ok.
std::string openStatusMessage(OpenStatus status);
extern const char* const kSaveFailedMessage;  // "保存に失敗しました"
extern const char* const kNewImageFailedMessage;  // "新規ｲﾒｰｼﾞの作成に失敗" (Document::create failed)

// Receives the progress of a save job (the progress dialog's bar).
class SaveProgress {
public:
    virtual ~SaveProgress() = default;
    virtual void setRange(int maximum) = 0;  // range 0..maximum, position 0
    virtual void step() = 0;
};

// Writes the document to path by its extension: lnt (zlib layers, preview unless SaveFlag bit 0),
// tnr, psd (registered writer), bmp, png (PNGComp) and jpg (JPEGQua; a registered writer replaces
// the built-in encoder) of the
// flattened composite. Any other extension, jpeg included, writes nothing and fails. A failure never
// replaces an existing file. progress may be null.
bool runSaveJob(const std::string& path, const Document& doc, const SaveSettings& settings,
                SaveProgress* progress);

// The auto-save file in the program's folder, and its write: native format, zero-run layers, no
// preview, no progress. Returns the result; the caller stays silent either way.
std::string autoSavePath(const std::string& programDir);
bool writeAutoSave(const std::string& programDir, const Document& doc);
