// Every message the program sends to a standard control is one the control answers.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

// Two tests share one table of control classes and messages. The first searches the program's
// source folders for message names and fails on a name the table lacks; the second sends each
// table entry to a live control and asks whether it was answered. A message newly used in those
// folders thus has to enter the table, and from then on it is also tried. A last test follows a
// progress bar's position through single steps and past its end.
struct Message {
    const char* name;
    unsigned value;
};

struct ControlMessages {
    const char* className;
    uint32_t style;
    std::vector<Message> messages;
};

// Makes the name and the value from one token. The # operator takes its argument unexpanded, so
// the string has the same spelling that the source search finds.
#define MSG(m) \
    Message    \
    {          \
#m, m  \
    }

const std::vector<ControlMessages>& controlMessages()
{
    static const std::vector<ControlMessages> table = {
        {"BUTTON",
         BS_AUTOCHECKBOX,
         {MSG(BM_GETCHECK), MSG(BM_SETCHECK), MSG(BM_GETSTATE), MSG(BM_SETSTATE), MSG(BM_SETSTYLE),
          MSG(BM_CLICK)}},
        {"EDIT",
         0,
         {MSG(EM_GETSEL), MSG(EM_SETSEL), MSG(EM_REPLACESEL), MSG(EM_LIMITTEXT), MSG(EM_SETREADONLY)}},
        {"COMBOBOX",
         CBS_DROPDOWNLIST,
         {MSG(CB_ADDSTRING), MSG(CB_DELETESTRING), MSG(CB_GETCOUNT), MSG(CB_GETCURSEL), MSG(CB_GETLBTEXT),
          MSG(CB_GETLBTEXTLEN), MSG(CB_INSERTSTRING), MSG(CB_RESETCONTENT), MSG(CB_FINDSTRING),
          MSG(CB_SELECTSTRING), MSG(CB_SETCURSEL), MSG(CB_SHOWDROPDOWN), MSG(CB_GETITEMDATA),
          MSG(CB_SETITEMDATA), MSG(CB_FINDSTRINGEXACT)}},
        {"LISTBOX", LBS_NOTIFY, {MSG(LB_ADDSTRING),     MSG(LB_INSERTSTRING),  MSG(LB_DELETESTRING),
                                 MSG(LB_RESETCONTENT),  MSG(LB_SETSEL),        MSG(LB_SETCURSEL),
                                 MSG(LB_GETSEL),        MSG(LB_GETCURSEL),     MSG(LB_GETTEXT),
                                 MSG(LB_GETTEXTLEN),    MSG(LB_GETCOUNT),      MSG(LB_SELECTSTRING),
                                 MSG(LB_GETTOPINDEX),   MSG(LB_FINDSTRING),    MSG(LB_SETTOPINDEX),
                                 MSG(LB_GETITEMRECT),   MSG(LB_GETITEMDATA),   MSG(LB_SETITEMDATA),
                                 MSG(LB_SETITEMHEIGHT), MSG(LB_GETITEMHEIGHT), MSG(LB_FINDSTRINGEXACT)}},
        {"msctls_updown32",
         0,
         {MSG(UDM_SETRANGE), MSG(UDM_GETRANGE), MSG(UDM_SETPOS), MSG(UDM_GETPOS), MSG(UDM_SETBUDDY),
          MSG(UDM_GETBUDDY), MSG(UDM_SETRANGE32), MSG(UDM_GETRANGE32), MSG(UDM_SETPOS32), MSG(UDM_GETPOS32)}},
        {"msctls_progress32",
         0,
         {MSG(PBM_SETRANGE), MSG(PBM_SETPOS), MSG(PBM_DELTAPOS), MSG(PBM_SETSTEP), MSG(PBM_STEPIT),
          MSG(PBM_SETRANGE32), MSG(PBM_GETPOS)}},
        {"SysListView32",
         LVS_REPORT,
         {MSG(LVM_GETITEMCOUNT), MSG(LVM_DELETEITEM), MSG(LVM_DELETEALLITEMS), MSG(LVM_GETNEXTITEM),
          MSG(LVM_ENSUREVISIBLE), MSG(LVM_SETITEMSTATE), MSG(LVM_GETITEMSTATE),
          MSG(LVM_SETEXTENDEDLISTVIEWSTYLE), MSG(LVM_GETEXTENDEDLISTVIEWSTYLE), MSG(LVM_GETITEM),
          MSG(LVM_SETITEM), MSG(LVM_INSERTITEM), MSG(LVM_INSERTCOLUMN), MSG(LVM_SETITEMTEXT)}},
        {"SysTabControl32",
         0,
         {MSG(TCM_GETITEMCOUNT), MSG(TCM_GETCURSEL), MSG(TCM_SETCURSEL), MSG(TCM_ADJUSTRECT),
          MSG(TCM_INSERTITEM), MSG(TCM_DELETEALLITEMS)}},
        {"ToolbarWindow32",
         0,
         {MSG(TB_CHECKBUTTON), MSG(TB_ISBUTTONCHECKED), MSG(TB_ENABLEBUTTON), MSG(TB_ADDBUTTONS),
          MSG(TB_BUTTONSTRUCTSIZE), MSG(TB_SETBITMAPSIZE), MSG(TB_GETITEMRECT), MSG(TB_GETRECT),
          MSG(TB_BUTTONCOUNT), MSG(TB_GETMAXSIZE), MSG(TB_AUTOSIZE)}},
    };
    return table;
}

