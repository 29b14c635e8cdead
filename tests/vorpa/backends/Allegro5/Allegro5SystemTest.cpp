// The Allegro 5 system and the colour conversions, without a display.

#include "Allegro5TestSupport.hpp"
#include "TestSystem.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/EventQueue.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/Timer.hpp"
#include "Vorpa/VorpaLibrary.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Color.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Timer.hpp"

#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>
#include <allegro5/allegro_color.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vorpatest::LinesOf;
using vorpatest::LogCapture;
using Strings = std::vector<std::string>;

namespace {

// Each test gets fresh keep and log members; tests clear log before the calls they check and then
// compare its text line by line.
class Allegro5SystemTest : public ::testing::Test {
protected:
    vorpatest::KeepFailureHandlers keep;
    LogCapture log;
};

TEST_F(Allegro5SystemTest, OneSystemUnderTheDriverName)
{
    Allegro5System* sys = GetAllegro5System();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(GetAllegro5System(), sys);
    EXPECT_EQ(Vorpa::VorpaLibrary::System("Allegro5"), sys);
    EXPECT_EQ(Allegro5System::Current(), sys);
    // Calling rfind with position 0 can only match at the start, so comparing the result with 0
    // checks that the full name begins with this text, whatever follows it.
    EXPECT_EQ(std::string(sys->FullName()).rfind("Allegro5System A5SYS", 0), 0u);
}

TEST_F(Allegro5SystemTest, SystemObjectsAreTheBackendsAndNamedAfterIt)
{
    Allegro5System* sys = a5test::StartedAllegro();
    VorpaTimer* timer = sys->GetSystemTimer();
    VorpaEventHandler* queue = sys->GetSystemQueue();
    EXPECT_EQ(std::string(timer->FullName()).rfind("Allegro5Timer Allegro5System::system_timer", 0), 0u);
    EXPECT_EQ(std::string(queue->FullName()).rfind("Allegro5EventHandler Allegro5System::system_queue", 0), 0u);
    EXPECT_TRUE(timer->Valid());
    // The timer's SPT must equal the core's system_timer_rate, converted to double for an exact
    // comparison.
    EXPECT_EQ(timer->SPT(), static_cast<double>(VorpaSystem::system_timer_rate));
    EXPECT_TRUE(queue->Valid());
    // Shutting down here means the next test has to start Allegro again through StartedAllegro.
    sys->Shutdown();
}

TEST_F(Allegro5SystemTest, FactoriesMakeTheBackendsThreadsAndStandardMutexes)
{
    Allegro5System* sys = a5test::StartedAllegro();
    // A thread with no function is still created and returned, but it reports itself as not valid.
    VorpaThread* idle = sys->CreateThread("idle", nullptr, nullptr);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(std::string(idle->ClassName()), "Allegro5Thread");
    EXPECT_FALSE(idle->Valid());

    // The lambda returns its data argument, so FinishThread returning &data shows that the
    // function ran with that argument and that its result is handed back; static keeps the address
    // fixed for the whole check.
    static int data = 5;
    VorpaThread* busy = sys->CreateThread("busy", [](VorpaThread*, void* d) { return d; }, &data);
    ASSERT_TRUE(busy->Valid());
    busy->Start();
    EXPECT_EQ(busy->FinishThread(), &data);

    // Both recursive settings are tried, each with the third argument true, and the returned mutex
    // must echo the flag and report that it is timed.
    for (const bool recursive : {false, true}) {
        VorpaMutex* mutex = sys->CreateMutex("made", recursive, true);
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(std::string(mutex->ClassName()), "CXX11Mutex");
        EXPECT_EQ(mutex->Recursive(), recursive);
        EXPECT_TRUE(mutex->Timed());
    }
    sys->Shutdown();
}

// Touch input would crash Allegro without an X display; audio has no device
// here. Each failure is one line of the backend and one of the core.
TEST_F(Allegro5SystemTest, PartsThisMachineCannotGiveFailCleanly)
{
    Allegro5System* sys = a5test::StartedAllegro();
    // The log is cleared after startup so that only the lines from the two failing calls are
    // compared.
    log.Clear();
    EXPECT_FALSE(sys->InstallTouch());
    EXPECT_FALSE(sys->InitializeAudio());
    // The failed audio setup must also leave the acodec addon uninitialised.
    EXPECT_FALSE(al_is_acodec_addon_initialized());
    EXPECT_EQ(LinesOf(log.Text()), (Strings{"VORPA ERROR    : Allegro 5 failed to install touch.",
                                            "VORPA ERROR    : Vorpa : Failed to install touch input.",
                                            "VORPA ERROR    : Allegro failed to initialize audio addon.",
                                            "VORPA ERROR    : Vorpa : Failed to initialize audio."}));
    // Fonts and shaders need no display, so both must still succeed after the earlier failures.
    EXPECT_TRUE(sys->InitializeFonts());
    EXPECT_TRUE(sys->InitializeShaders());
    sys->Shutdown();
}

TEST_F(Allegro5SystemTest, ShutdownUninstallsAllegroAndMayRunAgain)
{
    Allegro5System* sys = a5test::StartedAllegro();
    // The system queue is created first, so Shutdown runs with it in place.
    sys->GetSystemQueue();
    sys->Shutdown();
    EXPECT_FALSE(al_is_system_installed());
    EXPECT_FALSE(sys->SystemUp());
    log.Clear();
    // A second Shutdown on a system that is already down writes only this single log line.
    sys->Shutdown();
    EXPECT_EQ(log.Text(), "VorpaSystem::Shutdown called\n");
}

// After the library shut down, its registrations are gone: the next request
// makes a new system rather than failing or handing out the old one.
TEST_F(Allegro5SystemTest, ANewSystemAfterTheLibraryShutDown)
{
    a5test::StartedAllegro();
    // Captures stdout so that ShutdownVorpa's printed output stays out of the test run; the
    // captured text is thrown away.
    testing::internal::CaptureStdout();
    Vorpa::VorpaLibrary::ShutdownVorpa();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(al_is_system_installed());
    EXPECT_EQ(Allegro5System::Current(), nullptr);

    Allegro5System* again = a5test::StartedAllegro();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->SystemUp());
    EXPECT_TRUE(again->GetSystemQueue()->Valid());
    again->Shutdown();
}

