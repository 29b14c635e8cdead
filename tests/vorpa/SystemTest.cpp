/*
 * Checks VorpaSystem through the TestSystem double: the text describing init states, the order and
 * outcome of start-up steps, the system objects start-up makes and how they are wired to the
 * system queue, the factories and their Free calls, Shutdown's release order and afterwards, and
 * taking events. TestSystem records each backend hook it runs in calls and fails any hook named to
 * FailHook; LogCapture collects log lines that are compared whole. Input-state tables such as
 * keystates are process-wide, so the fixture resets them around each test. Misuse is tested twice,
 * for builds where checks end the program and builds where they do not.
 */
#include "TestSystem.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/Clipboard.hpp"
#include "Vorpa/Exception.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/InputHandler.hpp"
#include "Vorpa/ProgramTime.hpp"
#include "Vorpa/System.hpp"
#include "Vorpa/WindowManager.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <exception>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace vorpatest::input_events;
using vorpatest::LinesOf;
using vorpatest::LogCapture;
using vorpatest::ManualTimer;
using vorpatest::NormalizedLogLines;
using vorpatest::ResetInputState;
using vorpatest::TestInputHandler;
using vorpatest::TestSystem;
using vorpatest::TestWindowManager;
using Strings = std::vector<std::string>;

namespace {

// The system timer's period; it is compared after conversion to double, so the timer must keep
// exactly this float value.
constexpr float kTick = 1.0f / 60.0f;

// What Shutdown released, in order, as "class name", leaving out the
// internal objects of the test doubles (short names such as "TestWM::manager_mutex").
Strings Releases(const std::string& text)
{
    // Captures class and short name from each destroy line; names with "::" belong inside some
    // other object and are kept only when they start with "TestSystem::", the system's own
    // objects.
    static const std::regex destroyed("^VORPA_DESTROY  : Destroying vorpa object (\\S+) (\\S+) : .*$");
    static const std::regex own_line("^(VorpaSystem::Shutdown called|Test\\w+ destroyed)$");
    Strings releases;
    std::smatch match;
    for (const std::string& line : LinesOf(text)) {
        if (std::regex_match(line, match, destroyed)) {
            const std::string name = match[2];
            // rfind from position 0 matches only at the start, so it is a prefix test.
            if (name.find("::") == std::string::npos || name.rfind("TestSystem::", 0) == 0) {
                releases.push_back(match[1].str() + " " + name);
            }
        } else if (std::regex_match(line, own_line)) {
            // Lines such as "VorpaSystem::Shutdown called" and "TestFileSystem destroyed" are kept
            // whole to mark their place in the sequence.
            releases.push_back(line);
        }
    }
    return releases;
}

TestInputHandler* TestHandlerOf(TestSystem& sys)
{
    // Null if the system input is not a TestInputHandler; callers dereference the result, relying
    // on TestSystem making one.
    return dynamic_cast<TestInputHandler*>(sys.GetSystemInput());
}

ManualTimer* ManualTimerOf(TestSystem& sys)
{
    return dynamic_cast<ManualTimer*>(sys.GetSystemTimer());
}

// The log of each test, and the input state reset, since the tables persist
// for the whole program. The log is declared first so that it also sees the
// system's destruction.
// Start-up points the abort signal and terminate at the fatal-failure
// routine for good; the fixture puts the previous handlers back, so that a
// later failure in this program still reports itself.
class SystemTest : public ::testing::Test {
protected:
    // Reset on both ends so neither the test before nor the one after sees this test's keys or
    // timers.
    SystemTest() { ResetInputState(); }
    ~SystemTest() override { ResetInputState(); }

    // Declared before sys, so it is destroyed after sys and restores the handlers only once the
    // system is gone.
    vorpatest::KeepFailureHandlers keep;

    LogCapture log;
    TestSystem sys;
};

// A system whose start-up went through.
class StartedSystem : public SystemTest {
protected:
    StartedSystem()
    {
        // The result is kept for tests to assert; clearing the log leaves only what the test
        // itself causes.
        started = sys.Initialize(VORPA_FULL_SETUP);
        log.Clear();
    }

    int started = 0;
};

} // namespace

// ------------------------------------------------------ state descriptions

TEST(SystemStateText, PrintVorpaInitState)
{
    struct Case {
        int state;
        const char* text;
    };
    const Case cases[] = {
        {VORPA_NOT_INSTALLED, "VORPA_NOT_INSTALLED"},
        {VORPA_SYSTEM | VORPA_FONTS,
         "+VORPA_SYSTEM | -VORPA_IMAGES | +VORPA_FONTS-VORPA_TTF_FONTS-VORPA_AUDIO-VORPA_SHADERS-VORPA_PRIMITIVES"
         "-VORPA_KEYBOARD-VORPA_MOUSE-VORPA_JOYSTICK-VORPA_TOUCH"},
        {VORPA_TOUCH,
         "-VORPA_SYSTEM | -VORPA_IMAGES | -VORPA_FONTS | -VORPA_TTF_FONTS | -VORPA_AUDIO | -VORPA_SHADERS | "
         "-VORPA_PRIMITIVES | -VORPA_KEYBOARD | -VORPA_MOUSE | -VORPA_JOYSTICK | +VORPA_TOUCH"},
        {VORPA_FULL_SETUP,
         "+VORPA_SYSTEM | +VORPA_IMAGES | +VORPA_FONTS | +VORPA_TTF_FONTS | +VORPA_AUDIO | +VORPA_SHADERS | "
         "+VORPA_PRIMITIVES | +VORPA_KEYBOARD | +VORPA_MOUSE | +VORPA_JOYSTICK | +VORPA_TOUCH"},
    };
    // A zero state prints its name alone; otherwise every flag appears, "+" when set and "-" when
    // clear.
    for (const Case& c : cases) {
        EXPECT_EQ(VorpaSystem::PrintVorpaInitState(c.state), c.text) << c.state;
    }
}

