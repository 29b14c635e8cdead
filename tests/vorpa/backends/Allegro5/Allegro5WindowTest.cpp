// Windows and the window manager on Allegro 5 with an X display (Xvfb):
// creation and destruction, the close handshake, focus, a close request and
// a resize from another X client, window-owned images and fonts, the default
// font.

#include "Allegro5TestSupport.hpp"
#include "Allegro5WindowSupport.hpp"
#include "ClientRunFolder.hpp"
#include "EventProbes.hpp"
#include "PngFiles.hpp"
#include "VorpaTest.hpp"
#include "WindowContract.hpp"
#include "XSession.hpp"

#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Font.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <allegro5/allegro_x.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using vorpatest::RecordingListener;
using a5test::PixelOf;
using a5test::Rgba;
using vorpatest::LogCapture;

namespace {

constexpr double kPatience = 5.0;

class ProbedManager : public Allegro5WindowManager {
public:
    using Allegro5WindowManager::Allegro5WindowManager;
    using Allegro5WindowManager::GetVorpaDisplayEvent;
    using Allegro5WindowManager::SwitchIn;
    using Allegro5WindowManager::SwitchOut;

    std::size_t MapSize() const { return window_map.size(); }
    VorpaThread* Thread() const { return manager_thread; }
    bool filed_when_told = false;

protected:
    void PrivateWindowFiled(VorpaGraphicsContext* window) override
    {
        const auto it = window_map.find(static_cast<std::int32_t>(window->GetVorpaId()));
        filed_when_told = it != window_map.end() && it->second == window && active_window == window;
        Allegro5WindowManager::PrivateWindowFiled(window);
    }
};

class Allegro5WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys = a5test::StartedGraphics();
        vorpatest::AddDefaultFont(std::filesystem::current_path());
        manager = std::make_unique<ProbedManager>(sys, "A5WindowManager");
    }

    void TearDown() override
    {
        manager.reset();
        sys->GetSystemQueue()->Clear(MAIN_THREAD);
    }

    Allegro5GraphicsContext* NewWindow(const std::string& name, int w = 320, int h = 200, int flags = VORPA_WINDOWED)
    {
        return dynamic_cast<Allegro5GraphicsContext*>(manager->CreateWindow(name, w, h, flags));
    }

    static int Id(VorpaGraphicsContext* window) { return static_cast<int>(window->GetVorpaId()); }

    // Another X client destroys the window, and, when told to, makes a
    // request naming it whose refusal has come back on return.
    static void DestroyElsewhere(Allegro5GraphicsContext* window, bool refused)
    {
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        const Window gone = al_get_x_window_id(window->AllegroDisplay());
        XDestroyWindow(other, gone);
        if (refused) {
            XMapWindow(other, gone);
        }
        XSync(other, False);
        XCloseDisplay(other);
    }

    vorpatest::InScratchFolder folder{vorpatest::TemporaryPath("vorpa-a5-window")};
    Allegro5System* sys = nullptr;
    // Declared before the manager: its thread may still emit to them until
    // TearDown has ended it.
    RecordingListener heard;
    RecordingListener heard_too;
    std::unique_ptr<ProbedManager> manager;
};

TEST_F(Allegro5WindowTest, NewWindowIsFiledActiveAndDrawsToItsBackBuffer)
{
    Allegro5GraphicsContext* window = NewWindow("first");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(manager->filed_when_told);
    EXPECT_EQ(manager->GetActiveWindow(), window);
    EXPECT_EQ(GetAllegro5WindowManager(), manager.get());
    EXPECT_EQ(manager->GetAssociatedContext(window->AllegroDisplay()), window);
    EXPECT_EQ(window->Width(), 320);
    EXPECT_EQ(window->Height(), 200);
    ASSERT_NE(window->GetBackBuffer(), nullptr);
    EXPECT_EQ(window->GetDrawingTarget(), window->GetBackBuffer());
    EXPECT_EQ(window->GetBackBuffer()->W(), 320);
    EXPECT_EQ(window->GetScreen(), nullptr);
    window->Clear(VorpaColor(0, 0, 255, 255));
    EXPECT_EQ(PixelOf(window->GetBackBuffer(), 10, 10), (Rgba{0, 0, 255, 255}));
    window->FlipDisplay();
    EXPECT_EQ(window->GetDrawingTarget(), window->GetBackBuffer());
}

// Direct3D does not exist here: the flag is refused, not handed to Allegro.
TEST_F(Allegro5WindowTest, Direct3DIsRefusedWithALine)
{
    LogCapture log;
    VorpaGraphicsContext* window = manager->CreateWindow("direct3d", 64, 48, VORPA_WINDOWED | VORPA_DIRECT3D);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Valid());
    EXPECT_NE(log.Text().find("Allegro5GraphicsContext::Create - VORPA_DIRECT3D has no meaning on this platform;"
                              " the window is made without it."),
              std::string::npos);
    EXPECT_EQ(al_get_display_flags(dynamic_cast<Allegro5GraphicsContext*>(window)->AllegroDisplay()) &
                  VORPA_DIRECT3D,
              0);
}

