#pragma once
// The user-facing half of opening and saving: which question is asked when, which message is
// shown for which outcome, the recent-file list, the open and save folders and the title. The
// dialogs, message boxes and the progress dialog are behind DocumentUi so the flow runs headless.
#include <functional>
#include <string>

class Document;
struct AppSettings;
class SaveProgress;

enum class Answer { yes, no, cancel };

class DocumentUi {
public:
    virtual ~DocumentUi() = default;
    // Question with the caption "確認", Yes/No/Cancel, Cancel the default.
    virtual Answer askYesNoCancel(const std::string& text) = 0;
    // Question with the caption "確認", Yes/No.
    virtual bool askYesNo(const std::string& text) = 0;
    // The same question with No the default button, for answers that lose something.
    virtual bool askYesNoDefaultNo(const std::string& text) { return askYesNo(text); }
    // Warning box without caption.
    virtual void warn(const std::string& text) = 0;
    // Open dialog with the picture preview, starting in a folder. False when cancelled.
    virtual bool chooseOpenPath(const std::string& folder, std::string& path) = 0;
    // Save dialog with the options pane (it stores PNGComp, JPEGQua, SaveFlag); asks before
    // replacing a file. False when cancelled.
    virtual bool chooseSavePath(const std::string& folder, const std::string& proposedName,
                                std::string& path) = 0;
    // Save dialog of the transparent PNG export. False when cancelled.
    virtual bool chooseAlphaPngPath(const std::string& folder, std::string& path) = 0;
    // Runs job on a worker thread under the modal progress dialog; returns the job's result.
    virtual bool runWithProgress(const std::function<bool(SaveProgress&)>& job) = 0;
    // New-image dialog: false when cancelled.
    virtual bool askNewImageSize(int& width, int& height) = 0;
    virtual void updateTitle() = 0;
    virtual void bringMainToFront() = 0;
    virtual bool fileExists(const std::string& path) = 0;
};

// The document being edited and what its commands work with. The commands set the path and empty
// the history when they replace the picture; the document tells its observer (the views).
struct DocumentSession {
    Document* doc = nullptr;
    AppSettings* settings = nullptr;  // the folders, the save options, the last new size
    std::string path;                 // empty for an untitled document
    std::string programDir;           // the folder of the executable
    // The document came from a picture with colour, which a plain save in its format would lose.
    bool colourPicture = false;
    // A warning of a quiet open (a damaged file from the command line), shown once the main window
    // is up; empty when there is none.
    std::string deferredWarning;
    DocumentUi* ui = nullptr;
};

// recent.ini in the program's folder.
std::string recentIniPath(const DocumentSession& s);

// True when the document may be replaced (no unsaved changes, or the user said No, or it was
// saved). A Yes whose save fails keeps the document.
bool confirmDiscard(DocumentSession& s);
// Opens a file; with messages off nothing is shown on failure.
bool openFileCommand(DocumentSession& s, const std::string& path, bool messages, bool remember);
// Save or save-as; false only when the user cancelled. written (optional) tells whether the
// file was really written.
bool saveCommand(DocumentSession& s, bool saveAs, bool* written = nullptr);
void newImageCommand(DocumentSession& s);
void openCommand(DocumentSession& s);
void openAutoSaveCommand(DocumentSession& s);
void openRecentCommand(DocumentSession& s, int index);
void dropFileCommand(DocumentSession& s, const std::string& path);
// The whole command line is one path (enclosing quotes stripped); a relative one is taken from
// startDir, the folder the program was started in, since start-up moves to the program's folder.
void commandLineOpen(DocumentSession& s, const std::string& commandLine, const std::string& startDir = {});
// Shows and clears the session's deferred warning, if any.
void showDeferredWarning(DocumentSession& s);
void saveAlphaPngCommand(DocumentSession& s);

// The file name without its folder and extension (the save dialog's proposal).
std::string proposedSaveName(const std::string& documentPath);
std::string folderOf(const std::string& path);