TEST(SystemStateText, PrintFailedVorpaInitStates)
{
    struct Case {
        int desired;
        int actual;
        const char* text;
    };
    // When every desired bit is on, the success line is printed even if more came up; a zero
    // desired state prints its name whatever came up.
    const Case cases[] = {
        {VORPA_NOT_INSTALLED, VORPA_FULL_SETUP, "VORPA_NOT_INSTALLED"},
        {VORPA_NOT_INSTALLED, VORPA_NOT_INSTALLED, "VORPA_NOT_INSTALLED"},
        {VORPA_FULL_SETUP, 511,
         "FAILED STATES =  |  |  |  |  |  |  |  |  | -VORPA_JOYSTICK- | -VORPA_TOUCH-"},
        {VORPA_STANDARD_SYSTEM, VORPA_FULL_SETUP, "ALL DESIRED STATES SUCCEEDED TO INITIALIZE"},
        {VORPA_STANDARD_SYSTEM, VORPA_STANDARD_SYSTEM, "ALL DESIRED STATES SUCCEEDED TO INITIALIZE"},
        // Initialize (2047) with images and touch failing.
        {VORPA_FULL_SETUP, 1021,
         "FAILED STATES =  | -VORPA_IMAGES- |  |  |  |  |  |  |  |  | -VORPA_TOUCH-"},
        // Fonts came up unasked while images failed; separators stop where the
        // two remaining sets agree.
        {VORPA_SYSTEM | VORPA_IMAGES, VORPA_SYSTEM | VORPA_FONTS,
         "EXTRA STATES TURNED ON!FAILED STATES =  | -VORPA_IMAGES- | "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VorpaSystem::PrintFailedVorpaInitStates(c.desired, c.actual), c.text)
            << c.desired << " " << c.actual;
    }
}

// ---------------------------------------------------------------- start-up

TEST_F(SystemTest, InitializeWithImagesAndTouchFailingLogsEveryStepInOrder)
{
    // The log is cleared after arming the hooks so only Initialize's lines are compared.
    sys.FailHook("PrivateInitializeImages");
    sys.FailHook("PrivateInstallTouch");
    log.Clear();

    const int result = sys.Initialize(VORPA_FULL_SETUP);

    // Initialize returns the bits that came up; the failed image and touch steps leave theirs out
    // while every other step goes on.
    EXPECT_EQ(result, 1021);
    // The input handler and queue are made right after the keyboard, so the expected step lines
    // are split: the steps through the keyboard, the creation lines, then mouse, joystick and
    // touch. The second argument names the failing step.
    constexpr int kDevicesAfterTheQueue = VORPA_MOUSE | VORPA_JOYSTICK | VORPA_TOUCH;
    EXPECT_EQ(NormalizedLogLines(log.Text()),
              vorpatest::Joined({
                  vorpatest::StartUpStepLines(VORPA_FULL_SETUP & ~kDevicesAfterTheQueue, VORPA_IMAGES),
                  {
                      "VORPA_CREATE   : Creating TestInputHandler object 'TestSystem::input_handler'",
                      "VORPA_CREATE   : Creating StdEventQueue object 'TestSystem::system_queue'",
                      "VORPA_CREATE   : Creating CXX11Mutex object 'StdEventQueue::mutex'",
                      "VORPA_CREATE   : Creating StdConditionVar object 'StdEventQueue::cond_var'",
                  },
                  vorpatest::StartUpStepLines(kDevicesAfterTheQueue, VORPA_TOUCH),
                  {
                      "VORPA_CREATE   : Creating ManualTimer object 'TestSystem::system_timer'",
                      "VORPA_CREATE   : Creating TestClipboard object 'Nemo'",
                      "VORPA_CREATE   : Creating TestWindowManager object 'TestWM'",
                      "VORPA_CREATE   : Creating CXX11Mutex object 'TestWM::manager_mutex'",
                      vorpatest::kFinalizedLine,
                  },
              }));
    // Failing hooks are recorded too: image start-up is called and fails, and every later step
    // still runs.
    EXPECT_EQ(sys.calls, (Strings{
                             "PrivateInitializeSystem",
                             "PrivateInitializeImages",
                             "PrivateInitializeFonts",
                             "PrivateInitializeTTFFonts",
                             "PrivateInitializeAudio",
                             "PrivateInitializeShaders",
                             "PrivateInitializePrimitives",
                             "PrivateInstallKeyboard",
                             "PrivateCreateInputHandler(TestSystem::input_handler)",
                             "PrivateCreateEventHandler(TestSystem::system_queue)",
                             "PrivateInstallMouse",
                             "PrivateInstallJoystick",
                             "PrivateInstallTouch",
                             "PrivateCreateTimer(TestSystem::system_timer)",
                             "PrivateCreateClipboard(Nemo)",
                             "PrivateCreateWindowManager",
                         }));
    EXPECT_FALSE(sys.ImagesUp());
    EXPECT_FALSE(sys.TouchRunning());
    EXPECT_TRUE(sys.SystemUp());
}