TEST_F(Allegro5WindowTest, DefaultFontIsTheWindowsTrueTypeFont)
{
    Allegro5GraphicsContext* window = NewWindow("font");
    VorpaFont* font = window->DefaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->Valid());
    EXPECT_STREQ(font->ShortName(), "Verdana.ttf");
    EXPECT_GT(font->Height(), 0);
}

TEST_F(Allegro5WindowTest, WithoutTheFontFileTheBuiltInFontServes)
{
    std::filesystem::remove("Verdana.ttf");
    LogCapture log;
    Allegro5GraphicsContext* window = NewWindow("fallback");
    ASSERT_NE(window->DefaultFont(), nullptr);
    EXPECT_TRUE(window->DefaultFont()->Valid());
    EXPECT_STREQ(window->DefaultFont()->ShortName(), "Nemo");
    const std::string text = log.Text();
    EXPECT_NE(text.find("Failed to load default font Verdana.ttf at size -16 with flags 2"), std::string::npos);
    EXPECT_NE(text.find("Using allegro's built in font for default font"), std::string::npos);
    EXPECT_NE(text.find("Default font is Valid , size 8"), std::string::npos);
}

TEST_F(Allegro5WindowTest, CreatingAgainReplacesTheDisplay)
{
    Allegro5GraphicsContext* window = NewWindow("again");
    VorpaImage* old_image = window->CreateImage(4, 4, VIDEO_IMAGE, "old");
    const VORPA_ID old_id = old_image->GetVorpaId();
    heard.ListenTo(window);
    ASSERT_TRUE(window->Create(200, 100, VORPA_WINDOWED));
    EXPECT_EQ(heard.Types(), (std::vector<int>{VORPA_EVENT_DISPLAY_DESTROY, VORPA_EVENT_DISPLAY_CREATE}));
    EXPECT_FALSE(GetValidById(old_id));
    EXPECT_EQ(window->Width(), 200);
    EXPECT_EQ(manager->GetAssociatedContext(window->AllegroDisplay()), window);
}

// The display made again is a new X window: what the window system says of
// it (focus, a new size, a close request) still reaches the window.
TEST_F(Allegro5WindowTest, AWindowCreatedAgainHearsItsNewDisplay)
{
    Allegro5GraphicsContext* window = NewWindow("again");
    heard.ListenTo(window);
    ASSERT_TRUE(window->Create(240, 160, VORPA_WINDOWED | VORPA_RESIZABLE));
    x11test::XSession x;
    ASSERT_TRUE(x.Ready());
    x.UseWindow(al_get_x_window_id(window->AllegroDisplay()));
    EXPECT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_SWITCH_IN, window, kPatience));
    x.Resize(300, 180);
    EXPECT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_RESIZE, window, kPatience));
    x.RequestClose();
    EXPECT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_CLOSE, window, kPatience));
}

// Only the acknowledgement takes the new size, each side its own.
TEST_F(Allegro5WindowTest, AnAcknowledgedResizeGivesTheNewSides)
{
    Allegro5GraphicsContext* window = NewWindow("resized", 320, 200, VORPA_WINDOWED | VORPA_RESIZABLE);
    ASSERT_NE(window, nullptr);
    heard.ListenTo(window);
    x11test::XSession x;
    ASSERT_TRUE(x.Ready());
    x.UseWindow(al_get_x_window_id(window->AllegroDisplay()));
    x.Resize(360, 150);
    RecordingListener::Heard resize{};
    ASSERT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_RESIZE, window, kPatience, &resize));
    EXPECT_EQ(resize.event.display.width, 360);
    EXPECT_EQ(resize.event.display.height, 150);
    EXPECT_EQ(window->Width(), 320);
    EXPECT_EQ(window->Height(), 200);
    window->AcknowledgeResize();
    EXPECT_EQ(window->Width(), 360);
    EXPECT_EQ(window->Height(), 150);
}

TEST_F(Allegro5WindowTest, DestroyingAWindowRunsTheCloseHandshake)
{
    Allegro5GraphicsContext* window = NewWindow("closing");
    RecordingListener& from_manager = heard;
    RecordingListener& from_window = heard_too;
    from_manager.ListenTo(manager.get());
    from_window.ListenTo(window);
    LogCapture log;
    manager->DestroyWindow(Id(window));
    RecordingListener::Heard close{};
    ASSERT_TRUE(from_manager.WaitFor(VORPA_EVENT_WM_CLOSE_WINDOW, nullptr, kPatience, &close));
    EXPECT_EQ(close.event.window, window);
    EXPECT_EQ(close.event.display.width, 320);
    EXPECT_EQ(close.event.display.height, 200);
    EXPECT_EQ(from_window.Types(), (std::vector<int>{VORPA_EVENT_DISPLAY_DESTROY}));
    EXPECT_NE(log.Text().find("SignalClose acknowledged for window"), std::string::npos);
    EXPECT_EQ(manager->WindowCount(), 0);
    EXPECT_EQ(manager->GetActiveWindow(), nullptr);
}

