// Windows and the window manager on Allegro 5 with an X display (Xvfb):
// creation and destruction, the close handshake, focus, a close request from
// another X client, window-owned images and fonts, the default font.

#include "Allegro5TestSupport.hpp"
#include "Allegro5WindowSupport.hpp"
#include "ClientRunFolder.hpp"
#include "EventProbes.hpp"
#include "VorpaTest.hpp"
#include "WindowContract.hpp"

#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Font.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include <gtest/gtest.h>

#include <allegro5/allegro_x.h>

#include <X11/Xlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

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

    Allegro5GraphicsContext* NewWindow(const std::string& name, int w = 320, int h = 200)
    {
        return dynamic_cast<Allegro5GraphicsContext*>(manager->CreateWindow(name, w, h, VORPA_WINDOWED));
    }

    static int Id(VorpaGraphicsContext* window) { return static_cast<int>(window->GetVorpaId()); }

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
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = al_get_x_window_id(window->AllegroDisplay());
    request.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, request.xclient.window, False, NoEventMask, &request);
    XSync(other, False);
    XCloseDisplay(other);

    RecordingListener::Heard close{};
    ASSERT_TRUE(heard.WaitFor(VORPA_EVENT_DISPLAY_CLOSE, window, kPatience, &close));
    EXPECT_EQ(close.event.timestamp, -1.0);
    EXPECT_EQ(close.event.source, static_cast<VorpaEventSource*>(window));
    EXPECT_TRUE(window->Valid());
}

// Another X client destroys the window under the program, which then meets
// requests that the server refuses, on whichever thread makes them: each
// refusal is one line on standard error, the program goes on, and the window
// still closes.
TEST_F(Allegro5WindowTest, WindowDestroyedByAnotherClientStillCloses)
{
    Allegro5GraphicsContext* window = NewWindow("destroyed elsewhere");
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, al_get_x_window_id(window->AllegroDisplay()));
    XSync(other, False);
    XCloseDisplay(other);

    testing::internal::CaptureStderr();
    window->Clear(VorpaColor(0, 0, 255, 255));
    window->FlipDisplay();
    manager->DestroyWindow(Id(window));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(manager->WindowCount(), 0);
    EXPECT_NE(errors.find("The X server refused a request ("), std::string::npos) << errors;
}

// Allegro 5.2 also reports displays connected and disconnected.
TEST_F(Allegro5WindowTest, DisplayEventsOfUnknownKindsAreLoggedAndDropped)
{
    Allegro5GraphicsContext* window = NewWindow("unknown");
    for (int type : {60, 61}) {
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