TEST_F(SystemTest, InitializeZeroStillStartsTheSystemAndEveryDevice)
{
    // Even with no flags the system part and all four devices start; the loop checks that no
    // PrivateInitialize hook other than the system one ran.
    EXPECT_EQ(sys.Initialize(VORPA_NOT_INSTALLED), VORPA_SYSTEM | VORPA_STANDARD_INPUT);
    for (const std::string& call : sys.calls) {
        EXPECT_EQ(call.rfind("PrivateInitialize", 0) == 0, call == "PrivateInitializeSystem") << call;
    }
    // initialized lists the devices the handler was connected to, in install order.
    EXPECT_EQ(TestHandlerOf(sys)->initialized, (Strings{"keyboard", "mouse", "joystick", "touch"}));
}

TEST_F(SystemTest, InitializeStartsOnlyTheFlaggedParts)
{
    EXPECT_EQ(sys.Initialize(VORPA_FONTS | VORPA_PRIMITIVES),
              VORPA_SYSTEM | VORPA_FONTS | VORPA_PRIMITIVES | VORPA_STANDARD_INPUT);
    // Only the first three calls are checked: the system, then the flagged parts in their fixed
    // order.
    EXPECT_EQ(Strings(sys.calls.begin(), sys.calls.begin() + 3),
              (Strings{"PrivateInitializeSystem", "PrivateInitializeFonts", "PrivateInitializePrimitives"}));
}

TEST_F(SystemTest, AFailedInstallConnectsNothingAndTheNextSuccessMakesHandlerAndQueue)
{
    sys.FailHook("PrivateInstallKeyboard");
    // A failed keyboard install must leave the key table alone, so A is still pressed afterwards.
    keystates.fill(PRESS); // installing the keyboard would clear them
    sys.Initialize(VORPA_FULL_SETUP);

    // Indexes 7 to 10: the failing keyboard makes nothing, and the mouse, the first device to
    // succeed, is followed at once by the handler and queue.
    EXPECT_EQ(Strings(sys.calls.begin() + 7, sys.calls.begin() + 11),
              (Strings{"PrivateInstallKeyboard", "PrivateInstallMouse",
                       "PrivateCreateInputHandler(TestSystem::input_handler)",
                       "PrivateCreateEventHandler(TestSystem::system_queue)"}));
    EXPECT_EQ(TestHandlerOf(sys)->initialized, (Strings{"mouse", "joystick", "touch"}));
    EXPECT_EQ(keystates[VORPA_KEY_A], PRESS);
    // One listener, the system queue, however many devices connected.
    EXPECT_EQ(sys.GetSystemInput()->Listeners(), std::vector<VorpaEventListener*>{sys.GetSystemQueue()});
}

TEST_F(SystemTest, WithoutAnyDeviceFinalizingStillMakesTheSystemObjects)
{
    for (const char* hook : {"PrivateInstallKeyboard", "PrivateInstallMouse", "PrivateInstallJoystick",
                             "PrivateInstallTouch"}) {
        sys.FailHook(hook);
    }
    EXPECT_EQ(sys.Initialize(VORPA_NOT_INSTALLED), VORPA_SYSTEM);
    // From index 5, after the system step and four failed installs (1 + 4); with no device the
    // handler, timer and queue are all made in the finishing step, timer before queue.
    EXPECT_EQ(Strings(sys.calls.begin() + 5, sys.calls.end()),
              (Strings{"PrivateCreateInputHandler(TestSystem::input_handler)",
                       "PrivateCreateTimer(TestSystem::system_timer)",
                       "PrivateCreateEventHandler(TestSystem::system_queue)", "PrivateCreateClipboard(Nemo)",
                       "PrivateCreateWindowManager"}));
    // No device was connected: the queue does not listen to the handler.
    EXPECT_FALSE(sys.GetSystemInput()->HasListeners());
    EXPECT_TRUE(TestHandlerOf(sys)->initialized.empty());
}

TEST_F(StartedSystem, TheSystemObjectsAreNamedAndWired)
{
    ASSERT_EQ(started, VORPA_FULL_SETUP);
    VorpaEventHandler* queue = sys.GetSystemQueue();
    VorpaTimer* timer = sys.GetSystemTimer();
    EXPECT_STREQ(sys.GetSystemInput()->ShortName(), "TestSystem::input_handler");
    EXPECT_STREQ(queue->ShortName(), "TestSystem::system_queue");
    EXPECT_STREQ(timer->ShortName(), "TestSystem::system_timer");
    EXPECT_STREQ(sys.GetSystemClipboard()->ShortName(), "Nemo");
    ASSERT_NE(sys.GetWindowManager(), nullptr);
    // The system queue does not delay emission, unlike a queue made with the flag set.
    EXPECT_FALSE(queue->DelaysEmission());

    // Four devices connected, one subscription.
    EXPECT_EQ(sys.GetSystemInput()->Listeners(), std::vector<VorpaEventListener*>{queue});
    EXPECT_EQ(TestHandlerOf(sys)->initialized, (Strings{"keyboard", "mouse", "joystick", "touch"}));

    // The timer ticks every 1/60 s into the queue once started; it is not yet.
    EXPECT_TRUE(timer->Valid());
    EXPECT_FALSE(timer->Running());
    // Compared exactly: kTick widened to double must equal what the timer reports.
    EXPECT_EQ(timer->SecondsPerTick(), static_cast<double>(kTick));
    // Start-up makes the system timer the input state's timer, the one whose ticks age the press
    // timers.
    EXPECT_EQ(input_timer, timer);
    EXPECT_EQ(timer->Listeners(), std::vector<VorpaEventListener*>{queue});

    // Getting them again makes nothing new.
    const std::size_t calls = sys.calls.size();
    sys.GetSystemInput();
    sys.GetSystemQueue();
    sys.GetSystemTimer();
    EXPECT_EQ(sys.calls.size(), calls);
    EXPECT_EQ(sys.inputs.List().size(), 1u);
    EXPECT_EQ(sys.queues.List().size(), 1u);
    EXPECT_EQ(sys.timers.List().size(), 1u);
    EXPECT_EQ(sys.clipboards.List().size(), 1u);
}

