// Opening, replacing and extending the list file; the LINK / LAUNCH mode.
#include <filesystem>

#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

// Drives the dialog's list-file commands and file drops against a real temporary folder, with the
// machine and the window simulated. Each test begins with a program already started, its path in
// the same folder as link_path.txt. It scripts the keys, file choices and message answers first,
// then sends a command and reads back the file, the recorded launches and the messages. Those
// records pile up within a test, so some steps clear them or note their size beforehand.
class ListFileTest : public ProgramTest {
protected:
    void SetUp() override {
        // The path has to be set before Start(), and the desktop shortcut is made to point at the
        // same program.
        sim.modulePath = dir.File("Kalvoreth");
        sim.shortcutTargets["/sim/Desktop/Kalvoreth.desktop"] = sim.modulePath;
        WriteSettings({{S::kTimedLaunchState, 1}});
        Start();
    }
};

TEST_F(ListFileTest, DropsAreAppendedAsLinesThenTheListOpens) {
    struct Case {
        std::string before;
        bool ctrl;
        std::string after;
    };
    for (const Case& c : {Case{"x.txt", false, "x.txt\r\n/a.txt\r\n/b.txt"}, Case{"x.txt", true, "x.txt\r\n///a.txt\r\n///b.txt"},
                          Case{"", false, "/a.txt\r\n/b.txt"},
                          // A list that ends with a line break gets no empty line before the drop.
                          Case{"x.txt\r\n", false, "x.txt\r\n/a.txt\r\n/b.txt"}, Case{"x.txt\n", false, "x.txt\n/a.txt\r\n/b.txt"},
                          Case{"x.txt\r", true, "x.txt\r///a.txt\r\n///b.txt"},
                          Case{"x.txt\r\n\r\n", false, "x.txt\r\n\r\n/a.txt\r\n/b.txt"}}) {
        dir.Write("link_path.txt", c.before);
        view.ctrl = c.ctrl;
        sim.launches.clear();
        dlg->OnDropFiles({"/a.txt", "/b.txt"});
        EXPECT_EQ(dir.Read("link_path.txt"), c.after);
        ASSERT_EQ(sim.launches.size(), 1u);  // the list in its editor, never a tool
        EXPECT_EQ(sim.launches[0].target, dir.File("link_path.txt"));
        EXPECT_EQ(view.commentShown + view.slideShown, 0);
    }
    std::remove(dir.File("link_path.txt").c_str());
    dlg->OnDropFiles({"/a.txt"});
    EXPECT_FALSE(dir.Exists("link_path.txt"));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"link_path.txtが開けません"});
}

TEST_F(ListFileTest, AListInAFolderWithAJapaneseNameOpensByItsOwnPath) {
    const std::string folder = dir.path() + "/予定 フォルダ";
    std::filesystem::create_directory(Utf8Path(folder));
    sim.modulePath = folder + "/Kalvoreth";  // the list is beside the program
    // Both the program's path and the data folder are moved after Start(), so that the drop's
    // write and the launch meet in the new folder.
    dlg->m_strDataDir = folder;
    dir.Write("予定 フォルダ/link_path.txt", "x.txt");
    sim.launches.clear();
    dlg->OnDropFiles({"/a.txt"});
    EXPECT_EQ(dir.Read("予定 フォルダ/link_path.txt"), "x.txt\r\n/a.txt");
    ASSERT_EQ(sim.launches.size(), 1u);
    EXPECT_EQ(sim.launches[0].target, folder + "/link_path.txt");
}

// Ctrl alone shows the slide tool and Ctrl with Shift the comment tool, and dismissing either
// launches nothing. The two command ids take turns here.
TEST_F(ListFileTest, OpenWithCtrlOpensTheTools) {
    view.ctrl = true;
    dlg->OnCommand(ID_OPEN_LINK_FILE);
    EXPECT_EQ(view.slideShown, 1);
    view.shift = true;
    dlg->OnCommand(ID_OPEN_LINK_FILE_MENU);
    EXPECT_EQ(view.commentShown, 1);
    EXPECT_TRUE(sim.launches.empty());
    view.ctrl = view.shift = false;
    dlg->OnCommand(ID_OPEN_LINK_FILE);
    EXPECT_EQ(dlg->m_bLinkFileOpened, 1);
    sim.openResults[dir.File("link_path.txt")] = false;
    // The earlier open left the flag at 1, so it is reset by hand; otherwise a failed open that
    // leaves it untouched could not be told from one that sets it.
    dlg->m_bLinkFileOpened = 0;
    dlg->OnCommand(ID_OPEN_LINK_FILE);
    EXPECT_EQ(dlg->m_bLinkFileOpened, 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"link_path.txtが開けません"});
}