#undef MSG

// Returns a new top-level window for the caller to destroy, or null if its class could not be
// registered. The static's initialiser runs once per process, so several tests can call this
// without registering the name twice; a failed registration is not tried again.
WindowHandle makeParent()
{
    static const bool registered = [] {
        WindowClass wc;
        wc.name = "MessageHost";
        wc.proc = defWindowProc;
        return registerWindowClass(wc);
    }();
    if (!registered) return nullptr;
    return createWindowEx(0, "MessageHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                          nullptr);
}

// The control message names used anywhere in the program's own sources.
std::set<std::string> messagesTheProgramSends()
{
    // The underscore right after the prefix keeps style names out: CB_ADDSTRING matches, CBS_SORT
    // does not. Digits are allowed so that UDM_SETRANGE32 is taken whole.
    const std::regex name(R"(\b(BM|EM|CB|LB|UDM|PBM|LVM|TCM|TB)_[A-Z0-9_]+\b)");
    // These have a message prefix but are return values, which no control could answer.
    const std::set<std::string> notMessages = {"CB_ERR", "LB_ERR"};
    std::set<std::string> found;
    // Files are searched as plain text, comments and strings included, so a name that is merely
    // mentioned counts as sent. A folder that does not exist makes the directory iterator throw,
    // and a new source folder is covered once it is listed here.
    for (const char* folder : {"app", "ui", "toolkit", "canvas", "anim", "tools"}) {
        const std::filesystem::path root = std::filesystem::path(LINETTA_SOURCE_DIR) / folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), name), end; it != end; ++it)
                if (!notMessages.count(it->str())) found.insert(it->str());
        }
    }
    return found;
}

TEST(ControlMessagesTest, EveryMessageTheProgramSendsIsInTheTable)
{
    std::set<std::string> known;
    for (const ControlMessages& c : controlMessages())
        for (const Message& m : c.messages) known.insert(m.name);
    const std::set<std::string> sent = messagesTheProgramSends();
    // With nothing found the loop below would pass without having checked anything.
    EXPECT_FALSE(sent.empty());
    for (const std::string& s : sent) EXPECT_TRUE(known.count(s)) << s << " is sent but not checked here";
}

TEST(ControlMessagesTest, EachControlAnswersItsMessages)
{
    ASSERT_TRUE(platformInitialise());
    WindowHandle parent = makeParent();
    ASSERT_TRUE(parent);
    int id = 100;
    for (const ControlMessages& c : controlMessages()) {
        for (const Message& m : c.messages) {
            // A fresh control for every message, and zeroed arguments any message can read.
            WindowHandle ctl =
                createWindowEx(0, c.className, "", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 200, 100, parent,
                               reinterpret_cast<MenuHandle>(static_cast<intptr_t>(++id)), nullptr);
            ASSERT_TRUE(ctl) << c.className;
            // Messages differ in what they take as last argument. One that fills in a structure or
            // a text has 4096 aligned bytes to write to, one that reads finds zeros, so an empty
            // string or null pointers, and one that expects a number gets the address as its
            // value.
            alignas(16) std::array<unsigned char, 4096> scratch{};
            sendMessage(ctl, m.value, 0, reinterpret_cast<LParam>(scratch.data()));
            EXPECT_TRUE(controlAnsweredLast(ctl)) << c.className << " does not answer " << m.name;
            destroyWindow(ctl);
        }
    }
    destroyWindow(parent);
}

TEST(ControlMessagesTest, ProgressBarStepsAndStartsOverPastTheEnd)
{
    ASSERT_TRUE(platformInitialise());
    WindowHandle parent = makeParent();
    WindowHandle bar = createWindowEx(0, "msctls_progress32", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 10,
                                      parent, nullptr, nullptr);
    ASSERT_TRUE(parent && bar);
    sendMessage(bar, PBM_SETRANGE32, 0, 5);
    EXPECT_EQ(sendMessage(bar, PBM_SETSTEP, 2, 0), 10);  // the classic default step
    struct Step {
        LResult before, after;
    };
    // PBM_STEPIT returns the position before the step. With the range 0 to 5 and a step of 2 the
    // bar goes 0, 2, 4; then 4 + 2 = 6 lies past the end and wraps to 6 - 5 = 1, neither stopping
    // at 5 nor returning to 0.
    for (const Step s : {Step{0, 2}, Step{2, 4}, Step{4, 1}, Step{1, 3}}) {
        EXPECT_EQ(sendMessage(bar, PBM_STEPIT, 0, 0), s.before);
        EXPECT_EQ(sendMessage(bar, PBM_GETPOS, 0, 0), s.after);
    }
    destroyWindow(parent);
}

}  // namespace