TEST_F(StartedSystem, ATickOfTheSystemTimerReachesTheQueueAndAgesThePressTimers)
{
    const float before = since_last_keypress[VORPA_KEY_A];
    // A tick pushed on the main thread is taken by UpdateSystemState, which advances the press
    // timers by one period: before + 1/60.
    ManualTimerOf(sys)->TickNow(MAIN_THREAD);
    const VorpaEvent e = sys.UpdateSystemState();
    EXPECT_EQ(e.type, VORPA_EVENT_TIMER);
    EXPECT_EQ(e.timer.count, 1);
    EXPECT_FLOAT_EQ(since_last_keypress[VORPA_KEY_A], before + kTick);
}

TEST_F(SystemTest, InitializeAllStartsEveryPartAudioBeforeTTFFonts)
{
    // Here audio starts before TTF fonts, the reverse of Initialize's order; no device is
    // installed, so no input bits are set.
    EXPECT_TRUE(sys.InitializeAll());
    EXPECT_EQ(sys.calls, (Strings{"PrivateInitializeSystem", "PrivateInitializeImages", "PrivateInitializeFonts",
                                  "PrivateInitializeAudio", "PrivateInitializeTTFFonts", "PrivateInitializeShaders",
                                  "PrivateInitializePrimitives"}));
    EXPECT_EQ(sys.VorpaInitState(), VORPA_STANDARD_SYSTEM | VORPA_SHADERS | VORPA_PRIMITIVES);
}

TEST_F(SystemTest, InitializeAllReportsAnyMissingPart)
{
    sys.FailHook("PrivateInitializeShaders");
    EXPECT_FALSE(sys.InitializeAll());
    // A failing shader step stops nothing: all seven steps are called. A failing system step stops
    // everything after it.
    EXPECT_EQ(sys.calls.size(), 7u);

    TestSystem down("down");
    down.FailHook("PrivateInitializeSystem");
    EXPECT_FALSE(down.InitializeAll());
    EXPECT_EQ(down.calls, Strings{"PrivateInitializeSystem"});
}

TEST_F(SystemTest, InstallAllInstallsTheFourDevices)
{
    sys.InitializeSystem();
    EXPECT_TRUE(sys.InstallAll());
    EXPECT_EQ(sys.VorpaInitState(), VORPA_SYSTEM | VORPA_STANDARD_INPUT);

    TestSystem partly("partly");
    partly.InitializeSystem();
    partly.FailHook("PrivateInstallJoystick");
    EXPECT_FALSE(partly.InstallAll());
    // InstallAll goes on after the joystick fails, so touch is still installed, but the result is
    // false.
    EXPECT_EQ(partly.VorpaInitState(), VORPA_SYSTEM | VORPA_KEYBOARD | VORPA_MOUSE | VORPA_TOUCH);
}

// Mended fault: a timer without its native timer counted as made, so the
// system reported itself up although no timer event would ever come.
TEST_F(SystemTest, ASystemTimerThatCannotTickLeavesTheSystemDown)
{
    // Every timer made now reports itself invalid; the system bit is then left out while the other
    // parts stay on.
    sys.invalid_timers = true;
    log.Clear();
    EXPECT_EQ(sys.Initialize(VORPA_FULL_SETUP), VORPA_FULL_SETUP & ~VORPA_SYSTEM);

    const Strings lines = LinesOf(log.Text());
    const Strings last(lines.end() - 2, lines.end());
    EXPECT_EQ(last, (Strings{"VORPA ERROR    : Vorpa : The system timer is not valid.",
                             "VORPA ERROR    : Vorpa : System state not finalized."}));
    // The invalid timer is not hooked up: it is not the input timer and feeds no listener.
    EXPECT_EQ(input_timer, nullptr);
    EXPECT_FALSE(sys.GetSystemTimer()->HasListeners());
}

TEST_F(SystemTest, AMissingClipboardOrWindowManagerLeavesTheSystemDown)
{
    for (const char* hook : {"PrivateCreateClipboard", "PrivateCreateWindowManager"}) {
        // Each hook gets its own system, named after it, so the fixture's sys is untouched; either
        // missing object drops VORPA_SYSTEM.
        TestSystem partial(hook);
        partial.FailHook(hook);
        log.Clear();
        EXPECT_EQ(partial.Initialize(VORPA_FULL_SETUP), VORPA_FULL_SETUP & ~VORPA_SYSTEM) << hook;
        EXPECT_EQ(LinesOf(log.Text()).back(), "VORPA ERROR    : Vorpa : System state not finalized.") << hook;
    }
}