// Drawing to a destroyed window must never reach the display's freed back
// buffer.
TEST_F(Allegro5WindowTest, DestroyedWindowHasNothingToDrawTo)
{
    Allegro5GraphicsContext* window = NewWindow("destroyed");
    window->Destroy();
    EXPECT_FALSE(window->Valid());
    EXPECT_EQ(window->GetDrawingTarget(), nullptr);
    EXPECT_EQ(manager->GetAssociatedContext(nullptr), nullptr);
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(window->DrawFilledRectangle(0, 0, 5, 5, VorpaColor(255, 0, 0, 255)),
                           "Assertion failed");
    } else {
        window->DrawFilledRectangle(0, 0, 5, 5, VorpaColor(255, 0, 0, 255));
        window->Clear(VorpaColor(0, 0, 0, 255));
        // A flip has no display to show, and none to ask the X server about.
        window->FlipDisplay();
        EXPECT_FALSE(window->Valid());
    }
}

TEST_F(Allegro5WindowTest, FocusMovesBetweenTwoWindows)
{
    Allegro5GraphicsContext* first = NewWindow("first");
    Allegro5GraphicsContext* second = NewWindow("second");
    heard.ListenTo(first);
    heard.ListenTo(second);

    EXPECT_EQ(manager->GiveWindowFocus(Id(first)), -1);
    RecordingListener::Heard in{};
    ASSERT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_SWITCH_IN, first, kPatience, &in));
    EXPECT_EQ(manager->GetActiveWindow(), first);
    // The manager thread emits under its own identity.
    EXPECT_EQ(in.thread, manager->Thread());
    EXPECT_NE(in.thread, nullptr);
    EXPECT_EQ(in.event.source, static_cast<VorpaEventSource*>(first));
    EXPECT_EQ(in.event.timestamp, -1.0);

    heard.Forget();
    manager->GiveWindowFocus(Id(second));
    ASSERT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_SWITCH_OUT, first, kPatience));
    ASSERT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_SWITCH_IN, second, kPatience));
    EXPECT_EQ(manager->GetActiveWindow(), second);
}

TEST_F(Allegro5WindowTest, FocusForAnUnknownIdFilesNothing)
{
    NewWindow("only");
    const std::size_t filed = manager->MapSize();
    EXPECT_EQ(manager->GiveWindowFocus(99999), -1);
    EXPECT_EQ(manager->MapSize(), filed);
}

// Another X client asks the window to close, as a window manager does.
TEST_F(Allegro5WindowTest, CloseRequestOfAnotherClientArrivesAsDisplayClose)
{
    Allegro5GraphicsContext* window = NewWindow("asked");
    heard.ListenTo(window);
    x11test::XSession other;
    ASSERT_TRUE(other.Ready());
    other.UseWindow(al_get_x_window_id(window->AllegroDisplay()));
    other.RequestClose();

    RecordingListener::Heard close{};
    ASSERT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_CLOSE, window, kPatience, &close));
    EXPECT_EQ(close.event.timestamp, -1.0);
    EXPECT_EQ(close.event.source, static_cast<VorpaEventSource*>(window));
    EXPECT_TRUE(window->Valid());
}

// Another X client clears part of the window and so has the server expose
// it, as a window moved away from above it would.
TEST_F(Allegro5WindowTest, AWindowMadeToHearExposuresHearsOne)
{
    Allegro5GraphicsContext* window = NewWindow("exposed", 320, 200, VORPA_WINDOWED | VORPA_GENERATE_EXPOSE_EVENTS);
    ASSERT_NE(window, nullptr);
    heard.ListenTo(window);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);

    // The window's first exposure, when it was mapped, may come first.
    const auto cleared = [window](const VorpaEvent& e) {
        const DISPLAY_EVENT_DATA& area = e.display;
        return e.type == VORPA_EVENT_DISPLAY_EXPOSE && e.window == window &&
               std::vector<int>{area.x, area.y, area.width, area.height} == std::vector<int>{10, 20, 30, 40};
    };
    // The server exposes an area only of a window it shows, and on a loaded
    // machine it may not show this one yet: the area is cleared again until
    // its exposure comes, for ten times the patience of one wait (it took
    // longer than five rounds beside two suites and twice as many busy loops
    // as cores).
    RecordingListener::Heard expose{};
    bool exposed = false;
    for (int round = 0; round < 50 && !exposed; ++round) {
        XClearArea(other, al_get_x_window_id(window->AllegroDisplay()), 10, 20, 30, 40, True);
        XSync(other, False);
        exposed = heard.WaitFor(cleared, kPatience / 5, &expose);
    }
    XCloseDisplay(other);
    ASSERT_TRUE(exposed) << "heard " << testing::PrintToString(heard.Types());
    EXPECT_EQ(expose.event.source, static_cast<VorpaEventSource*>(window));
}

// The kinds of a display's events, 40 to 49, pass with their window; Allegro
// here makes few of them, so the native events are made by hand.
TEST_F(Allegro5WindowTest, DisplayEventsOfEveryKnownKindPassWithTheirWindow)
{
    Allegro5GraphicsContext* window = NewWindow("known");
    for (int type = VORPA_EVENT_DISPLAY_EXPOSE; type <= VORPA_EVENT_DISPLAY_RESUME_DRAWING; ++type) {
        SCOPED_TRACE(VorpaEventName(type));
        ALLEGRO_EVENT native{};
        native.display.type = static_cast<ALLEGRO_EVENT_TYPE>(type);
        native.display.source = window->AllegroDisplay();
        native.display.width = 123;
        const VorpaEvent e = manager->GetVorpaDisplayEvent(native);
        EXPECT_EQ(e.type, type);
        EXPECT_EQ(e.window, window);
        EXPECT_EQ(e.display.width, 123);
    }
}