TEST_F(Allegro5SystemTest, ADeletedSystemIsNotHandedOutAgain)
{
    // Deleting the system must clear it from both lookups: the library lookup with "Any" returns
    // null, and Current returns null. StartedAllegro must then bring up a working system again.
    delete GetAllegro5System();
    EXPECT_EQ(Vorpa::VorpaLibrary::System("Any"), nullptr);
    EXPECT_EQ(Allegro5System::Current(), nullptr);
    EXPECT_TRUE(a5test::StartedAllegro()->SystemUp());
    GetAllegro5System()->Shutdown();
}

// This template runs one fixed sequence of calls on any system type and returns only the core's
// log lines. Clearing the log first drops lines from earlier calls, so two systems can be compared
// by their output alone.
template <class System>
Strings StartAndShutDown(System& sys, LogCapture& log)
{
    log.Clear();
    sys.InitializeSystem();
    sys.InitializeImages();
    sys.InitializeFonts();
    sys.InitializeTTFFonts();
    sys.InitializeShaders();
    sys.InitializePrimitives();
    sys.InstallMouse();
    sys.InstallTouch();
    sys.GetSystemTimer()->Start();
    sys.GetSystemQueue();
    sys.Shutdown();
    return a5test::CoreLogLines(log.Text());
}

TEST_F(Allegro5SystemTest, StartsAndShutsDownAsTheTestSystemDoes)
{
    vorpatest::TestSystem test_system;
    // What this machine cannot give without a display.
    test_system.FailHook("PrivateInstallMouse");
    // Without these hooks the test system would succeed where Allegro fails, and the two logs
    // would differ.
    test_system.FailHook("PrivateInstallTouch");
    const Strings expected = StartAndShutDown(test_system, log);
    // The test system runs first, so its lines become the expectation that the Allegro run is
    // checked against.
    const Strings lines = StartAndShutDown(*GetAllegro5System(), log);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines.front(), "Vorpa : Initialized system.");
}

// ---------------------------------------------------------------- colours

TEST(Allegro5ColorTest, OpaqueRedTravelsBothWays)
{
    // With alpha 255, premultiplying leaves every channel unchanged, so red must come back as
    // exactly 255, 0, 0, 255 in both directions.
    const VorpaColor red = GetVorpaColor(al_map_rgba(255, 0, 0, 255));
    EXPECT_EQ(std::vector<int>({red.r, red.g, red.b, red.a}), std::vector<int>({255, 0, 0, 255}));
    unsigned char r = 0, g = 0, b = 0, a = 0;
    al_unmap_rgba(GetAllegroColor(red), &r, &g, &b, &a);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({255, 0, 0, 255}));
}

// Straight colours are premultiplied once, by the integer constructor.
TEST(Allegro5ColorTest, StraightColoursArePremultipliedOnce)
{
    const VorpaColor half = GetVorpaColor(al_map_rgba(200, 100, 50, 127));
    // Each channel is multiplied by 127/255 and truncated: 200 gives 99.6 and becomes 99, 100
    // gives 49.8 and becomes 49, and 50 gives 24.9 and becomes 24.
    EXPECT_EQ(std::vector<int>({half.r, half.g, half.b, half.a}), std::vector<int>({99, 49, 24, 127}));

    ALLEGRO_COLOR hsv = al_color_hsv(120.0f, 1.0f, 1.0f);
    // With alpha zero, every channel premultiplies to 0, whatever the hue.
    hsv.a = 0.0f;
    const VorpaColor clear = GetVorpaColor(hsv);
    EXPECT_EQ(std::vector<int>({clear.r, clear.g, clear.b, clear.a}), std::vector<int>({0, 0, 0, 0}));
}

TEST(Allegro5ColorTest, OnlyTheFloatChannelsReachAllegro)
{
    VorpaColor color(0.25f, 0.5f, 0.75f, 1.0f);
    // Only the integer channels are zeroed here; the float channels keep the values given to the
    // constructor, and only those float values must appear in the Allegro colour.
    color.r = color.g = color.b = 0;
    const ALLEGRO_COLOR native = GetAllegroColor(color);
    EXPECT_EQ(std::vector<float>({native.r, native.g, native.b, native.a}),
              std::vector<float>({0.25f, 0.5f, 0.75f, 1.0f}));
}

} // namespace