// Mended fault: with the platform down, the device installs and the
// finishing step still called the backend.
TEST_F(SystemTest, NothingReachesThePlatformWhenTheSystemDidNotStart)
{
    sys.FailHook("PrivateInitializeSystem");
    log.Clear();

    // With the system step failing nothing comes up: one hook call, every step logged as failing,
    // and no system objects.
    EXPECT_EQ(sys.Initialize(VORPA_FULL_SETUP), VORPA_NOT_INSTALLED);

    EXPECT_EQ(sys.calls, Strings{"PrivateInitializeSystem"});
    EXPECT_EQ(LinesOf(log.Text()),
              vorpatest::Joined({
                  vorpatest::StartUpStepLines(VORPA_FULL_SETUP, VORPA_FULL_SETUP),
                  {"VORPA ERROR    : Vorpa : System state not finalized."},
              }));
    EXPECT_TRUE(sys.inputs.List().empty());
    EXPECT_TRUE(sys.queues.List().empty());
    EXPECT_EQ(sys.GetWindowManager(), nullptr);
}

TEST_F(SystemTest, TheFileSystemAndResourceLibraryAreMadeOnFirstRequest)
{
    // Neither needs the platform.
    FileSystem* files = sys.GetFileSystem();
    // Neither needs Initialize; a second request returns the same object, and each hook runs once.
    ResourceLibrary* resources = sys.GetResourceLibrary();
    ASSERT_NE(files, nullptr);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(sys.GetFileSystem(), files);
    EXPECT_EQ(sys.GetResourceLibrary(), resources);
    EXPECT_EQ(sys.calls, (Strings{"PrivateCreateFileSystem", "PrivateCreateResourceLibrary"}));
}

// --------------------------------------------------------------- factories

TEST_F(StartedSystem, FactoriesKeepWhatTheyMakeAndFreeDeletesIt)
{
    struct Kind {
        const char* name;
        std::function<VorpaObject*()> make;
        std::function<void(VorpaObject*)> free;
        std::function<std::size_t()> owned;
    };
    // Each row makes, frees and counts one kind; a make adds to the owning list and a free removes
    // the object and deletes it, shown by its destroy line.
    const Kind kinds[] = {
        {"handler", [&] { return sys.CreateInputHandler("handler"); },
         [&](VorpaObject* o) { sys.FreeInputHandler(dynamic_cast<VorpaInputHandler*>(o)); },
         [&] { return sys.inputs.List().size(); }},
        {"queue", [&] { return sys.CreateEventHandler("queue", true); },
         [&](VorpaObject* o) { sys.FreeEventHandler(dynamic_cast<VorpaEventHandler*>(o)); },
         [&] { return sys.queues.List().size(); }},
        {"timer", [&] { return sys.CreateTimer("timer"); },
         [&](VorpaObject* o) { sys.FreeTimer(dynamic_cast<VorpaTimer*>(o)); },
         [&] { return sys.timers.List().size(); }},
        {"thread", [&] { return sys.CreateThread("thread", nullptr, nullptr); },
         [&](VorpaObject* o) { sys.FreeThread(dynamic_cast<VorpaThread*>(o)); },
         [&] { return sys.threads.List().size(); }},
        {"mutex", [&] { return sys.CreateMutex("mutex", true, true); },
         [&](VorpaObject* o) { sys.FreeMutex(dynamic_cast<VorpaMutex*>(o)); },
         [&] { return sys.mutexes.List().size(); }},
        {"clipboard", [&] { return sys.CreateClipboard("clipboard"); },
         [&](VorpaObject* o) { sys.FreeClipboard(dynamic_cast<VorpaClipboard*>(o)); },
         [&] { return sys.clipboards.List().size(); }},
    };
    for (const Kind& kind : kinds) {
        const std::size_t before = kind.owned();
        VorpaObject* made = kind.make();
        ASSERT_NE(made, nullptr) << kind.name;
        EXPECT_STREQ(made->ShortName(), kind.name);
        EXPECT_EQ(kind.owned(), before + 1) << kind.name;
        // Copied before the free, since the object is deleted by it.
        const std::string full_name = made->FullName();

        log.Clear();
        kind.free(made);
        EXPECT_EQ(kind.owned(), before) << kind.name;
        EXPECT_NE(log.Text().find("VORPA_DESTROY  : Destroying vorpa object " + full_name), std::string::npos)
            << kind.name;
    }
    // The clipboard is the last kind, so freeing it recorded no hook call after its creation.
    EXPECT_EQ(sys.calls.back(), "PrivateCreateClipboard(clipboard)");
}