// Another X client destroys the window under the program, which then meets
// requests that the server refuses, frame after frame, on whichever thread
// makes them. The window is gone for its user: at its next flip it asks to be
// closed as its close button would, saying so once on standard error; no
// refusal is written twice, the program goes on, and the window still closes.
TEST_F(Allegro5WindowTest, WindowDestroyedByAnotherClientAsksToBeClosedOnceAndStillCloses)
{
    Allegro5GraphicsContext* window = NewWindow("destroyed elsewhere");
    heard.ListenTo(window);
    x11test::XSession other;
    ASSERT_TRUE(other.Ready());
    other.UseWindow(al_get_x_window_id(window->AllegroDisplay()));
    other.DestroyWindow();

    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 5; ++frame) {
        window->Clear(VorpaColor(0, 0, 255, 255));
        window->FlipDisplay();
    }
    RecordingListener::Heard close{};
    const bool asked = heard.WaitFor(VORPA_EVENT_DISPLAY_CLOSE, window, kPatience, &close);
    manager->DestroyWindow(Id(window));
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(asked) << "heard " << testing::PrintToString(heard.Types());
    EXPECT_EQ(close.event.source, static_cast<VorpaEventSource*>(window));
    EXPECT_EQ(close.event.display.width, 320);
    EXPECT_EQ(close.event.display.height, 200);
    const std::vector<int> types = heard.Types();
    EXPECT_EQ(std::count(types.begin(), types.end(), VORPA_EVENT_DISPLAY_CLOSE), 1);
    EXPECT_EQ(manager->WindowCount(), 0);
    std::vector<std::string> lines = vorpatest::LinesOf(errors);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "The window \"destroyed elsewhere\" was destroyed by another X client; it counts as closed."),
              1)
        << errors;
    std::sort(lines.begin(), lines.end());
    EXPECT_TRUE(std::adjacent_find(lines.begin(), lines.end()) == lines.end()) << "a line written twice:\n" << errors;
}

// The first window that a process records as gone is found at the first
// flip after the refusal that named it. Xlib hands the program's handler the
// server's refusals; here the test hands it one itself, naming a window that
// is still there, so that no refusal of the flip's own requests can come back
// first and be found in its place. In a child of its own, in which nothing
// was recorded before.
TEST_F(Allegro5WindowTest, TheFirstWindowRecordedAsGoneIsFoundAtTheFirstFlipAfterItsRefusal)
{
    const auto flip_once = [this] {
        Allegro5GraphicsContext* window = NewWindow("first gone");
        heard.ListenTo(window);
        Display* x = XOpenDisplay(nullptr);
        const XErrorHandler handler = XSetErrorHandler(nullptr);
        XSetErrorHandler(handler);
        if (x == nullptr || handler == nullptr) {
            std::_Exit(2);
        }
        XErrorEvent refusal{};
        refusal.display = x;
        refusal.error_code = BadWindow;
        refusal.request_code = X_MapWindow;
        refusal.resourceid = al_get_x_window_id(window->AllegroDisplay());
        handler(x, &refusal);
        window->FlipDisplay();
        const std::vector<int> types = heard.Types();
        const auto closes = std::count(types.begin(), types.end(), VORPA_EVENT_DISPLAY_CLOSE);
        std::cerr << "closes asked at the first flip: " << closes << std::endl;
        std::_Exit(0);
    };
    EXPECT_EXIT(flip_once(), ::testing::ExitedWithCode(0),
                ::testing::HasSubstr("closes asked at the first flip: 1\n"));
}

// A window made again is a new X window: when another client destroys that
// one too, it asks to be closed once more.
TEST_F(Allegro5WindowTest, AWindowMadeAgainAsksToBeClosedAgainWhenDestroyedElsewhereAgain)
{
    Allegro5GraphicsContext* window = NewWindow("gone twice");
    heard.ListenTo(window);
    testing::internal::CaptureStderr();
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        if (time == 2 && !window->Create(320, 200, VORPA_WINDOWED)) {
            ADD_FAILURE() << "the window was not made again";
            break;
        }
        DestroyElsewhere(window, true);
        for (int frame = 0; frame < 3; ++frame) {
            window->FlipDisplay();
        }
        const std::vector<int> types = heard.Types();
        EXPECT_EQ(std::count(types.begin(), types.end(), VORPA_EVENT_DISPLAY_CLOSE), time);
    }
    testing::internal::GetCapturedStderr();
    manager->DestroyWindow(Id(window));
    EXPECT_EQ(manager->WindowCount(), 0);
}

