// The whole start-up with an X display (Xvfb): every hook of the backend and
// every part it makes, its own window manager among them.

#include "Allegro5TestSupport.hpp"
#include "ClientRunFolder.hpp"
#include "TestSystem.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using vorpatest::Joined;
using vorpatest::LinesOf;
using vorpatest::LogCapture;
using Strings = std::vector<std::string>;

namespace {

// One full start-up and shutdown of the backend's system for the whole
// program, whose log the tests read: Allegro's joystick driver, installed a
// second time in a process, loses the thread it made the first time.
class Allegro5FullStartUpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vorpatest::UseNullAudioDevice();
        vorpatest::KeepFailureHandlers keep;
        Allegro5System* sys = GetAllegro5System();
        LogCapture log;
        started = sys->Initialize(VORPA_FULL_SETUP);
        start_up_log = log.Text();
        sys->Shutdown();
        whole_log = log.Text();
    }

    static int started;
    static std::string start_up_log;
    // The start-up and the shutdown.
    static std::string whole_log;
};

int Allegro5FullStartUpTest::started = 0;
std::string Allegro5FullStartUpTest::start_up_log;
std::string Allegro5FullStartUpTest::whole_log;

// The log with addresses and ids blanked, without the lines the backend's
// threads write as they start (they may come between any two lines here).
Strings MainThreadLines(const std::string& text)
{
    static const std::regex address("(0x)?[0-9a-f]{12,16}");
    static const std::regex id("(EID|eid) +[0-9]+");
    Strings lines;
    for (const std::string& line : LinesOf(text)) {
        if (!line.empty() && line.rfind("A5ThreadWrapperProcess", 0) != 0 &&
            line.rfind("Allegro5EventThreadProcess", 0) != 0) {
            lines.push_back(std::regex_replace(std::regex_replace(line, address, "@"), id, "$1 #"));
        }
    }
    return lines;
}

// Every part but touch input, which Xvfb's server has no device for; audio
// on the null device.
// The lines of a queue's Create.
Strings QueueCreated()
{
    return {
        "VORPA_CREATE   : Creating CXX11Mutex object 'A5EH::mutex' at @ with eid #",
        "VORPA_CREATE   : Creating Allegro5Thread object 'A5EH::event_thread' at @ with eid #",
        "VORPA_CREATE   : Creating Allegro5ConditionVar object 'A5EH::cond_var' at @ with eid #",
        "Allegro5Thread::Start() : Starting thread.",
    };
}

TEST_F(Allegro5FullStartUpTest, EveryPartButTouchComesUp)
{
    EXPECT_EQ(started, VORPA_FULL_SETUP & ~VORPA_TOUCH);
    const Strings input_handler_made = {
        "VORPA_CREATE   : Creating Allegro5InputHandler object 'Allegro5System::input_handler' at @ with eid #",
        "VORPA_CREATE   : Creating Allegro5Thread object 'A5 Input Thread' at @ with eid #",
        "VORPA_CREATE   : Creating Allegro5EventHandler object 'A5 KeyboardEventHandler' at @ with eid #",
        "VORPA_CREATE   : Creating Allegro5EventHandler object 'A5 JoystickEventHandler' at @ with eid #",
        "VORPA_CREATE   : Creating Allegro5EventHandler object 'A5 MouseEventHandler' at @ with eid #",
        "VORPA_CREATE   : Creating Allegro5EventHandler object 'A5 TouchEventHandler' at @ with eid #",
    };
    constexpr int kDevicesAfterTheQueue = VORPA_MOUSE | VORPA_JOYSTICK | VORPA_TOUCH;
    EXPECT_EQ(MainThreadLines(start_up_log),
              Joined({
                  vorpatest::StartUpStepLines(VORPA_FULL_SETUP & ~kDevicesAfterTheQueue),
                  input_handler_made,
                  QueueCreated(),
                  QueueCreated(),
                  QueueCreated(),
                  QueueCreated(),
                  {"Allegro5Thread::Start() : Starting thread."}, // the input thread
                  {"VORPA_CREATE   : Creating Allegro5EventHandler object 'Allegro5System::system_queue' at @ with eid #"},
                  QueueCreated(),
                  vorpatest::StartUpStepLines(VORPA_MOUSE | VORPA_JOYSTICK),
                  {"VORPA ERROR    : Allegro 5 failed to install touch."},
                  vorpatest::StartUpStepLines(VORPA_TOUCH, VORPA_TOUCH),
                  {
                      "VORPA_CREATE   : Creating Allegro5Timer object 'Allegro5System::system_timer' at @ with eid #",
                      "Allegro5Timer::Destroy this=@",
                      "Allegro5Timer::Create this=@",
                      "VORPA_CREATE   : Creating Allegro5Thread object 'Nemo' at @ with eid #",
                      "Allegro5Thread::Start() : Starting thread.",
                      "VORPA_CREATE   : Creating Allegro5Clipboard object 'Nemo' at @ with eid #",
                      "VORPA_CREATE   : Creating Allegro5WindowManager object 'A5WindowManager' at @ with eid #",
                      "VORPA_CREATE   : Creating CXX11Mutex object 'A5WM::manager_mutex' at @ with eid #",
                      "VORPA_CREATE   : Creating Allegro5Thread object 'A5WM::manager_thread' at @ with eid #",
                      "Allegro5Thread::Start() : Starting thread.",
                      vorpatest::kFinalizedLine,
                  },
              }));
}

// The core's lines of start-up and shutdown are those of the test system
// that fails where this machine fails.
TEST_F(Allegro5FullStartUpTest, LogsAsTheTestSystemDoes)
{
    vorpatest::KeepFailureHandlers keep;
    vorpatest::TestSystem test_system;
    test_system.FailHook("PrivateInstallTouch");
    LogCapture log;
    test_system.Initialize(VORPA_FULL_SETUP);
    test_system.Shutdown();
    EXPECT_EQ(a5test::CoreLogLines(whole_log), a5test::CoreLogLines(log.Text()));
}

} // namespace
