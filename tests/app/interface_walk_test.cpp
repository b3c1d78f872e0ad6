// The whole program started in each language, in a process of its own: every window and every dialog
// is opened once, and the texts they show are written out (with a picture of each when
// LINETTA_WALK_PICTURES names a folder). In English no Japanese text is left; in both languages every
// label fits its control; the choice follows [Env] Language first and the desktop's language second.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/palettes.h"
#include "app/startup.h"
#include "app/window_table.h"
#include "paint/brush_state.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/font_mapping.h"
#include "platform/vertical_fonts.h"
#include "platform/system.h"
#include "platform/text_fit.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "ui/layer_window.h"
#include "japanese_text.h"

namespace fs = std::filesystem;

namespace {

// Set by the parent for its child process; the walk test skips itself when it is absent, so an
// ordinary run of the suite doesn't open every window.
constexpr char kWalkDirVariable[] = "LINETTA_TEST_WALK_DIR";
constexpr char kPicturesVariable[] = "LINETTA_WALK_PICTURES";
constexpr int kPlayerMenuSettingsCommand = 1001;
constexpr int kPlayerMenuCloseCommand = 1002;

// State shared between the walking test and the modal hook. The test sets the step name before
// each command, and the hook files what it sees under that name. Output is one record per text:
// kind, place and text, separated by tabs.
struct Walk {
    std::ofstream out;
    std::string pictures;
    std::string step;
    int picture = 0;
    WindowHandle player = nullptr;  // the animation test, while its settings are opened from it

    void record(const std::string& where, WindowHandle window)
    {
        for (const std::string& text : shownTexts(window)) out << "TEXT\t" << where << '\t' << text << '\n';
        for (const std::string& unfit : unfitControlTexts(window))
            out << "UNFIT\t" << where << '\t' << unfit << '\n';
        // The running number keeps file names apart when one step shows several windows, and sorts
        // out the order in which they were seen.
        if (!pictures.empty())
            saveWindowPicture(window, pictures + "/" + std::to_string(++picture) + "-" + where + ".png");
    }
};

// Called for each modal window while the hook is installed. It records the window and then
// dismisses it, because the command that opened it doesn't return to the walk until the window has
// closed. The animation test is the exception: it stays open for one more round so that its
// settings can be visited.
void answerEverything(int kind, WindowHandle window, void* ctx)
{
    auto* walk = static_cast<Walk*>(ctx);
    // Lets the window handle its waiting messages first, so that the texts and the picture show it
    // in its settled state.
    processPendingMessages();
    walk->record(walk->step, window);
    switch (kind) {
        case ModalDialog:
            // First visit to the player: remember it, rename the step and return without closing
            // it. The command is posted, so the player's own loop opens the settings after this
            // call has returned. That dialog enters the hook again, now with the player set, and
            // takes the cancelling path below.
            if (walk->step == "animation-test" && !walk->player) {
                walk->player = window;
                walk->step = "animation-test-settings";
                postMessage(window, WM_COMMAND, kPlayerMenuSettingsCommand, 0);
                return;
            }
            sendMessage(window, WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED), 0);
            // Only the settings opened from the player get here with it set. The close command is
            // posted to the player to end it too, and clearing the pointer returns later dialogs
            // to plain cancelling.
            if (walk->player) {
                postMessage(walk->player, WM_COMMAND, kPlayerMenuCloseCommand, 0);
                walk->player = nullptr;
            }
            return;
        case ModalMessageBox:
            // A box may have only some of these buttons, so the answers go from the most cautious
            // to OK, which serves boxes that offer nothing else.
            answerMessageBox(window, IDCANCEL);
            answerMessageBox(window, IDNO);
            answerMessageBox(window, IDOK);
            return;
        default:
            cancelCommonDialog(window);
            return;
    }
}

// The name labels the records of the step, and the English test looks for it again, so a command
// added to the table must leave at least one record.
struct CommandStep {
    const char* name;
    int command;
};
const CommandStep kDialogCommands[] = {
    {"new", cmdNew},
    {"open", cmdOpen},
    {"save-as", cmdSaveAs},
    {"alpha-png", cmdSaveAlphaPng},
    {"gif", cmdAnimatedGif},
    {"sequence", cmdSequentialOutput},
    {"image-size", cmdImageSize},
    {"scale", cmdScaleAll},
    {"paste", cmdPaste32},
    {"environment", cmdEnvironment},
    {"keys", cmdKeySettings},
    {"line-taper", cmdLineSettings},
    {"grid", cmdGridSettings},
    {"brush-list", cmdBrushList},
    {"brush-shapes", cmdBrushShapes},
    {"version", cmdVersion},
    {"animation-test", cmdAnimationTest},
};