// However many windows go so in one process, each one asks to be closed.
TEST_F(Allegro5WindowTest, EveryWindowDestroyedByAnotherClientAsksToBeClosed)
{
    std::vector<Allegro5GraphicsContext*> windows;
    for (int i = 0; i < 20; ++i) {
        windows.push_back(NewWindow("gone " + std::to_string(i), 64, 48));
        ASSERT_NE(windows.back(), nullptr);
        heard.ListenTo(windows.back());
    }
    for (Allegro5GraphicsContext* window : windows) {
        DestroyElsewhere(window, false);
    }

    testing::internal::CaptureStderr();
    for (Allegro5GraphicsContext* window : windows) {
        window->MakeDisplayCurrent();
        window->FlipDisplay();
    }
    for (Allegro5GraphicsContext* window : windows) {
        EXPECT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_CLOSE, window, kPatience)) << window->ShortName();
        manager->DestroyWindow(Id(window));
    }
    testing::internal::GetCapturedStderr();
}

// Requests that the server refuses, named by the server's error and the
// request, major and minor number; each is made twice on a connection of the
// child's own, about a window that has been destroyed. The last two are two
// requests of one extension: the same error and major number, another minor.
struct Refusal {
    void (*make)(Display* x, Window gone);
    std::string line;
};

std::string RefusedLine(const std::string& reason, int major, int minor)
{
    return "The X server refused a request (" + reason + "; request " + std::to_string(major) + "." +
           std::to_string(minor) + "); the program goes on.\n";
}

// The server numbers its extensions as it likes; 0 when it has no XFIXES.
int XFixesMajor()
{
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) {
        return 0;
    }
    int major = 0;
    int first_event = 0;
    int first_error = 0;
    if (!XQueryExtension(x, "XFIXES", &major, &first_event, &first_error)) {
        major = 0;
    }
    XCloseDisplay(x);
    return major;
}

std::vector<Refusal> Refusals(int xfixes)
{
    const std::string bad_window = "BadWindow (invalid Window parameter)";
    return {
        {[](Display* x, Window gone) { XMapWindow(x, gone); }, RefusedLine(bad_window, 8, 0)},
        {[](Display* x, Window gone) {
             Window root = 0;
             int at = 0;
             unsigned int size = 0, depth = 0;
             XGetGeometry(x, gone, &root, &at, &at, &size, &size, &size, &depth);
         },
         RefusedLine("BadDrawable (invalid Pixmap or Window parameter)", 14, 0)},
        {[](Display* x, Window gone) { XFreePixmap(x, gone); },
         RefusedLine("BadPixmap (invalid Pixmap parameter)", 54, 0)},
        {[](Display* x, Window gone) {
             XFixesSelectSelectionInput(x, gone, XA_PRIMARY, XFixesSetSelectionOwnerNotifyMask);
         },
         RefusedLine(bad_window, xfixes, X_XFixesSelectSelectionInput)},
        {[](Display* x, Window gone) { XFixesSelectCursorInput(x, gone, XFixesDisplayCursorNotifyMask); },
         RefusedLine(bad_window, xfixes, X_XFixesSelectCursorInput)},
    };
}

// In a death test's child, which has written no refusal before.
[[noreturn]] void MakeRefusedRequestsTwice(const std::vector<Refusal>& refusals)
{
    a5test::StartedGraphics();
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) {
        std::_Exit(2);
    }
    const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, gone);
    XSync(x, False);
    std::cerr << "requests:" << std::endl;
    for (int round = 0; round < 2; ++round) {
        for (const Refusal& refusal : refusals) {
            refusal.make(x, gone);
            XSync(x, False);
        }
    }
    std::cerr << "end" << std::endl;
    std::_Exit(0);
}

// The line names the server's reason for the error and the request refused;
// a refusal that repeats, as one does with every frame drawn to a window that
// has gone, is written only the first time.
TEST(Allegro5RefusedRequests, EachKindIsOneLineNamingTheErrorAndTheRequest)
{
    const int xfixes = XFixesMajor();
    ASSERT_NE(xfixes, 0) << "the X server has no XFIXES extension";
    const std::vector<Refusal> refusals = Refusals(xfixes);
    std::string lines = "requests:\n";
    for (const Refusal& refusal : refusals) {
        lines += refusal.line;
    }
    EXPECT_EXIT(MakeRefusedRequestsTwice(refusals), ::testing::ExitedWithCode(0),
                ::testing::EndsWith(lines + "end\n"));
}

// Allegro 5.2 also reports displays connected and disconnected; the kinds
// just outside those of a display come from no display.
TEST_F(Allegro5WindowTest, DisplayEventsOfUnknownKindsAreLoggedAndDropped)
{
    Allegro5GraphicsContext* window = NewWindow("unknown");
    for (int type : {39, 50, 60, 61}) {
        ALLEGRO_EVENT native{};
        native.display.type = static_cast<ALLEGRO_EVENT_TYPE>(type);
        native.display.source = window->AllegroDisplay();
        LogCapture log;
        EXPECT_EQ(manager->GetVorpaDisplayEvent(native).type, VORPA_EVENT_NONE);
        EXPECT_NE(log.Text().find("We don't monitor this kind of event (" + std::to_string(type) + ")."),
                  std::string::npos);
    }
}