// m_bLinkFileOpened decides whether a replace asks before overwriting: opening the list sets it, a
// completed replace clears it.
TEST_F(ListFileTest, ReplaceAsksOnlyAfterTheListWasOpened) {
    dir.Write("new.txt", "n.txt 10:00:00");
    dir.Write("link_path.txt", "old");
    dlg->m_szCloseTarget = "browser.exe";
    sim.processes = {{3, "browser.exe"}};
    sim.windows = {{30, false, true, 3}};
    // The simulated browser exits as soon as it is asked to close.
    sim.onCloseRequest = [&](std::uint64_t) { sim.processes.clear(); };
    dlg->OnCommand(ID_REPLACE_LINK_FILE);  // dialog cancelled: the browser was asked to close all the same
    EXPECT_EQ(sim.closeRequests.size(), 1u);
    EXPECT_EQ(view.openFileFilters, std::vector<std::string>{"*.txt"});

    dlg->OnCommand(ID_OPEN_LINK_FILE);
    view.openFileAnswers = {dir.File("new.txt")};
    // Refusing the overwrite leaves the old list as it was, although a valid file had been chosen.
    view.messageAnswer = [](const ScriptedView::Message&) { return static_cast<int>(IDCANCEL); };
    dlg->OnCommand(ID_REPLACE_LINK_FILE_MENU);
    EXPECT_EQ(view.messages.back().text, "link_path.txtを上書きしますか？");
    EXPECT_EQ(view.messages.back().flags, MB_OKCANCEL);
    EXPECT_EQ(dir.Read("link_path.txt"), "old");

    view.openFileAnswers = {dir.File("new.txt")};
    view.messageAnswer = nullptr;
    // Cleared so that the sum of 2 below shows this replace set the flag again, together with
    // m_bResumed.
    dlg->m_bStartupPending = 0;
    dlg->OnCommand(ID_REPLACE_LINK_FILE_MENU);
    EXPECT_EQ(dir.Read("link_path.txt"), "n.txt 10:00:00");
    EXPECT_EQ(dlg->m_bLinkFileOpened, 0);
    EXPECT_EQ(dlg->m_bStartupPending + dlg->m_bResumed, 2);

    // The replace above cleared the opened flag, so exactly one message may be added: the one
    // about the unreadable source file.
    const auto asked = view.messages.size();
    view.openFileAnswers = {dir.File("missing.txt")};
    dlg->OnCommand(ID_REPLACE_LINK_FILE);  // no second question without another open
    EXPECT_EQ(view.messages.size(), asked + 1);
    EXPECT_EQ(view.messages.back().text, "指定したファイルが開けません");
}

TEST_F(ListFileTest, ReplaceRefusesAFileThatIsNoList) {
    std::string longest, tooLong;
    for (int i = 0; i < 15000; ++i) longest += i ? "\r\na.txt" : "a.txt";
    tooLong = longest + "\r\n";  // the line break makes line 15,001, as the run counts
    struct Case {
        std::string name, bytes, message;  // message empty: replaced
    } cases[] = {
        {"settings.txt", std::string("\x01\x00\x00\x00\x0c\x00", 6),
         "link_path.txtを入れ替えられません\n指定したファイルはテキストファイルではありません"},
        {"nul-at-end.txt", std::string("a.txt\r\n\0", 8),
         "link_path.txtを入れ替えられません\n指定したファイルはテキストファイルではありません"},
        {"long.txt", tooLong, "link_path.txtを入れ替えられません\nパスの書き込み上限を超えました"},
        {"longest.txt", longest, ""},
        {"sjis.txt", "C:\\\x83\x65\x83\x58\x83\x67.txt", ""},
        {"empty.txt", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("link_path.txt", "old");
        dir.Write(c.name, c.bytes);
        view.messages.clear();
        view.openFileAnswers = {dir.File(c.name)};
        dlg->m_bStartupPending = 0;
        dlg->OnCommand(ID_REPLACE_LINK_FILE);
        if (c.message.empty()) {
            EXPECT_TRUE(view.messages.empty());
            EXPECT_EQ(dir.Read("link_path.txt"), c.bytes);
        } else {
            EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
            EXPECT_EQ(dir.Read("link_path.txt"), "old");
            EXPECT_EQ(dlg->m_bStartupPending, 0);
        }
    }
}

// Each command changes the button's caption and saves the mode at once, 0 for LAUNCH and 1 for
// LINK.
TEST_F(ListFileTest, LaunchAndLinkModeCommands) {
    dlg->OnCommand(ID_SET_LAUNCH_MODE);
    EXPECT_EQ(view.texts[IDC_LINK], "LAUNCH*");
    EXPECT_EQ(SettingAt(S::kLinkMode), 0);
    dlg->OnCommand(ID_SET_LINK_MODE);
    EXPECT_EQ(view.texts[IDC_LINK], "LINK*");
    EXPECT_EQ(SettingAt(S::kLinkMode), 1);
}

TEST_F(ListFileTest, EditorsRewriteAndShowTheList) {
    dir.Write("link_path.txt", "a1\r\na2\r\na3\r\na4");
    view.commentTries = {{0, false, "5", "3"}, {0, false, "2", "3"}};
    view.ctrl = view.shift = true;
    dlg->OnCommand(ID_OPEN_LINK_FILE);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"適切な値を入力してください"});
    EXPECT_EQ(dir.Read("link_path.txt"), "a1\r\n//a2\r\n//a3\r\na4");
    EXPECT_EQ(sim.launches.size(), 1u);

    dir.Write("link_path.txt", "x 08:30:00\nend");
    // With Shift released and Ctrl still held, the same command now reaches the slide tool.
    // 08:30:00 lies between 8 and 9 o'clock and moves by 600 seconds to 08:40:00, and the lone LF
    // is written back as CR LF.
    view.shift = false;
    SlideFields slide;
    slide.startHour = "8";
    slide.endHour = "9";
    slide.width = "600";
    view.slideTries = {slide};
    dlg->OnCommand(ID_OPEN_LINK_FILE);
    EXPECT_EQ(dir.Read("link_path.txt"), "x 08:40:00\r\nend");
}

}  // namespace
}  // namespace kal
