// Launches with the maximise show command under a real window manager
// (openbox on the private X server of with-window-manager.sh): the window
// the launched program opens ends up maximised; other launches are left as
// the program opens them.
#include <gtest/gtest.h>
// after GoogleTest: X11 defines None and Bool as macros
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <glib.h>
#include <sys/stat.h>

#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LinuxPlatform.h"
#include "TempDir.h"

namespace kal {
namespace {

std::vector<unsigned long> Longs(Display* dpy, Window w, const char* name, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1024, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        actualType == type && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

std::string Title(Display* dpy, Window w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(dpy, w, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

class MaximiseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dpy_ = XOpenDisplay(nullptr);
        ASSERT_NE(dpy_, nullptr) << "run me through with-window-manager.sh";
        std::unique_ptr<gchar, decltype(&g_free)> xterm(g_find_program_in_path("xterm"), g_free);
        ASSERT_TRUE(xterm) << "xterm is needed";
        xterm_ = xterm.get();
        // A test default application for text files: an xterm titled "document".
        const std::string handler = dir_.Write(
            "bin/doc-handler.sh", "#!/bin/sh\nexec " + xterm_ + " -T document\n");
        chmod(handler.c_str(), 0755);
        dir_.Write("data/applications/kal-doc.desktop",
                   "[Desktop Entry]\nType=Application\nName=Doc\nExec=" + handler +
                       " %f\nMimeType=text/plain;\n");
        dir_.Write("config/mimeapps.list", "[Default Applications]\ntext/plain=kal-doc.desktop\n");
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override {
        // The xterms our launches opened.
        for (const int pid : pids_) {
            kill(pid, SIGTERM);
        }
        if (dpy_ != nullptr) {
            XCloseDisplay(dpy_);
        }
    }

    // A program file: a script that opens an xterm titled `title`, itself
    // (exec) or as a child it waits for.
    std::string Script(const std::string& name, const std::string& title, bool child) {
        const std::string body = child ? xterm_ + " -T " + title + " & wait\n"
                                       : "exec " + xterm_ + " -T " + title + "\n";
        const std::string path = dir_.Write("bin/" + name, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
        return path;
    }

    // The managed window titled `title`, waited for a bounded while.
    Window AwaitWindow(const std::string& title) {
        const gint64 guard = g_get_monotonic_time() + 15 * G_USEC_PER_SEC;
        while (g_get_monotonic_time() < guard) {
            for (const unsigned long w :
                 Longs(dpy_, DefaultRootWindow(dpy_), "_NET_CLIENT_LIST", XA_WINDOW)) {
                if (Title(dpy_, w) == title) {
                    const auto pid = Longs(dpy_, w, "_NET_WM_PID", XA_CARDINAL);
                    if (!pid.empty()) {
                        pids_.push_back(static_cast<int>(pid[0]));
                    }
                    return w;
                }
            }
            g_usleep(50000);
        }
        return None;
    }

    bool IsMaximised(Window w) {
        const auto state = Longs(dpy_, w, "_NET_WM_STATE", XA_ATOM);
        const Atom vert = XInternAtom(dpy_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        const Atom horz = XInternAtom(dpy_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        bool v = false, h = false;
        for (const unsigned long a : state) {
            v = v || a == vert;
            h = h || a == horz;
        }
        return v && h;
    }

    // Waits a bounded while for `w` to be maximised.
    bool AwaitMaximised(Window w) {
        const gint64 guard = g_get_monotonic_time() + 15 * G_USEC_PER_SEC;
        while (!IsMaximised(w) && g_get_monotonic_time() < guard) {
            g_usleep(50000);
        }
        return IsMaximised(w);
    }

    test::TempDir dir_;
    Display* dpy_ = nullptr;
    std::string xterm_;
    std::vector<int> pids_;
    LinuxPlatform p_;
};

TEST_F(MaximiseTest, TheWindowOfAMaximisedLaunchIsMaximised) {
    const std::string entry = dir_.Write(
        "entry.desktop", "[Desktop Entry]\nType=Application\nName=E\nExec=" + xterm_ + " -T entry\n");
    const std::string document = dir_.Write("notes.txt", "notes\n");
    struct Case {
        std::string target;
        std::string title;
    };
    const Case cases[] = {
        {Script("max-program", "program", false), "program"},
        {Script("max-launcher", "child", true), "child"},  // opened by a process it started
        {entry, "entry"},
        {"file://" + document, "document"},  // through the default application
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(p_.ShellOpen(c.target, SW_MAXIMIZE));
        const Window w = AwaitWindow(c.title);
        ASSERT_NE(w, None) << "no window titled " << c.title;
        EXPECT_TRUE(AwaitMaximised(w));
    }
}

TEST_F(MaximiseTest, OtherLaunchesAndOtherWindowsAreLeftAlone) {
    // A window of another program that opens while a maximised launch waits
    // for its own.
    ASSERT_TRUE(p_.ShellOpen(Script("slow", "slow", false), SW_MAXIMIZE));
    ASSERT_TRUE(p_.ShellOpen(Script("plain", "plain", false), SW_SHOW));
    const Window plain = AwaitWindow("plain");
    ASSERT_NE(plain, None);
    const Window slow = AwaitWindow("slow");
    ASSERT_NE(slow, None);
    EXPECT_TRUE(AwaitMaximised(slow));
    XSync(dpy_, False);
    EXPECT_FALSE(IsMaximised(plain));
}

}  // namespace
}  // namespace kal