// A window belongs to the manager that made it, whichever manager was made
// last: its display is registered there, its system is that manager's, and
// its images ask that manager which window they belong to.
TEST_F(Allegro5WindowTest, AWindowAndItsImagesBelongToTheManagerThatMadeIt)
{
    ProbedManager later(sys, "A5WindowManager");
    ASSERT_EQ(GetAllegro5WindowManager(), &later);
    LogCapture log;
    Allegro5GraphicsContext* window = NewWindow("made first");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(manager->GetAssociatedContext(window->AllegroDisplay()), window);
    EXPECT_EQ(window->GetSystem(), sys);
    VorpaImage* image = window->CreateImage(4, 3, MEMORY_IMAGE, "owned");
    ASSERT_TRUE(image->Valid());
    EXPECT_EQ(image->ParentContext(), window);
    EXPECT_EQ(log.Text().find("Failed to retrieve window"), std::string::npos) << log.Text();
    manager->DestroyWindow(Id(window));
    EXPECT_EQ(manager->WindowCount(), 0);
}

// A thread without a current display asks no window for its images.
TEST_F(Allegro5WindowTest, ImageMadeWithoutACurrentDisplayAsksNoWindow)
{
    NewWindow("elsewhere");
    LogCapture log;
    bool valid = false;
    VorpaGraphicsContext* owner = nullptr;
    std::thread([&] {
        Allegro5Image image("offscreen");
        valid = image.Allocate(4, 4, MEMORY_IMAGE);
        owner = image.ParentContext();
    }).join();
    EXPECT_TRUE(valid);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(log.Text().find("Failed to retrieve window"), std::string::npos);
}

TEST_F(Allegro5WindowTest, WindowImagesBelongToTheWindow)
{
    Allegro5GraphicsContext* window = NewWindow("images");
    VorpaImage* missing = window->LoadImageFromFile("no/such/file.png", VIDEO_IMAGE);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->Valid());

    VorpaImage* video = window->CreateImage(16, 16, SYSTEM_IMAGE, "video");
    ASSERT_TRUE(video->Valid());
    EXPECT_EQ(al_get_bitmap_flags(GetAllegroBitmap(video)) & ALLEGRO_VIDEO_BITMAP, ALLEGRO_VIDEO_BITMAP);
    EXPECT_EQ(video->ParentContext(), window);

    // A translucent pixel is copied as it is stored, without blending.
    window->PushDrawingTarget(video);
    window->Clear(VorpaColor(0, 0, 0, 0));
    window->PutPixel(3, 3, VorpaColor(200, 100, 50, 128));
    window->PopDrawingTarget();
    const Rgba stored = PixelOf(video, 3, 3);
    VorpaImage* copy = window->CloneImage(video, "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->W(), 16);
    EXPECT_EQ(PixelOf(copy, 3, 3), stored);
    EXPECT_EQ(window->GetDrawingTarget(), window->GetBackBuffer());

    VorpaImage* part = window->CreateSubImage(video, 2, 2, 4, 4, "part");
    ASSERT_NE(part, nullptr);
    const VORPA_ID part_id = part->GetVorpaId();
    window->PushDrawingTarget(part);
    window->FreeImage(video);
    EXPECT_FALSE(GetValidById(part_id));
    EXPECT_EQ(window->GetDrawingTarget(), window->GetBackBuffer());
}

// A clone is a copy of the stored pixels, translucent ones too, made without
// blending whatever blender the program has set, which it leaves in force.
TEST_F(Allegro5WindowTest, ACloneHasItsOriginalsSizeAndPixelsWhateverTheBlender)
{
    Allegro5GraphicsContext* window = NewWindow("clones");
    const struct {
        const char* name;
        void (Allegro5GraphicsContext::*set)();
    } blenders[] = {
        {"premultiplied alpha", &Allegro5GraphicsContext::SetPMAlphaBlender},
        {"straight alpha", &Allegro5GraphicsContext::SetNoPMAlphaBlender},
    };
    for (const IMAGE_TYPE type : {MEMORY_IMAGE, VIDEO_IMAGE}) {
        VorpaImage* original = window->CreateImage(7, 3, type, "original");
        ASSERT_TRUE(original->Valid());
        window->PushDrawingTarget(original);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 7; ++x) {
                const int alpha[] = {255, 128, 40, 0};
                window->PutPixel(x, y, VorpaColor(30 * x + 10, 100 * y + 5, 200 - 25 * x, alpha[(x + y) % 4]));
            }
        }
        window->PopDrawingTarget();
        for (const auto& blender : blenders) {
            SCOPED_TRACE(std::string(blender.name) + (type == MEMORY_IMAGE ? ", memory" : ", video"));
            (window->*blender.set)();
            const BLENDER set = window->CurrentBlender();
            VorpaImage* copy = window->CloneImage(original, "copy");
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->W(), 7);
            EXPECT_EQ(copy->H(), 3);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 7; ++x) {
                    EXPECT_EQ(PixelOf(copy, x, y), PixelOf(original, x, y)) << "at " << x << ", " << y;
                }
            }
            int op = -1;
            int src = -1;
            int dst = -1;
            al_get_blender(&op, &src, &dst);
            EXPECT_EQ((std::vector<int>{op, src, dst}),
                      (std::vector<int>{set.blender_op, set.blender_src, set.blender_dest}));
            window->RestoreLastBlendingState();
            window->FreeImage(copy);
        }
        window->FreeImage(original);
    }
}