TEST_F(StartedSystem, FactoriesPassTheirArgumentsAndABackendFailureGivesNull)
{
    VorpaMutex* mutex = sys.CreateMutex("recursive timed", true, true);
    EXPECT_TRUE(mutex->Recursive());
    EXPECT_TRUE(mutex->Timed());
    VorpaEventHandler* delaying = sys.CreateEventHandler("delaying", true);
    ASSERT_NE(delaying, nullptr);
    EXPECT_TRUE(delaying->DelaysEmission());

    // Static so the capture-less lambda, which must convert to a function pointer, can reach it;
    // the thread returns its data, and Join hands it back.
    static int ran = 0;
    VorpaThread* thread = sys.CreateThread(
        "worker", [](VorpaThread*, void* data) -> void* { ++ran; return data; }, &ran);
    ASSERT_TRUE(thread->Valid());
    thread->Start();
    EXPECT_EQ(thread->Join(), &ran);
    EXPECT_EQ(ran, 1);
    // A thread with no function is made but not valid.
    EXPECT_FALSE(sys.CreateThread("idle", nullptr, nullptr)->Valid());

    sys.FailHook("PrivateCreateTimer");
    const std::size_t owned = sys.timers.List().size();
    // A failing backend gives null and leaves the owned list as it was.
    EXPECT_EQ(sys.CreateTimer("refused"), nullptr);
    EXPECT_EQ(sys.timers.List().size(), owned);
}

TEST_F(StartedSystem, FreeLeavesObjectsItDoesNotOwnAlone)
{
    // A stack timer sys did not make: FreeTimer leaves it and null alone, so it still works, sys
    // keeps only its own timer, and the input state still points at it.
    ManualTimer outsider("outsider");
    VorpaInputHandler::SetInputTimer(&outsider);
    sys.FreeTimer(&outsider);
    sys.FreeTimer(nullptr);
    EXPECT_TRUE(outsider.Create(1.0));
    EXPECT_EQ(sys.timers.List().size(), 1u);
    EXPECT_EQ(input_timer, &outsider);
}

TEST_F(StartedSystem, TheSystemObjectsGoOnlyWithShutdown)
{
    // Each Free of a system object is refused with a warning; all four stay, and the input timer
    // is unchanged.
    sys.FreeInputHandler(sys.GetSystemInput());
    sys.FreeEventHandler(sys.GetSystemQueue());
    sys.FreeTimer(sys.GetSystemTimer());
    sys.FreeClipboard(sys.GetSystemClipboard());
    EXPECT_EQ(LinesOf(log.Text()),
              (Strings{
                  "VORPA WARN     : VorpaSystem::FreeInputHandler - a system object is released only by Shutdown. "
                  "Ignored.",
                  "VORPA WARN     : VorpaSystem::FreeEventHandler - a system object is released only by Shutdown. "
                  "Ignored.",
                  "VORPA WARN     : VorpaSystem::FreeTimer - a system object is released only by Shutdown. Ignored.",
                  "VORPA WARN     : VorpaSystem::FreeClipboard - a system object is released only by Shutdown. "
                  "Ignored.",
              }));
    EXPECT_EQ(sys.inputs.List().size() + sys.queues.List().size() + sys.timers.List().size() +
                  sys.clipboards.List().size(),
              4u);
    EXPECT_EQ(input_timer, sys.GetSystemTimer());
}

TEST_F(StartedSystem, FreeingTheInputTimerLeavesTheInputStateWithoutOne)
{
    VorpaTimer* timer = sys.CreateTimer("input");
    VorpaInputHandler::SetInputTimer(timer);
    // Freeing the input timer clears the input state's pointer, so it never keeps a deleted timer.
    sys.FreeTimer(timer);
    EXPECT_EQ(input_timer, nullptr);
}

