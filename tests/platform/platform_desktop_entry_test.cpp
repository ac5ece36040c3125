// The desktop entry the run command writes (scripts/make-desktop-entry.sh),
// started by GLib's loader as a GLib-based session starts autostart entries
// (`gio launch`), and read back by the program as the shortcut of itself.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DesktopEntry.h"
#include "LinuxPlatform.h"
#include "TempDir.h"

namespace kal {
namespace {

// Runs argv with envp to its end; its exit status, -1 when it could not run.
int RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<gchar*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<gchar*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<gchar*>(e.c_str()));
    envp.push_back(nullptr);
    gint status = -1;
    gchar* err = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), envp.data(), G_SPAWN_SEARCH_PATH_FROM_ENVP, nullptr,
                      nullptr, nullptr, &err, &status, nullptr)) {
        return -1;
    }
    if (err != nullptr && *err != '\0') std::fprintf(stderr, "%s", err);
    g_free(err);
    return g_spawn_check_wait_status(status, nullptr) ? 0 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Waits up to 10 s for `path` to exist; its content ("" when it never came).
std::string AwaitFile(const std::string& path) {
    const gint64 guard = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!std::filesystem::exists(path) && g_get_monotonic_time() < guard) {
        g_usleep(20000);
    }
    // The marker is written in one go by a shell redirection: wait for its line.
    std::string text;
    while (g_get_monotonic_time() < guard) {
        text = test::ReadAll(path);
        if (!text.empty() && text.back() == '\n') break;
        g_usleep(20000);
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

const std::string kPath = "PATH=/usr/local/bin:/usr/bin:/bin";

// For every kind of folder name, the entry that the run command writes is
// started by GLib's loader (the program really runs, in its folder), and the
// program recognises the entry as its own.
TEST(DesktopEntryTest, TheRunEntryStartsForAnyFolderName) {
    std::unique_ptr<gchar, decltype(&g_free)> gio(g_find_program_in_path("gio"), g_free);
    ASSERT_TRUE(gio) << "gio (libglib2.0-bin) is needed";
    const char* names[] = {
        "plain",        "with spaces",    "100%",          "50%=half",   "%%",     "%f %U",
        "it's",         "say \"hi\"",     "$HOME",         "`date`",     "a\\b",   "\\s\\n",
        "日本語のフォルダ", "trailing space ", "semi;colon",   "#hash",      "-dash",  "mixed 100% \"$`\\",
    };
    LinuxPlatform p;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        test::TempDir t;
        const std::string folder = t / name;
        const std::string program = t.Write(std::string(name) + "/kalvoreth",
                                            "#!/bin/sh\npwd > \"$(dirname -- \"$0\")/marker\"\n");
        chmod(program.c_str(), 0755);
        const std::string home = t / "home";
        ASSERT_EQ(RunToEnd({"bash", KAL_SOURCE_DIR "/scripts/make-desktop-entry.sh", folder},
                      {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", kPath}),
                  0);
        const std::string entry = home + "/Desktop/kalvoreth.desktop";
        ASSERT_TRUE(std::filesystem::exists(entry));

        EXPECT_EQ(p.ResolveShortcutTarget(entry), program) << test::ReadAll(entry);
        ASSERT_EQ(RunToEnd({gio.get(), "launch", entry}, {"HOME=" + home, kPath, "DBUS_SESSION_BUS_ADDRESS=disabled:"}), 0)
            << test::ReadAll(entry);
        EXPECT_EQ(AwaitFile(folder + "/marker"), folder) << test::ReadAll(entry);
    }
}

TEST(DesktopEntryTest, TheProgramThatEnvStarts) {
    using desktop_entry::CommandOfEnv;
    struct Case {
        std::vector<std::string> exec;
        bool understood;
        std::string program;
        std::string folder;
    };
    const Case cases[] = {
        {{"env", "./kalvoreth"}, true, "./kalvoreth", ""},
        {{"/usr/bin/env", "--chdir=/a/100%=b", "./kalvoreth"}, true, "./kalvoreth", "/a/100%=b"},
        {{"env", "-C", "/d", "LANG=C", "X=1", "prog", "arg=1"}, true, "prog", "/d"},
        {{"env", "-C/d", "prog"}, true, "prog", "/d"},
        {{"env", "--chdir", "/d", "prog"}, true, "prog", "/d"},
        {{"env", "-i", "-u", "HOME", "--unset=X", "-uY", "--", "prog"}, true, "prog", ""},
        {{"env", "-", "A=1", "prog"}, true, "prog", ""},
        {{"env", "--", "-prog"}, true, "-prog", ""},
        {{"env"}, false, "", ""},
        {{"env", "A=1"}, false, "", ""},
        {{"env", "-C"}, false, "", ""},
        {{"env", "-S", "prog -x"}, false, "", ""},  // a command line of its own: not read
        {{"env", "--block-signal", "prog"}, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.exec));
        const auto command = CommandOfEnv(c.exec);
        ASSERT_EQ(command.has_value(), c.understood);
        if (command) {
            EXPECT_EQ(command->program, c.program);
            EXPECT_EQ(command->folder, c.folder);
        }
    }
}

// A shortcut whose Exec reaches the program through a linked folder names
// the program by its real path, as the program knows itself.
TEST(DesktopEntryTest, ALinkedFolderNamesTheRealProgram) {
    test::TempDir t;
    const std::string program = t.Write("real/app/kalvoreth", "#!/bin/sh\n");
    chmod(program.c_str(), 0755);
    ASSERT_EQ(symlink((t / "real").c_str(), (t / "linked").c_str()), 0);
    const std::string viaLink = t / "linked/app/kalvoreth";
    const std::string entry = t.Write("Desktop/kalvoreth.desktop",
                                      "[Desktop Entry]\nType=Application\nName=K\nExec=" + viaLink + "\n");
    LinuxPlatform p;
    EXPECT_EQ(p.ResolveShortcutTarget(entry), program);
    EXPECT_EQ(p.CanonicalPath(viaLink), program);
    EXPECT_EQ(p.CanonicalPath(program), program);
    EXPECT_EQ(p.CanonicalPath(t / "linked/app/missing"), t / "linked/app/missing");
}

}  // namespace
}  // namespace kal