// A whole file loads into the kind of bitmap its type asks for, with its
// pixels, and leaves the thread's new-bitmap flags at that kind, as they
// were left before loading went through a memory bitmap.
TEST_F(Allegro5WindowTest, LoadedImagesAreTheKindTheirTypeAsksFor)
{
    std::ofstream("plain.png", std::ios::binary) << vorpatest::PlainPng(6, 5);
    Allegro5GraphicsContext* window = NewWindow("loading");
    struct Case {
        IMAGE_TYPE type;
        int flag;
    };
    for (const Case c : {Case{VIDEO_IMAGE, ALLEGRO_VIDEO_BITMAP}, Case{SYSTEM_IMAGE, ALLEGRO_VIDEO_BITMAP},
                         Case{MEMORY_IMAGE, ALLEGRO_MEMORY_BITMAP}}) {
        SCOPED_TRACE(c.type);
        VorpaImage* image = window->LoadImageFromFile("plain.png", c.type);
        ASSERT_TRUE(image->Valid());
        EXPECT_EQ(image->W(), 6);
        EXPECT_EQ(image->H(), 5);
        EXPECT_EQ(image->ParentContext(), window);
        const int flags = al_get_bitmap_flags(GetAllegroBitmap(image));
        EXPECT_EQ(flags & (ALLEGRO_VIDEO_BITMAP | ALLEGRO_MEMORY_BITMAP), c.flag) << flags;
        EXPECT_EQ(al_get_new_bitmap_flags(), c.flag);
        EXPECT_EQ(PixelOf(image, 5, 4), (Rgba{128, 128, 128, 255}));
        window->FreeImage(image);
    }
}