TEST_F(StartedSystem, WindowsComeFromTheWindowManagerAndReachTheSystemQueue)
{
    // Made through the window manager, the window becomes the active one and sends its events to
    // the system queue; freeing it empties the manager and clears the active window.
    VorpaGraphicsContext* window = sys.CreateGraphicsContext("window", 64, 48, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(sys.GetWindowManager()->WindowCount(), 1);
    EXPECT_EQ(sys.GetActiveWindow(), window);
    EXPECT_EQ(window->Listeners(), std::vector<VorpaEventListener*>{sys.GetSystemQueue()});
    EXPECT_EQ(window->GetSystem(), &sys);

    sys.FreeGraphicsContext(window);
    EXPECT_EQ(sys.GetWindowManager()->WindowCount(), 0);
    EXPECT_EQ(sys.GetActiveWindow(), nullptr);
}

// ------------------------------------------------------------- shut-down

TEST_F(StartedSystem, ShutdownReleasesInItsOrderEachListNewestFirst)
{
    // Kinds are made in mixed order to show the release order is Shutdown's own; within each list
    // the newest goes first, "handler" before the system input handler.
    sys.CreateInputHandler("handler");
    sys.CreateClipboard("clipboard");
    sys.CreateTimer("timer");
    sys.CreateThread("thread", nullptr, nullptr);
    sys.CreateEventHandler("queue", false);
    sys.CreateMutex("mutex", false, false);
    sys.CreateGraphicsContext("window", 8, 8, 0);
    sys.GetResourceLibrary();
    sys.GetFileSystem();
    log.Clear();

    sys.Shutdown();

    // Window's font, window and manager first, then file system and resource library, then
    // handlers, clipboards, timers, threads, queues and mutexes.
    EXPECT_EQ(Releases(log.Text()), (Strings{
                                        "VorpaSystem::Shutdown called",
                                        "TestFont Verdana.ttf", // the window's default font
                                        "TestWindow window",
                                        "TestWindowManager TestWM",
                                        "TestFileSystem destroyed",
                                        "TestResourceLibrary destroyed",
                                        "TestInputHandler handler",
                                        "TestInputHandler TestSystem::input_handler",
                                        "TestClipboard clipboard",
                                        "TestClipboard Nemo",
                                        "ManualTimer timer",
                                        "ManualTimer TestSystem::system_timer",
                                        "StdThread thread",
                                        "StdEventQueue queue",
                                        "StdEventQueue TestSystem::system_queue",
                                        "CXX11Mutex mutex",
                                    }));
    // The platform is shut down only after every object is released.
    EXPECT_EQ(sys.calls.back(), "PlatformShutdown");
}

// Mended fault: Shutdown deleted the system objects but kept pointing at
// them, and the input state kept the deleted system timer.
TEST_F(StartedSystem, AfterShutdownNothingPointsAtFreedObjects)
{
    sys.CreateGraphicsContext("window", 8, 8, 0);
    sys.Shutdown();

    // Every system pointer is cleared, the input timer included, and the state is back to
    // VORPA_NOT_INSTALLED.
    EXPECT_EQ(sys.GetSystemClipboard(), nullptr);
    EXPECT_EQ(sys.GetWindowManager(), nullptr);
    EXPECT_EQ(sys.GetActiveWindow(), nullptr);
    EXPECT_EQ(input_timer, nullptr);
    EXPECT_EQ(sys.VorpaInitState(), VORPA_NOT_INSTALLED);
    EXPECT_TRUE(sys.inputs.List().empty() && sys.queues.List().empty() && sys.timers.List().empty() &&
                sys.clipboards.List().empty());

    // A tick that was under way reaches the input state after the timer is
    // gone: the state must not ask the deleted timer whether it is its own.
    TestInputHandler handler;
    VorpaEvent late_tick = EventOfType(VORPA_EVENT_TIMER);
    handler.HandleInputEvent(late_tick);

    // The platform is down: nothing reaches it any more.
    const std::size_t calls = sys.calls.size();
    // With the platform down, InstallKeyboard fails without any hook call.
    EXPECT_FALSE(sys.InstallKeyboard());
    EXPECT_EQ(sys.calls.size(), calls);

    // And shutting down again finds nothing left.
    log.Clear();
    sys.Shutdown();
    EXPECT_EQ(Releases(log.Text()), Strings{"VorpaSystem::Shutdown called"});
}

// --------------------------------------------------------- event operations

TEST_F(StartedSystem, AnEmptyQueueGivesAnEmptyEventAndChangesNothing)
{
    // UpToDate is true while the system queue is empty; taking an event stores it as the most
    // recent one and applies it to keystates.
    EXPECT_TRUE(sys.UpToDate());
    sys.GetSystemQueue()->PushEvent(KeyDown(VORPA_KEY_A), MAIN_THREAD);
    EXPECT_FALSE(sys.UpToDate());
    const VorpaEvent taken = sys.UpdateSystemState();
    EXPECT_EQ(taken.type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(most_recent_system_event.type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(keystates[VORPA_KEY_A], PRESS);

    const VorpaEvent none = sys.UpdateSystemState();
    EXPECT_EQ(none.type, VORPA_EVENT_NONE);
    // An empty event is marked by a timestamp of -1.
    EXPECT_EQ(none.timestamp, -1.0);
    EXPECT_EQ(most_recent_system_event.type, VORPA_EVENT_KEY_DOWN);
    // No step of the input state was taken: the press is still a press.
    EXPECT_EQ(keystates[VORPA_KEY_A], PRESS);
}

TEST_F(StartedSystem, ATimedWaitWithNothingQueuedGivesAnEmptyEventAfterTheTimeout)
{
    sys.GetSystemQueue()->PushEvent(KeyDown(VORPA_KEY_B), MAIN_THREAD);
    sys.UpdateSystemState();

    const ProgramTime start;
    const VorpaEvent e = sys.TimedWaitForSystemEventAndUpdateState(0.1);
    // The difference of two ProgramTime values is in seconds; 0.09 allows for timer granularity,
    // and 5 only catches a wait that never ends.
    const double waited = ProgramTime() - start;

    EXPECT_EQ(e.type, VORPA_EVENT_NONE);
    EXPECT_GE(waited, 0.09);
    EXPECT_LT(waited, 5.0);
    // A timeout takes no input-state step, so B stays pressed; an event already queued is returned
    // at once and applied.
    EXPECT_EQ(keystates[VORPA_KEY_B], PRESS);
    EXPECT_EQ(most_recent_system_event.type, VORPA_EVENT_KEY_DOWN);

    sys.GetSystemQueue()->PushEvent(KeyUp(VORPA_KEY_B), MAIN_THREAD);
    EXPECT_EQ(sys.TimedWaitForSystemEventAndUpdateState(0.1).type, VORPA_EVENT_KEY_UP);
    EXPECT_EQ(keystates[VORPA_KEY_B], RELEASE);
}

// The road of a key press: a device thread hands the event to the system
// input handler, which passes it to the system queue; the main thread waits
// for it and the input state takes it.
TEST_F(StartedSystem, AnEventFromADeviceThreadUpdatesTheInputState)
{
    // The thread receives the system input handler as its data and passes the key press on with
    // itself as the source thread.
    VorpaThread* device = sys.CreateThread(
        "device",
        [](VorpaThread* self, void* handler) -> void* {
            static_cast<VorpaInputHandler*>(handler)->RespondToEvent(KeyDown(VORPA_KEY_ESCAPE), self);
            return nullptr;
        },
        sys.GetSystemInput());
    device->Start();

    const VorpaEvent e = sys.WaitForSystemEventAndUpdateState();
    // The wait blocks until the event reaches the queue; joining afterwards keeps the thread from
    // outliving the test.
    device->Join();

    EXPECT_EQ(e.type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(e.keyboard.keycode, VORPA_KEY_ESCAPE);
    EXPECT_EQ(most_recent_system_event.keyboard.keycode, VORPA_KEY_ESCAPE);
    EXPECT_EQ(keystates[VORPA_KEY_ESCAPE], PRESS);
    EXPECT_TRUE(sys.UpToDate());
}

// ----------------------------------------------------------------- misuse

TEST(SystemDeathTest, ABackendWithoutSystemObjectsEndsTheProgram)
{
    // Each case runs in a child process; the hook is failed after InitializeSystem so the first
    // request for the object fails, and the expected text follows the error prefix, escaped for
    // the regular expression.
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    struct Case {
        const char* hook;
        void (*get)(TestSystem&);
        const char* text;
    };
    const Case cases[] = {
        {"PrivateCreateInputHandler", [](TestSystem& s) { s.GetSystemInput(); }, "Failed to retrieve input handler."},
        {"PrivateCreateEventHandler", [](TestSystem& s) { s.GetSystemQueue(); },
         "Failed to retrieve system event handler."},
        {"PrivateCreateTimer", [](TestSystem& s) { s.GetSystemTimer(); },
         "VorpaSystem::GetSystemTimer - Failed to retrieve system timer."},
    };
    for (const Case& c : cases) {
        VORPA_EXPECT_FATAL(
            {
                TestSystem sys;
                sys.InitializeSystem();
                sys.FailHook(c.hook);
                c.get(sys);
            },
            "VORPA ERROR    : " + vorpatest::RegexEscape(c.text));
    }
}

TEST(SystemDeathTest, ASystemThatIsNotUpMakesNothingAndTakesNoEvents)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // Without start-up, making objects and taking events assert system_up; after InitializeSystem
    // alone no device is installed, so no queue exists and UpToDate asserts system_queue.
    VORPA_EXPECT_FATAL(
        {
            TestSystem sys;
            sys.CreateTimer("early");
        },
        "Assertion failed : system_up ");
    VORPA_EXPECT_FATAL(
        {
            TestSystem sys;
            sys.CreateGraphicsContext("early", 8, 8, 0);
        },
        "Assertion failed : system_up ");
    VORPA_EXPECT_FATAL(
        {
            TestSystem sys;
            sys.UpdateSystemState();
        },
        "Assertion failed : system_up ");
    VORPA_EXPECT_FATAL(
        {
            TestSystem sys;
            sys.InitializeSystem();
            sys.UpToDate();
        },
        "Assertion failed : system_queue ");
}

TEST(SystemMisuse, ABackendWithoutSystemObjectsRaises)
{
    // Where checks let the program go on, each missing system object is logged once and raised as
    // VorpaException.
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    LogCapture log;
    TestSystem sys;
    sys.InitializeSystem();
    sys.FailHook("PrivateCreateInputHandler");
    sys.FailHook("PrivateCreateEventHandler");
    sys.FailHook("PrivateCreateTimer");
    log.Clear();
    EXPECT_THROW(sys.GetSystemInput(), VorpaException);
    EXPECT_THROW(sys.GetSystemQueue(), VorpaException);
    EXPECT_THROW(sys.GetSystemTimer(), VorpaException);
    EXPECT_EQ(LinesOf(log.Text()), (Strings{
                                       "VORPA ERROR    : Failed to retrieve input handler.",
                                       "VORPA ERROR    : Failed to retrieve system event handler.",
                                       "VORPA ERROR    : VorpaSystem::GetSystemTimer - Failed to retrieve system timer.",
                                   }));
}

// Mended fault: the release configuration called the backend whatever the
// state.
TEST(SystemMisuse, ASystemThatIsNotUpMakesNothingAndTakesNoEvents)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    LogCapture log;
    TestSystem sys;
    // Nothing is made and no hook runs; the event calls give empty events, the waiting one without
    // blocking, and UpToDate is true.
    EXPECT_EQ(sys.CreateTimer("early"), nullptr);
    EXPECT_EQ(sys.CreateGraphicsContext("early", 8, 8, 0), nullptr);
    EXPECT_TRUE(sys.calls.empty());
    EXPECT_NE(log.Text().find("VORPA ERROR    : VorpaSystem::CreateTimer - the system is not up. Nothing created."),
              std::string::npos);
    EXPECT_EQ(sys.UpdateSystemState().type, VORPA_EVENT_NONE);
    EXPECT_EQ(sys.WaitForSystemEventAndUpdateState().type, VORPA_EVENT_NONE);
    EXPECT_TRUE(sys.UpToDate());
}

// The backend's event threads stamp each event with the active window while
// the main thread may be shutting the system down.
TEST_F(StartedSystem, TheActiveWindowCanBeAskedForWhileShutdownDeletesTheManager)
{
    // The loop runs until the main thread sets the atomic flag after Shutdown; joining before the
    // check ensures the thread has stopped asking.
    std::atomic<bool> stop{false};
    std::thread stamper([this, &stop] {
        while (!stop) {
            sys.GetActiveWindow();
        }
    });
    sys.Shutdown();
    stop = true;
    stamper.join();
    EXPECT_EQ(sys.GetActiveWindow(), nullptr);
}