TEST(InterfaceWalkChild, OpensEveryWindowAndDialog)
{
    const char* dir = std::getenv(kWalkDirVariable);
    if (!dir) GTEST_SKIP() << "runs as the child of the language tests";
    // The folder holds the config file written by the parent, which is how the language setting
    // reaches this process.
    ASSERT_TRUE(initialiseApplication("", StartupOptions{dir}));
    Walk walk;
    walk.out.open(fs::path(dir) / "walk.txt");
    if (const char* pictures = std::getenv(kPicturesVariable)) walk.pictures = pictures;
    MainWindow& main = mainWindow();
    // The tool windows, shown.
    for (int command : {cmdControlWindow, cmdLayerWindow, cmdPreviewWindow, cmdImageViewWindow, cmdInfoWindow,
                        cmdSizeListWindow})
        if (!(getMenuState(main.menuBar, command, MF_BYCOMMAND) & MF_CHECKED)) main.executeCommand(command);
    processMessagesFor(50);
    // The names that come from data (brushes, tips, fonts) stay as they are in either language.
    const BrushState& brushes = appState().brushes;
    // A name may fill its whole array without a closing zero, hence the bounded length. It is
    // converted from Shift-JIS because the reader compares it with the texts the windows show. The
    // two tabs leave the place field empty.
    for (const BrushEntry& b : brushes.list.entries)
        walk.out << "DATA\t\t" << sjisToUi(std::string(b.name, strnlen(b.name, sizeof b.name))) << '\n';
    for (const BrushShape& t : brushes.tips.tips)
        walk.out << "DATA\t\t" << sjisToUi(std::string(t.name, strnlen(t.name, sizeof t.name))) << '\n';
    for (const std::string& font : withVerticalVariants(fontListNames())) walk.out << "DATA\t\t" << font << '\n';
    walk.out << "DATA\t\t" << appState().settings.FontName << '\n';
    walk.record("main", main.hwnd);
    // Indexed by the window's number in the loop below, so the order must follow PlacedWindow.
    const char* names[kPlacedWindowCount] = {"control", "layer",     "preview", "image-view",
                                             "info",    "size-list", "text"};
    for (int w = 0; w < kPlacedWindowCount; ++w) {
        WindowHandle h = appState().windows.handle(static_cast<PlacedWindow>(w));
        if (!h) continue;
        showWindow(h, SW_SHOWNOACTIVATE);
        processMessagesFor(20);
        walk.record(names[w], h);
    }
    // From here on dialogs are dismissed by the hook. It points at the local walk and is removed
    // again before the file is closed.
    setModalHook(answerEverything, &walk);
    for (const CommandStep& step : kDialogCommands) {
        walk.step = step.name;
        main.executeCommand(step.command);
        processMessagesFor(20);
    }
    walk.step = "layer-settings";
    // Layer settings are reached through the layer window's own command, so they can't be a row of
    // the command table.
    sendMessage(layerWindow().hwnd, WM_COMMAND, layerCmdSettings, 0);
    processMessagesFor(20);
    setModalHook(nullptr, nullptr);
    walk.out.close();
    main.executeCommand(cmdExit);
    // The exit command has to end the message loop with code 0; anything else fails the child and,
    // through its exit status, the parent's test.
    EXPECT_EQ(runMessageLoop(), 0);
}

struct WalkLine {
    std::string kind, where, text;
};

