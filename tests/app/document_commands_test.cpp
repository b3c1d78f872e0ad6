/*
 * Runs the new, open, save and discard commands against a real document and real files, with a
 * fake user interface in place of the dialogs. Each command takes a session that points to the
 * document, settings and interface. The fake answers questions from queues the test fills
 * beforehand and records the warnings, questions and proposed names it receives. Tests then check
 * the files on disk, the session path, the modified mark and the undo count. Most cases are
 * failures, where the drawing and the old file must survive. Settings, queues and records persist
 * through a test, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/app_data.h"
#include "paint/brush_state.h"
#include "app/document_commands.h"
#include "app/shell_rules.h"
#include "app/strings.h"
#include "core/atomic_file.h"
#include "core/document.h"
#include "core/memory_headroom.h"
#include "core/image32.h"
#include "formats/bmp_writer.h"
#include "formats/document_io.h"
#include "formats/lnt_format.h"
#include "formats/psd_document.h"
#include "formats/png_export.h"
#include "settings/app_settings.h"
#include "settings/recent_files.h"
#include "settings/size_list.h"

namespace fs = std::filesystem;

namespace {

// Answers are taken from the front of a queue, one for each question. With an empty queue the
// reply is cancel or no, so a question the test did not expect never gives work away.
struct FakeUi : DocumentUi {
    std::vector<Answer> answers;
    std::vector<bool> yesNo;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    std::string savePath;
    std::string openPath;
    bool cancelDialogs = false;
    int titles = 0;
    int progressSteps = 0;
    // Stays at -1 until a job announces its range, which tells a job without progress from one
    // with zero steps.
    int progressRange = -1;

    Answer askYesNoCancel(const std::string& t) override
    {
        questions.push_back(t);
        Answer a = answers.empty() ? Answer::cancel : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
    }
    bool askYesNo(const std::string& t) override
    {
        questions.push_back(t);
        bool a = yesNo.empty() ? false : yesNo.front();
        if (!yesNo.empty()) yesNo.erase(yesNo.begin());
        return a;
    }
    void warn(const std::string& t) override { warnings.push_back(t); }
    bool chooseOpenPath(const std::string&, std::string& p) override
    {
        // The path is filled in even when the dialog counts as cancelled, so a command must go by
        // the return value.
        p = openPath;
        return !cancelDialogs;
    }
    std::vector<std::string> proposedNames;
    int defaultNoQuestions = 0;
    bool askYesNoDefaultNo(const std::string& t) override
    {
        // Counted and then passed on to askYesNo, so the text still lands in questions and the
        // answer still comes from yesNo.
        ++defaultNoQuestions;
        return askYesNo(t);
    }
    bool chooseSavePath(const std::string&, const std::string& proposed, std::string& p) override
    {
        proposedNames.push_back(proposed);
        p = savePath;
        return !cancelDialogs;
    }
    bool chooseAlphaPngPath(const std::string&, std::string& p) override
    {
        p = savePath;
        return !cancelDialogs;
    }
    // Runs the job at once on the calling thread and hands back its result, so counts and files
    // can be checked as soon as the command returns.
    bool runWithProgress(const std::function<bool(SaveProgress&)>& job) override
    {
        struct P : SaveProgress {
            FakeUi* ui;
            void setRange(int m) override { ui->progressRange = m; }
            void step() override { ++ui->progressSteps; }
        } p;
        p.ui = this;
        return job(p);
    }
    bool askNewImageSize(int& w, int& h) override
    {
        w = 320;
        h = 200;
        return !cancelDialogs;
    }
    void updateTitle() override { ++titles; }
    void bringMainToFront() override {}
    bool fileExists(const std::string& p) override { return fs::exists(p); }
};

// The session stores plain pointers to its sibling members, so they have to live as long as it
// does.
struct CommandsFixture : ::testing::Test {
    AppSettings settings;
    SizeList sizes;
    Document doc;
    FakeUi ui;
    DocumentSession s;
    fs::path dir;

    void SetUp() override
    {
        // The process id and the test name together give each test its own folder, even when
        // several run at once.
        dir = fs::temp_directory_path() / ("linetta_app_cmd_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Tests recognise this drawing by its width of 40: seeing 40 after a failed open means
        // that it was kept.
        ASSERT_TRUE(doc.create(40, 30, true));
        s.doc = &doc;
        s.settings = &settings;
        s.ui = &ui;
        s.programDir = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Records the rectangle first, because an undo step needs the pixels as they were before the
    // change. This adds one undo step and marks the document modified.
    void scribble()
    {
        doc.history.recordPixels(doc, Rect{0, 0, 4, 4});
        doc.current->plane.setPixel(1, 1, 200);
    }
};

TEST_F(CommandsFixture, SaveAsThenOpenRoundTripsAndRemembers)
{
    scribble();
    ui.savePath = (dir / "a b.lnt").string();
    // The second argument asks for a file name even if the document already has one.
    EXPECT_TRUE(saveCommand(s, true));
    EXPECT_TRUE(ui.warnings.empty());
    EXPECT_FALSE(doc.history.modified());
    EXPECT_EQ(s.path, ui.savePath);
    EXPECT_EQ(settings.SaveDir, dir.string());
    EXPECT_EQ(ui.titles, 1);
    EXPECT_EQ(ui.progressRange, 1);  // one layer
    EXPECT_EQ(recentFileEntry(recentIniPath(s), 0), ui.savePath);

    // Replaced by a smaller document, so a width of 40 afterwards can only come from the file.
    ASSERT_TRUE(doc.create(10, 10, true));
    commandLineOpen(s, "\"" + ui.savePath + "\"");
    EXPECT_EQ(doc.width, 40);
    EXPECT_EQ(doc.current->plane.data[1 * doc.current->plane.stride + 1], 200);
    EXPECT_EQ(settings.OpenDir, dir.string());

    // A relative command line is taken from the folder the program was started in.
    ASSERT_TRUE(doc.create(10, 10, true));
    // Without quotes the whole text is taken as one path, space included. The second form adds
    // quotes and a folder with a trailing slash and must reach the same file.
    commandLineOpen(s, "a b.lnt", dir.string());
    EXPECT_EQ(doc.width, 40);
    EXPECT_EQ(s.path, (dir / "a b.lnt").string());
    ASSERT_TRUE(doc.create(10, 10, true));
    commandLineOpen(s, "\"a b.lnt\"", dir.string() + "/");
    EXPECT_EQ(doc.width, 40);
}

TEST_F(CommandsFixture, FailedSaveKeepsTheOldFileAndSaysSo)
{
    const std::string path = (dir / "picture.jpeg").string();
    {
        std::ofstream(path) << "old";
    }
    ui.savePath = path;
    scribble();
    // The command returns true although nothing was saved: the result says that the save was
    // carried through, not that it succeeded. A cancelled dialog or a refused question returns
    // false.
    EXPECT_TRUE(saveCommand(s, true));
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0], "保存に失敗しました\nこの拡張子の形式では保存できません");
    EXPECT_TRUE(doc.history.modified());
    std::ifstream in(path);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "old");
    EXPECT_EQ(s.path, "");  // the untitled document stays untitled after a failed save-as
}

// Each target is a folder with a file in it, so the test can tell that the folder was neither
// replaced nor emptied.
TEST_F(CommandsFixture, SaveThatFailsInTheWriterKeepsWhatWasThere)
{
    // A target that cannot be replaced (a folder of that name) makes the real writers fail after
    // they wrote their data.
    for (const char* name : {"taken.lnt", "taken.png", "taken.psd", "taken.jpg"}) {
        const fs::path target = dir / name;
        fs::create_directories(target);
        {
            std::ofstream(target / "keep") << "old";
        }
        ui.warnings.clear();
        ui.savePath = target.string();
        scribble();
        EXPECT_TRUE(saveCommand(s, true)) << name;
        ASSERT_EQ(ui.warnings.size(), 1u) << name;
        // A search that may only match at position 0 is a prefix test. The reason after the line
        // break is left open, since it may differ between the formats.
        EXPECT_EQ(ui.warnings[0].rfind("保存に失敗しました\n", 0), 0u) << ui.warnings[0];  // and why
        EXPECT_TRUE(doc.history.modified()) << name;
        std::ifstream in(target / "keep");
        std::string content;
        in >> content;
        EXPECT_EQ(content, "old") << name;
        EXPECT_EQ(recentFileEntry(recentIniPath(s), 0), "") << name;
    }
    // Nothing but the folders is left behind.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    // One folder for each of the four names. A temporary file left by a writer would raise the
    // count.
    EXPECT_EQ(entries, 4);
}

// The session already has a path, so a plain save asks about overwriting and opens no file dialog.
// The question depends on the option and the path: it appears although x.png does not exist yet.
TEST_F(CommandsFixture, OverwriteQuestionAndCancelledDialogs)
{
    s.path = (dir / "x.png").string();
    settings.OptFlag |= kOptConfirmOverwrite;
    ui.yesNo = {false};
    EXPECT_FALSE(saveCommand(s, false));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], "x.png\n\n上書き保存します。よろしいですか？");
    EXPECT_FALSE(fs::exists(s.path));
    ui.yesNo = {true};
    EXPECT_TRUE(saveCommand(s, false));
    EXPECT_TRUE(fs::exists(s.path));
    ui.cancelDialogs = true;
    EXPECT_FALSE(saveCommand(s, true));
}

// An unmodified document may go without a question. After that, cancel keeps it, no lets it go
// unsaved, and yes depends on how the save ends.
TEST_F(CommandsFixture, DiscardQuestionFollowsTheModifiedMark)
{
    EXPECT_TRUE(confirmDiscard(s));
    EXPECT_TRUE(ui.questions.empty());
    scribble();
    ui.answers = {Answer::cancel};
    EXPECT_FALSE(confirmDiscard(s));
    EXPECT_EQ(ui.questions.back(), "イメージが変更されています。保存しますか？");
    ui.answers = {Answer::no};
    EXPECT_TRUE(confirmDiscard(s));
    // Yes saves; a cancelled file dialog abandons.
    ui.answers = {Answer::yes};
    ui.cancelDialogs = true;
    EXPECT_FALSE(confirmDiscard(s));
    ui.cancelDialogs = false;
    ui.answers = {Answer::yes};
    ui.savePath = (dir / "y.lnt").string();
    EXPECT_TRUE(confirmDiscard(s));
    EXPECT_TRUE(fs::exists(ui.savePath));
}

TEST_F(CommandsFixture, YesWhoseSaveFailsKeepsTheDocument)
{
    // The document's folder vanished: saving fails, and neither a new document, an open nor the
    // exit may then throw the unsaved work away.
    scribble();
    s.path = (dir / "gone" / "work.lnt").string();
    // With the overwrite question switched off, the failure comes from the write itself and not
    // from a refused question.
    settings.OptFlag &= ~kOptConfirmOverwrite;
    ui.answers = {Answer::yes};
    EXPECT_FALSE(confirmDiscard(s));
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(
        ui.warnings[0],
        "保存に失敗しました\nそこにファイルを作れません。フォルダーがあり、書き込めるか確かめてください");
    EXPECT_TRUE(doc.history.modified());

    // The earlier answer was used up, so each further question needs a new one.
    ui.answers = {Answer::yes};
    ui.openPath = (dir / "other.lnt").string();
    openCommand(s);
    EXPECT_EQ(s.path, (dir / "gone" / "work.lnt").string());
    EXPECT_EQ(doc.current->plane.at(1, 1), 200);

    // Once the save succeeds the document may go.
    fs::create_directories(dir / "gone");
    ui.answers = {Answer::yes};
    EXPECT_TRUE(confirmDiscard(s));
    EXPECT_FALSE(doc.history.modified());
}

TEST_F(CommandsFixture, FailedSaveAsKeepsTheDocumentPath)
{
    scribble();
    const std::string work = (dir / "work.lnt").string();
    ui.savePath = work;
    ASSERT_TRUE(saveCommand(s, true));
    scribble();
    ui.savePath = (dir / "gone" / "copy.lnt").string();
    // Starts as true, so the check below proves that the command itself reported the failure.
    bool written = true;
    EXPECT_TRUE(saveCommand(s, true, &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(
        ui.warnings.back(),
        "保存に失敗しました\nそこにファイルを作れません。フォルダーがあり、書き込めるか確かめてください");
    EXPECT_EQ(s.path, work);
    EXPECT_TRUE(doc.history.modified());
    // A plain save now goes to the document's own file.
    settings.OptFlag &= ~kOptConfirmOverwrite;
    ASSERT_TRUE(saveCommand(s, false, &written));
    EXPECT_TRUE(written);
    EXPECT_FALSE(doc.history.modified());
    // The failed save must not have created the missing folder on its way.
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

// The third argument of openFileCommand decides whether a failure is shown. commandLineOpen stays
// quiet, so the warning count does not grow.
TEST_F(CommandsFixture, OpenFailuresShowTheirMessageUnlessQuiet)
{
    const std::string missing = (dir / "missing.lnt").string();
    EXPECT_FALSE(openFileCommand(s, missing, true, true));
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0], "画像の読み込みに失敗");
    commandLineOpen(s, missing);
    EXPECT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(doc.width, 40);  // the empty default document stays
    EXPECT_EQ(recentFileEntry(recentIniPath(s), 0), "");

    // A file that describes more than the machine can give: refused with a line saying so.
    const std::string saved = (dir / "saved.lnt").string();
    ui.savePath = saved;
    ASSERT_TRUE(saveCommand(s, true));
    // The ceiling is global and 0 lifts it. It is lifted before the next assertion, because a
    // failing assertion leaves the test early and would pass the limit on to later tests.
    setMemoryCeiling(1000);
    EXPECT_FALSE(openFileCommand(s, saved, true, true));
    setMemoryCeiling(0);
    ASSERT_EQ(ui.warnings.size(), 2u);
    EXPECT_EQ(ui.warnings[1], "画像の読み込みに失敗\nメモリが足りません");
    EXPECT_EQ(doc.width, 40);
}

TEST_F(CommandsFixture, FailedOpenOfEveryFormatLeavesTheDrawingItsPathAndItsUndoSteps)
{
    WindowPlacementRecord placement;
    Document scratch;
    BrushState brushes;
    ASSERT_TRUE(loadApplicationData(dir.string(), ApplicationData{settings, placement, scratch, brushes, sizes}));  // registers PSD
    // Set after the load, so the options the load leaves behind cannot bring up extra questions.
    settings.OptFlag = 0;
    scribble();
    const std::string work = (dir / "work.lnt").string();
    ui.savePath = work;
    ASSERT_TRUE(saveCommand(s, true));
    scribble();  // unsaved work on top of the saved file
    // This pixel is in no file saved so far, so finding 99 later proves that the drawing stayed in
    // memory and was not read back from work.lnt.
    doc.current->plane.setPixel(2, 2, 99);

    // Damaged files of every format: each passes its signature and size check and breaks later.
    std::vector<std::string> damaged;
    for (const char* ext : {"lnt", "tnr", "psd", "png", "bmp", "jpg"}) {
        const std::string good = (dir / (std::string("good.") + ext)).string();
        // Written with runSaveJob and not with the save command, so the session path and the
        // modified mark stay as they were.
        ASSERT_EQ(runSaveJob(good, doc, SaveSettings{}, nullptr), SaveStatus::Ok) << ext;
        const std::string bad = (dir / (std::string("bad.") + ext)).string();
        fs::copy_file(good, bad);
        fs::resize_file(bad, fs::file_size(good) / 3);
        damaged.push_back(bad);
    }
    const std::string gif = (dir / "bad.gif").string();
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    std::ofstream(gif, std::ios::binary) << std::string("GIF89a\x28\x00\x1e\x00\x00\x00\x00", 13);
    damaged.push_back(gif);

    const int steps = doc.history.undoCount();
    for (const std::string& bad : damaged) {
        Document probe;
        // Checks first that the reader refuses the file; otherwise the checks below could pass
        // without testing a failed open.
        ASSERT_NE(openDocumentFile(bad, probe).status, OpenStatus::Ok) << bad << " must be refused";
        ui.warnings.clear();
        // Both ways in, the open command and a dropped file, must protect the drawing alike. The
        // unary plus turns each lambda into a function pointer, so the list has one element type.
        // The second returns false itself, so only the checks on the state say anything about
        // dropping.
        for (const auto& open :
             {+[](DocumentSession&ss, const std::string&p) { return openFileCommand(ss, p, true, true); },
              +[](DocumentSession&ss, const std::string&p) {
                  dropFileCommand(ss, p);
                  return false;
              }}) {
            ui.answers = {
                Answer::no};  // "don't save" the drawing: it is still given up only for a file that opens
            EXPECT_FALSE(open(s, bad)) << bad;
            EXPECT_EQ(doc.width, 40) << bad;
            EXPECT_EQ(doc.height, 30) << bad;
            EXPECT_EQ(doc.current->plane.at(2, 2), 99) << bad;
            EXPECT_EQ(doc.current->plane.at(1, 1), 200) << bad;
            EXPECT_EQ(s.path, work) << bad;
            EXPECT_EQ(doc.history.undoCount(), steps) << bad;
            EXPECT_TRUE(doc.history.modified()) << bad;
        }
        // One warning for each of the two ways in.
        EXPECT_EQ(ui.warnings.size(), 2u) << bad;
    }
    commandLineOpen(s, damaged.front());  // quiet, and just as careful
    EXPECT_EQ(doc.current->plane.at(2, 2), 99);
    EXPECT_EQ(s.path, work);
}

TEST(AppStrings, MessagesOfTheOpenAndSaveFlow)
{
    const struct {
        int id;
        const char* text;
    } table[] = {
        {kStrOpenFailed, "画像の読み込みに失敗"}, {kStrPsdNotRgb8, "PSD: ｶﾗｰが8bitRGBではありません"},
        {kStrPsdFormatError, "PSD: ﾌｫｰﾏｯﾄｴﾗｰ"},   {kStrPsdSizeOutOfRange, "画像ｻｲｽﾞが小さいか大きすぎます"},
        {kStrSaveFailed, "保存に失敗しました"},   {kStrNewImageFailed, "新規ｲﾒｰｼﾞの作成に失敗"},
    };
    for (const auto& entry : table) EXPECT_STREQ(appString(entry.id), entry.text) << entry.id;
    // An unknown id gives an empty string and not a null pointer, so a caller can use the result
    // directly.
    EXPECT_STREQ(appString(12345), "");
}

TEST_F(CommandsFixture, PictureTooLargeNamesTheLimit)
{
    Image32 wide;
    // One pixel over the limit of 9000 in width, and only 2 high to keep the file small.
    ASSERT_TRUE(wide.create(9001, 2));
    const std::string file = (dir / "wide.png").string();
    ASSERT_TRUE(writeCompositePng(file, wide, 1));
    EXPECT_FALSE(openFileCommand(s, file, true, true));
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0], "画像ｻｲｽﾞは9000x9000までです");
    EXPECT_EQ(doc.width, 40);
}

// 9000 by 1 is within the size limit for a document, so what stops the save is the shape of the
// canvas. Nothing may be left at the target.
TEST_F(CommandsFixture, TnrSaveOfAnExtremeCanvasSaysWhy)
{
    ASSERT_TRUE(doc.create(9000, 1, true));
    ui.savePath = (dir / "wide.tnr").string();
    EXPECT_TRUE(saveCommand(s, true));
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0], "保存に失敗しました\n縦横比が極端なため、TNR形式のｻﾑﾈｲﾙを作れません");
    EXPECT_FALSE(fs::exists(ui.savePath));
}

TEST_F(CommandsFixture, DamagedNativeFileOpensWhatItHoldsMarkedModified)
{
    // The bottom layer inked; the top layer's data cut off by the end of the file.
    ASSERT_TRUE(doc.appendLayer(false));
    doc.layers[0]->plane.setPixel(2, 2, 90);
    doc.layers[1]->setName("top");
    doc.layers[1]->plane.setPixel(3, 3, 70);
    const std::string file = (dir / "cut.lnt").string();
    LntWriteOptions o;
    o.omitPreview = true;
    ASSERT_TRUE(writeLntFile(file, doc, o));
    // Losing the last 8 bytes damages the layer named "top" and leaves the bottom one whole, as
    // the warning and the pixel check show.
    fs::resize_file(file, fs::file_size(file) - 8);

    // Without messages the file must open just the same, with the same layers and the same
    // modified mark; only the warning is missing.
    for (bool messages : {true, false}) {
        SCOPED_TRACE(messages);
        ui.warnings.clear();
        ASSERT_TRUE(doc.create(30, 30, true));
        EXPECT_TRUE(openFileCommand(s, file, messages, true));
        ASSERT_EQ(ui.warnings.size(), messages ? 1u : 0u);
        if (messages) {
            EXPECT_EQ(ui.warnings[0],
                      "ﾌｧｲﾙが破損しています。読み込めた部分だけを開きました\n"
                      "途中までしか読み込めなかったﾚｲﾔ: \"top\"");
        }
        // The damaged layer is kept with what could be read, so both layers are there.
        ASSERT_EQ(doc.layerCount(), 2);
        EXPECT_EQ(doc.layers[0]->plane.at(2, 2), 90);
        EXPECT_EQ(s.path, file);
        // What was recovered is not the file: closing asks before it is lost.
        EXPECT_TRUE(doc.history.modified());
    }
}

TEST_F(CommandsFixture, EveryDocumentAndPictureFormatSavesAndTheDocumentsOpen)
{
    WindowPlacementRecord placement;
    Document scratch;
    BrushState brushes;
    // The data is loaded into a scratch document, so the drawing under test is left alone.
    ASSERT_TRUE(loadApplicationData(dir.string(), ApplicationData{settings, placement, scratch, brushes, sizes}));  // registers PSD
    settings.OptFlag = 0;
    scribble();
    for (const char* ext : {"lnt", "tnr", "psd", "bmp", "png", "jpg"}) {
        ui.warnings.clear();
        ui.savePath = (dir / (std::string("all.") + ext)).string();
        EXPECT_TRUE(saveCommand(s, true)) << ext;
        EXPECT_TRUE(ui.warnings.empty()) << ext;
        EXPECT_TRUE(fs::exists(ui.savePath)) << ext;
    }
    for (const char* ext : {"lnt", "tnr", "psd", "png"}) {
        ui.warnings.clear();
        // The small document makes sure that 40 by 30 comes from the file and is not left over
        // from the round before.
        ASSERT_TRUE(doc.create(10, 10, true));
        EXPECT_TRUE(openFileCommand(s, (dir / (std::string("all.") + ext)).string(), true, false)) << ext;
        EXPECT_TRUE(ui.warnings.empty()) << ext;
        EXPECT_EQ(doc.width, 40) << ext;
        EXPECT_EQ(doc.height, 30) << ext;
    }
}

// The fresh document is unmodified, so no discard question gets in the way. The size comes from
// the fake dialog and is remembered in the settings, and the new document has no path.
TEST_F(CommandsFixture, NewImageAndTransparentPng)
{
    newImageCommand(s);
    EXPECT_EQ(doc.width, 320);
    EXPECT_EQ(settings.LastImgW, 320);
    EXPECT_EQ(s.path, "");
    EXPECT_EQ(windowTitle(s.path, false), "Linetta - 新規作成");
    ui.savePath = (dir / "alpha.png").string();
    saveAlphaPngCommand(s);
    EXPECT_TRUE(fs::exists(ui.savePath));
    EXPECT_EQ(ui.progressRange, 2);
    EXPECT_EQ(ui.progressSteps, 2);
    EXPECT_TRUE(ui.warnings.empty());
}

}  // namespace

// A picture with colour would lose it in a plain save, so the user is asked first. No turns the
// save into Save As under a native name. The question depends on what was opened and goes away
// after either answer has led to a written file.
TEST_F(CommandsFixture, PlainSaveOfAColourPictureAsksFirstAndNoOffersTheNativeFormat)
{
    const std::string colour = (dir / "colour.png").string(), grey = (dir / "grey.bmp").string();
    Image32 picture;
    ASSERT_TRUE(picture.create(8, 6));
    // Equal red, green and blue make this picture grey, and it is written out before the one
    // coloured pixel is added. The two files thus differ in that pixel and in their format.
    picture.fill(0x00808080);
    ASSERT_TRUE(writeCompositeBmpFile(grey, picture));
    picture.putPixel(3, 2, 0x00ff2000);  // one pixel of colour is enough
    ASSERT_TRUE(writeCompositePng(colour, picture, 6));
    const std::string question =
        "このファイルはカラー画像です。上書きすると色の情報は失われます。上書き保存しますか？";
    // Leaves the colour question as the only one a plain save can ask, so the question counts
    // below are exact.
    settings.OptFlag &= ~kOptConfirmOverwrite;

    // No: Save As proposes the native format; the picture itself is not touched.
    ASSERT_TRUE(openFileCommand(s, colour, true, true));
    const auto before = fs::last_write_time(colour);
    ui.yesNo = {false};
    ui.savePath = (dir / "colour.lnt").string();
    bool written = false;
    // True and written, because the Save As that follows the no is given a path by the fake
    // interface.
    EXPECT_TRUE(saveCommand(s, false, &written));
    EXPECT_TRUE(written);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], question);
    EXPECT_EQ(ui.defaultNoQuestions, 1);
    ASSERT_EQ(ui.proposedNames.size(), 1u);
    EXPECT_EQ(ui.proposedNames[0], "colour.lnt");
    EXPECT_EQ(s.path, ui.savePath);
    EXPECT_EQ(fs::last_write_time(colour), before);
    // From then on the document is a native file: no more questions.
    EXPECT_TRUE(saveCommand(s, false));
    EXPECT_EQ(ui.questions.size(), 1u);

    // Yes writes the picture back (in grey) and asks no more after that.
    ASSERT_TRUE(openFileCommand(s, colour, true, true));
    ui.yesNo = {true};
    EXPECT_TRUE(saveCommand(s, false, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(s.path, colour);
    EXPECT_TRUE(saveCommand(s, false));
    EXPECT_EQ(ui.questions.size(), 2u);

    // A grey picture saves as before, without the question.
    ASSERT_TRUE(openFileCommand(s, grey, true, true));
    EXPECT_TRUE(saveCommand(s, false, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.defaultNoQuestions, 2);
}

TEST_F(CommandsFixture, RefusedPngSaysWhyOnTheSecondLine)
{
    // An indexed PNG without its palette, and one whose image data is broken.
    const unsigned char header[] = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                    0,   0,  2,  0,  0,  0,  2,  8,  3, 0, 0, 0,  0,   0,   0,   0};
    const std::string noPalette = (dir / "nopalette.png").string();
    {
        std::ofstream out(noPalette, std::ios::binary);
        // The size of the array is used and not a string length, because the data contains zero
        // bytes.
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        const unsigned char idat[] = {0,    0,    0,    6,    'I', 'D', 'A', 'T', 0x78,
                                      0x9c, 0xff, 0xff, 0xff, 0,   0,   0,   0,   0};
        out.write(reinterpret_cast<const char*>(idat), sizeof idat);
    }
    EXPECT_FALSE(openFileCommand(s, noPalette, true, true));
    ASSERT_EQ(ui.warnings.size(), 1u);
    // The first line is the general failure and the second the reason the picture reader gave.
    EXPECT_EQ(ui.warnings[0], "画像の読み込みに失敗\n画像にパレットがありません");
}

TEST_F(CommandsFixture, FailedSavesSayWhyAndAQuietOpenOfADamagedFileWarnsLater)
{
    scribble();
    const std::string frozen = (dir / "frozen.lnt").string();
    {
        std::ofstream(frozen) << "old";
    }
    fs::permissions(frozen, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ui.savePath = frozen;
    EXPECT_TRUE(saveCommand(s, true));
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0], "保存に失敗しました\nファイルが読み取り専用です");
    // The permissions are restored so that the file can be cleaned up like the others.
    fs::permissions(frozen, fs::perms::owner_all);

    setAtomicWriteFaultForTesting(0);  // the disk is full
    ui.savePath = (dir / "full.lnt").string();
    EXPECT_TRUE(saveCommand(s, true));
    // The fault setting is global, so it is switched off with -1 straight after the one save it is
    // meant for, before any assertion can end the test.
    setAtomicWriteFaultForTesting(-1);
    ASSERT_EQ(ui.warnings.size(), 2u);
    EXPECT_EQ(ui.warnings[1], "保存に失敗しました\nディスクの空き容量かメモリが足りません");
    // A write that fails must leave no partial file under the target name.
    EXPECT_FALSE(fs::exists(dir / "full.lnt"));

    // A damaged file given on the command line opens quietly; its warning waits for the window.
    ui.savePath = (dir / "whole.lnt").string();
    ASSERT_TRUE(saveCommand(s, true));
    const std::string damaged = (dir / "damaged.lnt").string();
    const auto whole = fs::file_size(ui.savePath);
    fs::copy_file(ui.savePath, damaged);
    fs::resize_file(damaged, whole - 4);
    ui.warnings.clear();
    commandLineOpen(s, damaged);
    // The path check below shows that the file did open; the warning is held in the session until
    // showDeferredWarning is called.
    EXPECT_TRUE(ui.warnings.empty());
    EXPECT_EQ(s.path, damaged);
    showDeferredWarning(s);
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0].rfind("ﾌｧｲﾙが破損しています", 0), 0u) << ui.warnings[0];
    // Showing the warning also uses it up, so a second call adds nothing.
    showDeferredWarning(s);
    EXPECT_EQ(ui.warnings.size(), 1u);  // once
}

// The colour question also covers layered files. Opening sets colourPicture when layers had to be
// converted from varying colours, and a later plain save goes by that mark.
TEST_F(CommandsFixture, APsdWhoseLayersWereConvertedAsPicturesAsksBeforeAPlainSave)
{
    registerPsdFormat();
    // GIMP's file holds a scan with an orange stamp: a layer of varying colours.
    const std::string psd = (dir / "gimp.psd").string();
    const fs::path tests = fs::path(LINETTA_TEST_DATA).parent_path().parent_path();
    // Works on a copy, so no save can touch the shared test data.
    fs::copy_file(tests / "formats" / "data" / "psd_gimp_layers.psd", psd);
    settings.OptFlag &= ~kOptConfirmOverwrite;
    ASSERT_TRUE(openFileCommand(s, psd, true, true));
    EXPECT_TRUE(s.colourPicture);
    ui.yesNo = {false};
    ui.savePath = (dir / "gimp.lnt").string();
    EXPECT_TRUE(saveCommand(s, false));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.proposedNames.back(), "gimp.lnt");
    // Linetta's own PSD of one-colour layers saves without the question.
    ui.savePath = (dir / "own.psd").string();
    ASSERT_TRUE(saveCommand(s, true));
    ASSERT_TRUE(openFileCommand(s, ui.savePath, true, true));
    EXPECT_FALSE(s.colourPicture);
    EXPECT_TRUE(saveCommand(s, false));
    EXPECT_EQ(ui.questions.size(), 1u);
}

// Giving up undo steps could free memory for the new document. Here even all of them would not be
// enough, so the refusal must leave them in place.
TEST_F(CommandsFixture, AnOpenTheMachineCannotHoldKeepsTheUndoStepsWhenGivingThemUpCannotHelp)
{
    // A document announcing far more than the machine is said to have, even with every undo step of
    // the current drawing given back: refused, and the steps stay.
    const std::string big = (dir / "big.lnt").string();
    Document large;
    ASSERT_TRUE(large.create(3000, 3000, true));
    ASSERT_TRUE(writeLntFile(big, large, LntWriteOptions{}));
    // Three steps on a small drawing: few bytes to win back against a document of 3000 by 3000
    // pixels.
    for (int i = 0; i < 3; ++i) scribble();
    const int steps = doc.history.undoCount();
    setMemoryCeiling(1000);
    EXPECT_FALSE(openFileCommand(s, big, true, true));
    // Lifted before the checks, and needed for the second open, which must succeed with the same
    // file.
    setMemoryCeiling(0);
    EXPECT_EQ(doc.history.undoCount(), steps);
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0], "画像の読み込みに失敗\nメモリが足りません");
    // With the memory there it opens, and the document's own steps go as always.
    EXPECT_TRUE(openFileCommand(s, big, true, true));
    EXPECT_EQ(doc.width, 3000);
    EXPECT_EQ(doc.history.undoCount(), 0);
}
