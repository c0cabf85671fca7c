// Window lookup across processes on a private X server (the test command starts Xvfb, and
// openbox for the WithWindowManager cases).
#include "os.h"
#include "test_support.h"

#include <gtest/gtest.h>
// after gtest: Xlib defines None, Bool, Status as macros
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using test_support::waitFor;

namespace {

// The helper program's window, in a process of its own.
class HelperWindow {
public:
    explicit HelperWindow(std::vector<std::string> args)
    {
        std::u16string dir = os::executableDir();
        std::string helper = std::string(dir.begin(), dir.end()) + "os_window_helper";
        args.insert(args.begin(), helper);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, helper.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            FPid = 0;
    }
    ~HelperWindow()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    bool started() const { return FPid > 0; }

private:
    pid_t FPid = 0;
};

class X11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(FDisplay, nullptr) << "these tests need an X server";
    }
    void TearDown() override
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }

    os::WindowId waitForWindow(const std::u16string& title)
    {
        os::WindowId found = 0;
        waitFor([&] { return (found = os::findWindowByTitle(title)) != 0; });
        return found;
    }
    long property32(Window w, const char* name)
    {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(FDisplay, w, XInternAtom(FDisplay, name, False), 0, 1, False, AnyPropertyType, &type,
                               &format, &items, &after, &data)
                == Success
            && data && items > 0 && format == 32)
            value = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return value;
    }
    int mapState(Window w)
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(FDisplay, w, &a) ? a.map_state : -1;
    }
    Window focus()
    {
        Window w = None;
        int revert = 0;
        XGetInputFocus(FDisplay, &w, &revert);
        return w;
    }
    XWMHints hints(Window w)
    {
        XWMHints* h = XGetWMHints(FDisplay, w);
        XWMHints out = h ? *h : XWMHints{};
        if (h)
            XFree(h);
        return out;
    }

    Display* FDisplay = nullptr;
};

} // namespace

TEST_F(X11, FindsAWindowOfAnotherProcessByTitleIgnoringCase)
{
    HelperWindow helper({"Solicita\xc3\xa7\xc3\xa3o de Servi\xc3\xa7os"});
    ASSERT_TRUE(helper.started());
    os::WindowId w = waitForWindow(u"SOLICITA\u00c7\u00c3O DE SERVI\u00c7OS");
    ASSERT_NE(w, 0u);
    EXPECT_EQ(os::findWindowByTitle(u"solicita\u00e7\u00e3o de servi\u00e7os"), w);
    EXPECT_EQ(os::findWindowByTitle(u"Solicita\u00e7\u00e3o de Servi\u00e7o"), 0u) << "equality, not a prefix";
    EXPECT_EQ(os::findWindowByTitle(u"Solicitacao de Servicos"), 0u) << "accents count";
    EXPECT_EQ(os::findWindowByTitle(u"untitled"), 0u) << "_NET_WM_NAME wins over WM_NAME";
}

TEST_F(X11, FindsByLatin1WmNameAndInsideAFrame)
{
    HelperWindow plain({"Consultar Servi\xc3\xa7os", "--wm-name-only"});
    HelperWindow framed({"Parvilon - Atendimento", "--framed"});
    ASSERT_TRUE(plain.started() && framed.started());
    EXPECT_NE(waitForWindow(u"consultar servi\u00e7os"), 0u);
    os::WindowId inner = waitForWindow(u"parvilon - atendimento");
    ASSERT_NE(inner, 0u);
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    ASSERT_TRUE(XQueryTree(FDisplay, inner, &root, &parent, &kids, &n));
    if (kids)
        XFree(kids);
    EXPECT_NE(parent, root) << "the titled client itself, not its frame";
}

TEST_F(X11, RestoreMapsAHiddenWindowAndFocusesIt)
{
    HelperWindow helper({"Parvilon - Atendimento", "--unmapped"});
    ASSERT_TRUE(helper.started());
    os::WindowId w = waitForWindow(u"Parvilon - Atendimento");
    ASSERT_NE(w, 0u);
    ASSERT_EQ(mapState(w), IsUnmapped);
    os::restoreAndBringToFront(w);
    EXPECT_TRUE(waitFor([&] { return mapState(w) == IsViewable; }));
    EXPECT_TRUE(waitFor([&] { return focus() == w; }));
}

TEST_F(X11, FlashSetsTheUrgencyHintAndKeepsTheOthers)
{
    HelperWindow helper({"Parvilon - Atendimento"});
    ASSERT_TRUE(helper.started());
    os::WindowId w = waitForWindow(u"Parvilon - Atendimento");
    ASSERT_NE(w, 0u);
    ASSERT_FALSE(hints(w).flags & XUrgencyHint);
    os::flashWindow(w);
    XWMHints h = hints(w);
    EXPECT_TRUE(h.flags & XUrgencyHint);
    EXPECT_TRUE((h.flags & InputHint) && h.input == True);
    os::flashWindow(0); // no window: nothing happens
}

TEST_F(X11, WithWindowManagerRestoreBringsBackAnIconifiedWindow)
{
    HelperWindow other({"Outra janela"});
    HelperWindow helper({"Parvilon - Atendimento", "--iconic"});
    ASSERT_TRUE(helper.started() && other.started());
    ASSERT_NE(waitForWindow(u"Outra janela"), 0u);
    os::WindowId w = waitForWindow(u"parvilon - ATENDIMENTO");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(waitFor([&] { return property32(w, "WM_STATE") == IconicState; }));
    os::restoreAndBringToFront(w);
    EXPECT_TRUE(waitFor([&] { return property32(w, "WM_STATE") == NormalState; }));
    EXPECT_TRUE(waitFor([&] { return mapState(w) == IsViewable; }));
    EXPECT_TRUE(waitFor([&] { return property32(DefaultRootWindow(FDisplay), "_NET_ACTIVE_WINDOW") == long(w); }));
}

TEST_F(X11, WithWindowManagerFlashMarksTheReparentedClient)
{
    HelperWindow helper({"Parvilon - Atendimento"});
    ASSERT_TRUE(helper.started());
    os::WindowId w = waitForWindow(u"Parvilon - Atendimento");
    ASSERT_NE(w, 0u);
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    ASSERT_TRUE(waitFor([&] {
        if (!XQueryTree(FDisplay, w, &root, &parent, &kids, &n))
            return false;
        if (kids)
            XFree(kids);
        return parent != root;
    })) << "openbox puts the client into a frame";
    os::flashWindow(w);
    EXPECT_TRUE(hints(w).flags & XUrgencyHint);
}