// Runs the walk in a child process with the desktop's language and [Env] Language given.
std::vector<WalkLine> walkIn(const char* desktop, const char* setting)
{
    // The setting and the process number keep walks apart; clearing the folder first stops an old
    // walk.txt from being read as the new result.
    const fs::path dir = fs::temp_directory_path() /
                         ("linetta_walk_" + std::string(setting) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "config.ini") << "[Env]\r\nOptFlag=0\r\nLanguage=" << setting << "\r\n";
    // Resolved here, in the parent, because inside the shell the same link would name the shell's
    // own program.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // From the walk's own folder: an earlier start in this process may have left the working folder
    // in one that is gone.
    const std::string cmd = "cd '" + dir.string() + "' && LANGUAGE= LC_ALL= LC_MESSAGES= LANG=" + desktop + " " +
                            kWalkDirVariable + "='" + dir.string() + "' '" + self +
                            "' --gtest_filter=InterfaceWalkChild.OpensEveryWindowAndDialog >/dev/null 2>&1";
    // LANGUAGE, LC_ALL and LC_MESSAGES are emptied because they take precedence over LANG and
    // would hide the desktop language under test. A child that crashes or exits with a failure is
    // reported here, but whatever it had written is still read.
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::vector<WalkLine> lines;
    std::ifstream in(dir / "walk.txt");
    std::string line, kind, where;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::getline(fields, kind, '\t');
        std::getline(fields, where, '\t');
        std::string text;
        // With a zero byte as delimiter the rest of the line is taken, tabs included: "TEXT, main,
        // A, B" split by tabs gives the text "A, B" with its tab kept.
        std::getline(fields, text, '\0');
        // A line that doesn't start with a known kind continues the text before it. "A" and "B" on
        // two lines are written as a TEXT record ending in "A" followed by a bare "B", and are
        // joined again here. An empty line has an empty kind and is kept the same way.
        if (kind == "TEXT" || kind == "UNFIT" || kind == "DATA")
            lines.push_back({kind, where, text});
        else if (!lines.empty())
            lines.back().text += "\n" + line;  // a text of several lines
    }
    fs::remove_all(dir);
    return lines;
}

// Matches the whole text in the named place, not a part of it.
bool shows(const std::vector<WalkLine>& lines, const std::string& where, const std::string& text)
{
    for (const WalkLine& l : lines)
        if (l.kind == "TEXT" && l.where == where && l.text == text) return true;
    return false;
}

TEST(InterfaceLanguage, AnEnglishDesktopGetsEveryWindowAndDialogInEnglish)
{
    const std::vector<WalkLine> lines = walkIn("en_US.UTF-8", "auto");
    ASSERT_FALSE(lines.empty());
    std::set<std::string> data{"日本語"};  // the language list names each language in its own words
    // Collected before the checks, so a name is excused wherever it appears. Only a text equal to
    // the name is excused; a longer label containing it is still checked.
    for (const WalkLine& l : lines)
        if (l.kind == "DATA") data.insert(l.text);
    for (const CommandStep& step : kDialogCommands) {
        if (step.command != cmdPaste32) {  // a message only when the clipboard has no picture
            // Any kind of record counts, since it proves that the hook saw a window during that
            // step.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const WalkLine& l) { return l.where == step.name; }))
                << step.name << " was not opened";
        }
    }
    for (const WalkLine& l : lines) {
        if (l.kind == "TEXT" && !data.count(l.text)) {
            EXPECT_FALSE(hasJapanese(l.text)) << l.where << ": " << l.text;
        }
        if (l.kind == "UNFIT") ADD_FAILURE() << l.where << ": " << l.text;
    }
    EXPECT_TRUE(shows(lines, "main", "Linetta - Untitled"));
    EXPECT_TRUE(shows(lines, "environment", "Applies at next start"));
    EXPECT_TRUE(shows(lines, "environment", "Auto (as the desktop)"));
}

TEST(InterfaceLanguage, TheSettingOverridesTheDesktopAndJapaneseLabelsFitToo)
{
    // Desktop and setting disagree on purpose: the Japanese title and labels expected below can
    // appear only if the setting wins.
    const std::vector<WalkLine> lines = walkIn("en_US.UTF-8", "ja");
    ASSERT_FALSE(lines.empty());
    for (const WalkLine& l : lines)
        if (l.kind == "UNFIT") ADD_FAILURE() << l.where << ": " << l.text;
    EXPECT_TRUE(shows(lines, "main", "Linetta - 新規作成"));
    EXPECT_TRUE(shows(lines, "environment", "次回の起動から有効"));
    EXPECT_TRUE(shows(lines, "version", "線画・イラスト・アニメーション用ドローソフト"));
}

}  // namespace