// A sub-image of the back buffer is its caller's and lives across flips, as
// Allegro's own sub-bitmap of the back buffer does; so does a target pushed
// beneath another one.
TEST_F(Allegro5WindowTest, SubImageOfTheBackBufferOutlivesFlips)
{
    Allegro5GraphicsContext* window = NewWindow("corner", 320, 200);
    std::unique_ptr<VorpaImage> corner(window->CreateSubImage(window->GetBackBuffer(), 10, 20, 40, 30, "corner"));
    ASSERT_TRUE(corner && corner->Valid());
    const VORPA_ID corner_id = corner->GetVorpaId();
    VorpaImage* above = window->CreateImage(8, 6, VIDEO_IMAGE, "above");
    window->PushDrawingTarget(corner.get());
    window->PushDrawingTarget(above);
    window->FlipDisplay();
    window->MakeDisplayCurrent();
    window->FlipDisplay();
    ASSERT_TRUE(GetValidById(corner_id));
    EXPECT_TRUE(corner->Valid());
    EXPECT_EQ(corner->Parent(), window->GetBackBuffer());
    EXPECT_EQ(corner->W(), 40);
    EXPECT_EQ(corner->H(), 30);

    window->Clear(VorpaColor(0, 0, 0, 255));
    window->PopDrawingTarget();
    ASSERT_EQ(window->GetDrawingTarget(), corner.get());
    window->Clear(VorpaColor(0, 255, 0, 255));
    window->PopDrawingTarget();
    EXPECT_EQ(window->GetDrawingTarget(), window->GetBackBuffer());
    VorpaImage* back = window->GetBackBuffer();
    EXPECT_EQ(PixelOf(back, 10, 20), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(back, 49, 49), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(back, 50, 49), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(PixelOf(back, 49, 50), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(PixelOf(back, 9, 20), (Rgba{0, 0, 0, 255}));
    corner.reset();
    EXPECT_FALSE(GetValidById(corner_id));
    window->FlipDisplay();
}

// A reset gives the target a projection of its own pixels, y downwards,
// whatever it had before, and an identity view. Allegro keeps a projection
// only for a video bitmap or the back buffer, so only they show it.
TEST_F(Allegro5WindowTest, ResetGivesAVideoTargetAPixelProjectionOfItsOwnSize)
{
    Allegro5GraphicsContext* window = NewWindow("projection", 320, 200);
    VorpaImage* video = window->CreateImage(48, 20, VIDEO_IMAGE, "video");
    ASSERT_TRUE(video->Valid());
    Transformer* transformer = window->GetTransformer();
    for (VorpaImage* target : {window->GetBackBuffer(), video}) {
        SCOPED_TRACE(target->ShortName());
        window->PushDrawingTarget(target);
        Transform skewed = transformer->GetIdentityTransform();
        skewed.Scale(0.25, 3.0, 1.0).Translate(7.0, -2.0, 0.0);
        transformer->SetViewTransform(skewed);
        transformer->SetProjectionTransform(skewed);
        transformer->ResetTransformStack(window);

        const double w = target->W();
        const double h = target->H();
        const struct {
            double x, y, to_x, to_y;
        } corners[] = {{0.0, 0.0, -1.0, 1.0}, {w, 0.0, 1.0, 1.0}, {0.0, h, -1.0, -1.0}, {w, h, 1.0, -1.0}};
        for (const auto& corner : corners) {
            double x = corner.x;
            double y = corner.y;
            double z = 0.0;
            transformer->GetProjectionTransform().ApplyTransformation(x, y, z);
            EXPECT_NEAR(x, corner.to_x, 1e-6) << corner.x << ", " << corner.y;
            EXPECT_NEAR(y, corner.to_y, 1e-6) << corner.x << ", " << corner.y;
        }
        double x = 5.0;
        double y = 7.0;
        double z = 0.0;
        transformer->GetViewTransform().ApplyTransformation(x, y, z);
        EXPECT_DOUBLE_EQ(x, 5.0);
        EXPECT_DOUBLE_EQ(y, 7.0);
        window->PopDrawingTarget();
    }
}

// Nothing to copy is a failed clone, not a copy without pixels.
TEST_F(Allegro5WindowTest, CloneOfAnImageWithoutPixelsIsNull)
{
    Allegro5GraphicsContext* window = NewWindow("clone");
    VorpaImage* empty = window->EmptyImage("empty");
    EXPECT_EQ(window->CloneImage(empty, "copy of nothing"), nullptr);
    EXPECT_EQ(GetFirstObjectByName("copy of nothing"), nullptr);
    EXPECT_EQ(window->GetDrawingTarget(), window->GetBackBuffer());
}

// After Destroy the window has no back buffer; images made then are still
// its own and go with the next Destroy.
TEST_F(Allegro5WindowTest, ImagesMadeAfterDestroyGoWithTheNextDestroy)
{
    Allegro5GraphicsContext* window = NewWindow("twice");
    window->Destroy();
    VorpaImage* later = window->CreateImage(6, 4, MEMORY_IMAGE, "later");
    ASSERT_TRUE(later->Valid());
    const VORPA_ID later_id = later->GetVorpaId();
    window->PushDrawingTarget(later);
    window->Destroy();
    EXPECT_FALSE(GetValidById(later_id));
    EXPECT_EQ(window->GetDrawingTarget(), nullptr);
    window->PopDrawingTarget();
    EXPECT_EQ(window->GetDrawingTarget(), nullptr);
}

TEST_F(Allegro5WindowTest, WindowFontsLoadOrLeaveNothing)
{
    Allegro5GraphicsContext* window = NewWindow("fonts");
    EXPECT_EQ(window->LoadFont("no/such/font.ttf", -16, 0, VIDEO_IMAGE), nullptr);
    VorpaFont* font = window->LoadFont(vorpatest::kDejaVuSans, -20, 0, VIDEO_IMAGE);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Width("ab\ncdef"), font->Width("cdef"));
    window->FreeFont(font);
}

// In a death test's child: a window that never closes would hang it, and the
// watchdog ends it first.
[[noreturn]] void CloseAWindowThatLoadedAnImageCutShort()
{
    const vorpatest::Watchdog dog("Closing a window that loaded an image cut short", 20);
    const char* const file = "cut-short.png";
    std::ofstream(file, std::ios::binary) << vorpatest::CutInsideImageData(vorpatest::PlainPng(768, 256));
    Allegro5WindowManager manager(a5test::StartedGraphics(), "A5WindowManager");
    VorpaGraphicsContext* window = manager.CreateWindow("cut short", 320, 200, VORPA_WINDOWED);
    if (window == nullptr) {
        std::cerr << "no window" << std::endl;
        std::_Exit(2);
    }
    const bool loaded = window->LoadImageFromFile(file, VIDEO_IMAGE)->Valid();
    std::remove(file);
    std::cerr << (loaded ? "loaded" : "refused") << std::endl;
    manager.DestroyWindow(static_cast<int>(window->GetVorpaId()));
    std::cerr << "closed" << std::endl;
    std::_Exit(0);
}

// Allegro's PNG decoder gives up on a file that ends inside its image data
// while it still holds the bitmap it made locked; a video bitmap left so
// stays on its display's list, and destroying the display then never ends.
TEST(Allegro5WindowClosing, AWindowThatLoadedAnImageCutShortStillCloses)
{
    EXPECT_EXIT(CloseAWindowThatLoadedAnImageCutShort(), ::testing::ExitedWithCode(0), "refused\nclosed\n");
}

// The contract's windows run in a scratch folder with the default font file,
// which each test's manager shares.
struct Allegro5Windows {
    static std::unique_ptr<VorpaWindowManager> MakeManager()
    {
        static vorpatest::InScratchFolder folder{vorpatest::TemporaryPath("vorpa-a5-contract")};
        static const std::filesystem::path font = vorpatest::AddDefaultFont(std::filesystem::current_path());
        (void)font;
        return std::make_unique<ProbedManager>(a5test::StartedGraphics(), "A5WindowManager");
    }

    static const char* FontFile() { return vorpatest::kDejaVuSans; }

    static void SwitchIn(VorpaWindowManager& manager, VorpaGraphicsContext* window)
    {
        dynamic_cast<ProbedManager&>(manager).SwitchIn(window);
    }

    static void SwitchOut(VorpaWindowManager& manager, VorpaGraphicsContext* window)
    {
        dynamic_cast<ProbedManager&>(manager).SwitchOut(window);
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Allegro5, WindowContract, Allegro5Windows);
