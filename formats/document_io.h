#pragma once
// Opening a path into the document and saving the document by extension: the file-level half of
// the open/save commands. Nothing here shows a message: results come back as status codes, and the
// caller (the program's string table, the command-line tool's own texts) says what they mean.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_registry.h"
#include "formats/picture_error.h"

class Document;

enum class OpenStatus {
    Ok,
    ReadFailed,         // cannot be read (missing, unknown content, damaged before any layer, memory)
    TooLarge,           // a picture wider or higher than Document::MaxSize
    PsdNotRgb8,         // a PSD in a colour mode or depth that is not read
    PsdFormatError,     // a PSD whose structure is broken
    PsdSizeOutOfRange,  // a PSD of a size no document can have
    Damaged,            // opened, but layers of a damaged file are incomplete (OpenResult says which)
    MemoryShort,        // the machine cannot give the memory the document needs; nothing replaced
};

struct OpenResult {
    OpenStatus status = OpenStatus::ReadFailed;
    // The document was replaced (by the file, or by the blank document a failed read leaves). The
    // caller then resets its views and undo state even when status is not Ok.
    bool documentReplaced = false;
    // The path as opened (enclosing quotes removed): the document path after a successful open.
    std::string path;
    // With Damaged: the layers whose data ended early or was broken, as indices from the top of the
    // opened document (what could not be read of them is empty), and the number of layer records
    // the file announced but no longer holds.
    std::vector<int> incompleteLayers;
    int missingLayers = 0;
    // With ReadFailed: what the picture decoder found wrong, when it said (None otherwise).
    PictureError pictureError = PictureError::None;
    // The document came from a picture with colour: a picture whose pixels are not all grey, or a
    // layered file (PSD) some of whose layers had varying colours and were converted into density
    // from their lightness. Saving it back over the file loses that colour. Set with Ok and with
    // Damaged results.
    bool colourPicture = false;
};

// One pair of enclosing double quotes removed: a path of at least 3 characters that starts with a
// quote loses its first and last character.
std::string stripEnclosingQuotes(std::string_view path);

// Opens a path by its extension: lnt and tnr documents, registered layered formats (psd), and any
// other picture as a one-layer document of its size whose density comes from the picture (alpha
// for RGBA PNG, else 255 - luminance). Shell shortcuts are not resolved on this platform.
OpenResult openDocumentFile(std::string_view path, Document& doc);

// Receives the progress of a save job (the progress dialog's bar).
class SaveProgress {
public:
    virtual ~SaveProgress() = default;
    virtual void setRange(int maximum) = 0;  // range 0..maximum, position 0
    virtual void step() = 0;
};

// Writes the document to path by its extension: lnt (zlib layers, preview unless SaveFlag bit 0),
// tnr, psd (registered writer), bmp, png (PNGComp) and jpg (JPEGQua; a registered writer replaces
// the built-in encoder) of the flattened composite; settings.format, when set, names the format in
// place of the extension. Any other extension, jpeg included, writes nothing and fails. A failure
// never replaces an existing file. progress may be null.
enum class SaveStatus {
    Ok,
    UnknownFormat,      // the extension names no save format; nothing was written
    CannotCreate,       // no file can be made there: missing or read-only folder
    ReadOnlyFile,       // the file to replace is read-only
    ThumbnailTooSmall,  // tnr: the canvas is too narrow for the thumbnail the format needs
    WriteFailed,        // memory ran short or a write failed (a full disk); the target is unchanged
};
SaveStatus runSaveJob(const std::string& path, const Document& doc, const SaveSettings& settings,
                      SaveProgress* progress);

// The auto-save file in the program's folder, and its write: native format, zero-run layers, no
// preview, no progress. Returns the result; the caller stays silent either way.
std::string autoSavePath(const std::string& programDir);
bool writeAutoSave(const std::string& programDir, const Document& doc);
