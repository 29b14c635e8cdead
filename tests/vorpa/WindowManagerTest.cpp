/*
 * Tests VorpaWindowManager through TestWindowManager, attached to a system whose queue is a
 * StdEventQueue. Windows are filed under their ids. Each new window becomes the active one, and
 * SwitchIn and SwitchOut move that mark. Destroying a window keeps its id's entry with no window
 * in it, and CloseWindows destroys what is left in ascending id order. Log captures check the
 * exact warning and progress lines. Several tests check that late focus changes from another
 * thread, or from a window being deleted, never read a freed window or make it active. Debug-only
 * assertions and their release counterparts are tested separately, each skipping itself in the
 * other configuration.
 */
#include "Vorpa/WindowManager.hpp"

#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/System.hpp"
#include "StdEventQueue.hpp"
#include "TestSystem.hpp"
#include "TestWindow.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using vorpatest::LinesOf;
using vorpatest::LiveObjectsOfClass;
using vorpatest::LogCapture;
using vorpatest::StdEventQueue;
using vorpatest::TestWindow;
using vorpatest::TestWindowManager;

namespace {

// Only the system queue of a system is needed here: a test system that
// borrows the fixture's queue (it does not own it).
class QueueSystem : public vorpatest::TestSystem {
public:
    explicit QueueSystem(VorpaEventHandler* queue) { system_queue = queue; }
};

// The manager takes ids as int, so the id is cast.
int Id(const VorpaGraphicsContext* window)
{
    return static_cast<int>(window->GetVorpaId());
}

class Windows : public ::testing::Test {
protected:
    // The members are built in declaration order: the log capture first so that it sees every
    // line, then the queue, the system pointing at it and the manager pointing at the system. The
    // queue is created last, in the body.
    Windows() { queue.Create(); }

    LogCapture log;
    StdEventQueue queue{"system queue"};
    QueueSystem sys{&queue};
    TestWindowManager manager{&sys};
};

// The manager's own lines, without the windows' destruction lines.
std::vector<std::string> ManagerLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : LinesOf(text)) {
        // rfind starting at position 0 checks for a prefix.
        if (line.rfind("VorpaWindowManager::", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// These are the exact lines DestroyWindow logs for an id it never filed and for an id whose window
// is already gone.
const char* const kUnregistered =
    "VORPA WARN     : VorpaWindowManager::DestroyWindow - attempting to destroy an unregistered window. Ignored.";
const char* const kNullWindow =
    "VORPA WARN     : VorpaWindowManager::DestroyWindow - attempting to destroy null window. Ignored.";

} // namespace

TEST_F(Windows, ANewManagerHasNoWindows)
{
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
}

TEST_F(Windows, EachNewWindowBecomesActiveAndReachesTheSystemQueue)
{
    // The new window becomes active at once, ahead of any focus change.
    VorpaGraphicsContext* first = manager.CreateWindow("first", 64, 48, VORPA_WINDOWED);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->ShortName(), "first");
    EXPECT_EQ(first->Width(), 64);
    EXPECT_EQ(manager.GetActiveWindow(), first);
    EXPECT_EQ(manager.WindowCount(), 1);

    VorpaGraphicsContext* second = manager.CreateWindow("second", 64, 48, VORPA_WINDOWED);
    EXPECT_EQ(manager.GetActiveWindow(), second);
    EXPECT_EQ(manager.WindowCount(), 2);
    EXPECT_EQ(manager.EntryOf(Id(first)), first);

    VorpaEvent e;
    e.type = VORPA_EVENT_DISPLAY_CLOSE;
    e.window = second;
    // Events a window emits land in the system queue.
    second->EmitEvent(e, MAIN_THREAD);
    const VorpaEvent taken = queue.TakeNextEvent(MAIN_THREAD);
    EXPECT_EQ(taken.type, VORPA_EVENT_DISPLAY_CLOSE);
    EXPECT_EQ(taken.window, second);
}

TEST_F(Windows, AWindowTheBackendCouldNotMakeIsNotFiled)
{
    // The double's backend returns no window, so nothing is filed and the queue gains no source.
    manager.fail_creation = true;
    EXPECT_EQ(manager.CreateWindow("none", 64, 48, 0), nullptr);
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
    EXPECT_FALSE(queue.HasSources());
}

TEST_F(Windows, DestroyingTheActiveWindowLeavesNoneActive)
{
    // The live-object count before the test lets the check hold whatever other tests left alive.
    const int live = LiveObjectsOfClass("TestWindow");
    VorpaGraphicsContext* first = manager.CreateWindow("first", 8, 8, 0);
    VorpaGraphicsContext* second = manager.CreateWindow("second", 8, 8, 0);
    const std::string full_name = second->FullName();
    const int second_id = Id(second);
    log.Clear();

    // Destroying the active window does not hand the mark to the remaining one.
    manager.DestroyWindow(second_id);
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
    EXPECT_EQ(manager.WindowCount(), 1);
    EXPECT_EQ(LiveObjectsOfClass("TestWindow"), live + 1);
    EXPECT_EQ(LinesOf(log.Text()).front(), "VorpaWindowManager::DestroyWindow - destroying " + full_name);
    // The id keeps its entry, without a window.
    EXPECT_TRUE(manager.HasEntry(second_id));
    EXPECT_EQ(manager.EntryOf(second_id), nullptr);
    EXPECT_EQ(manager.EntryOf(Id(first)), first);
}

TEST_F(Windows, DestroyingAnInactiveWindowKeepsTheActiveOne)
{
    VorpaGraphicsContext* first = manager.CreateWindow("first", 8, 8, 0);
    VorpaGraphicsContext* second = manager.CreateWindow("second", 8, 8, 0);
    manager.DestroyWindow(Id(first));
    EXPECT_EQ(manager.GetActiveWindow(), second);
    EXPECT_EQ(manager.WindowCount(), 1);
    manager.DestroyWindow(Id(second));
    // Once both windows are destroyed, the queue has no sources left.
    EXPECT_FALSE(queue.HasSources());
}

TEST_F(Windows, DestroyingTwiceOrAStrangerIdWarnsAndChangesNothing)
{
    VorpaGraphicsContext* kept = manager.CreateWindow("kept", 8, 8, 0);
    VorpaGraphicsContext* gone = manager.CreateWindow("gone", 8, 8, 0);
    const int gone_id = Id(gone);
    manager.DestroyWindow(gone_id);
    log.Clear();

    // The kept, empty entry gives the null warning; an id never filed gives the unregistered one.
    manager.DestroyWindow(gone_id);
    manager.DestroyWindow(Id(kept) + 1000);
    EXPECT_EQ(LinesOf(log.Text()), (std::vector<std::string>{kNullWindow, kUnregistered}));
    EXPECT_EQ(manager.WindowCount(), 1);
    EXPECT_EQ(manager.EntryOf(Id(kept)), kept);
}

TEST_F(Windows, CloseWindowsClosesInAscendingIdOrder)
{
    std::vector<std::string> names;
    for (const char* name : {"one", "two", "three", "four"}) {
        // Each window becomes active as it is made, so "four" ends up active.
        names.push_back(manager.CreateWindow(name, 8, 8, 0)->FullName());
    }
    manager.DestroyWindow(Id(manager.GetActiveWindow()));
    // Removes "four", which was destroyed above; its empty entry logs nothing when closed.
    names.pop_back();
    log.Clear();

    manager.CloseWindows();
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        expected.push_back("VorpaWindowManager::CloseWindows - About to close window " + name + ".");
        expected.push_back("VorpaWindowManager::DestroyWindow - destroying " + name);
    }
    // Each window logs its close line and then its destroy line, in the order one, two, three.
    EXPECT_EQ(ManagerLines(log.Text()), expected);
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);

    log.Clear();
    // With nothing left, a second close logs nothing.
    manager.CloseWindows();
    EXPECT_EQ(log.Text(), "");
}

// The backend's start-up clean-up closes the windows before it has made the
// manager's mutex.
TEST(WindowManager, ClosingNoWindowsNeedsNoMutex)
{
    LogCapture log;
    // Built with false, the manager has no mutex, as the check of Mutex() below shows.
    TestWindowManager bare(nullptr, false);
    bare.CloseWindows();
    EXPECT_EQ(bare.Mutex(), nullptr);
    EXPECT_EQ(bare.WindowCount(), 0);
}

TEST_F(Windows, FocusFollowsSwitchInAndOut)
{
    VorpaGraphicsContext* first = manager.CreateWindow("first", 8, 8, 0);
    VorpaGraphicsContext* second = manager.CreateWindow("second", 8, 8, 0);
    // Switching out a window that is not active leaves the active one, second, in place.
    manager.SwitchOut(first);
    EXPECT_EQ(manager.GetActiveWindow(), second);
    manager.SwitchOut(second);
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
    manager.SwitchIn(first);
    EXPECT_EQ(manager.GetActiveWindow(), first);

    // The double returns -1 and records the requested id.
    EXPECT_EQ(manager.GiveWindowFocus(Id(second)), -1);
    EXPECT_EQ(manager.focus_requests, std::vector<int>{Id(second)});
}

// The backend's thread may report a focus change for a window that the owning
// thread has already destroyed: the freed window must not be read.
TEST_F(Windows, LateFocusChangesOfADestroyedWindowAreDropped)
{
    VorpaGraphicsContext* kept = manager.CreateWindow("kept", 8, 8, 0);
    VorpaGraphicsContext* gone = manager.CreateWindow("gone", 8, 8, 0);
    manager.DestroyWindow(Id(gone));

    // The destroyed window's id entry has no window, so neither the switch in nor the switch out
    // changes anything.
    manager.SwitchIn(gone);
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
    manager.SwitchIn(kept);
    manager.SwitchOut(gone);
    EXPECT_EQ(manager.GetActiveWindow(), kept);
}

namespace {

// Asks the manager about itself while it is being deleted, as the backend's
// thread may while a window goes through its close handshake.
class ProbeWindow : public TestWindow {
public:
    // The destructor runs inside DestroyWindow and asks the manager about itself.
    ProbeWindow(TestWindowManager* wm, std::string objname) : TestWindow(std::move(objname), 8, 8), manager(wm) {}
    ~ProbeWindow() override
    {
        active_while_closing = manager->GetActiveWindow();
        manager->SwitchIn(this);
        active_after_late_switch_in = manager->GetActiveWindow();
    }

    static VorpaGraphicsContext* active_while_closing;
    static VorpaGraphicsContext* active_after_late_switch_in;

private:
    TestWindowManager* manager;
};

VorpaGraphicsContext* ProbeWindow::active_while_closing = nullptr;
VorpaGraphicsContext* ProbeWindow::active_after_late_switch_in = nullptr;

class ProbingManager : public TestWindowManager {
public:
    using TestWindowManager::TestWindowManager;

protected:
    VorpaGraphicsContext* PrivateCreateWindow(std::string objname, int, int, int) override
    {
        return new ProbeWindow(this, std::move(objname));
    }
};

} // namespace

TEST(WindowManager, AClosingWindowIsNoLongerActiveNorCanBecomeSo)
{
    LogCapture log;
    StdEventQueue queue;
    queue.Create();
    QueueSystem sys(&queue);
    ProbingManager manager(&sys);
    VorpaGraphicsContext* closing = manager.CreateWindow("closing", 8, 8, 0);
    // Preset to the closing window, so a null afterwards shows that the destructor ran and saw no
    // active window.
    ProbeWindow::active_while_closing = closing;
    ProbeWindow::active_after_late_switch_in = closing;

    manager.DestroyWindow(Id(closing));
    EXPECT_EQ(ProbeWindow::active_while_closing, nullptr);
    // Even an explicit SwitchIn from the dying window must not make it active.
    EXPECT_EQ(ProbeWindow::active_after_late_switch_in, nullptr);
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
}

// Other threads read the count and the active window while the owning thread
// creates and destroys windows.
TEST_F(Windows, CountAndActiveWindowAreReadableFromOtherThreads)
{
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            const int count = manager.WindowCount();
            EXPECT_GE(count, 0);
            // Only the kept window and one passing window ever exist at once.
            EXPECT_LE(count, 2);
            static_cast<void>(manager.GetActiveWindow());
            ++reads;
        }
    });
    VorpaGraphicsContext* kept = manager.CreateWindow("kept", 8, 8, 0);
    // Runs at least 30 rounds, and keeps going until the reader has done 10 reads, so reads really
    // overlap creation and destruction.
    for (int round = 0; round < 30 || reads < 10; ++round) {
        VorpaGraphicsContext* window = manager.CreateWindow("passing", 8, 8, 0);
        manager.DestroyWindow(Id(window));
    }
    done = true;
    reader.join();
    EXPECT_EQ(manager.WindowCount(), 1);
    manager.DestroyWindow(Id(kept));
}

TEST(WindowManagerChecks, DebugChecks)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // Without a mutex, creating a window trips the mutex assertion.
    VORPA_EXPECT_FATAL({
        TestWindowManager bare(nullptr, false);
        bare.CreateWindow("w", 8, 8, 0);
    }, "Assertion failed : manager_mutex && manager_mutex->Valid\\(\\) ");
    // Without a parent system, creation trips its assertion.
    VORPA_EXPECT_FATAL({
        TestWindowManager orphan(nullptr);
        orphan.CreateWindow("w", 8, 8, 0);
    }, "Assertion failed : parent_system ");
    // With the same null system, a zero width is reported as an invalid window instead of the
    // missing parent.
    VORPA_EXPECT_FATAL({
        TestWindowManager wm(nullptr);
        wm.CreateWindow("invalid", 0, 8, 0);
    }, "VORPA ERROR    : VorpaWindowManager::CreateWindow - Failed to create valid window!");
    // A null window and a window the manager never filed are each fatal for SwitchIn and
    // SwitchOut.
    VORPA_EXPECT_FATAL({
        TestWindowManager wm(nullptr);
        wm.SwitchIn(nullptr);
    }, "Assertion failed : window ");
    VORPA_EXPECT_FATAL({
        TestWindowManager wm(nullptr);
        TestWindow stranger("stranger", 0, 0);
        wm.SwitchIn(&stranger);
    }, "Assertion failed : it != window_map.end\\(\\) ");
    VORPA_EXPECT_FATAL({
        TestWindowManager wm(nullptr);
        TestWindow stranger("stranger", 0, 0);
        wm.SwitchOut(&stranger);
    }, "Assertion failed : window_map.find\\(window->GetVorpaId\\(\\)\\) != window_map.end\\(\\) ");
}

TEST_F(Windows, AnInvalidWindowIsRejectedAndDeleted)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    const int live = LiveObjectsOfClass("TestWindow");
    // Without fatal checks, the invalid window is deleted, nothing is filed, the call throws and
    // the error is still logged.
    EXPECT_THROW(manager.CreateWindow("invalid", 0, 8, 0), VorpaException);
    EXPECT_EQ(LiveObjectsOfClass("TestWindow"), live);
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
    EXPECT_NE(log.Text().find("VORPA ERROR    : VorpaWindowManager::CreateWindow - Failed to create valid window!"),
              std::string::npos);
}

TEST_F(Windows, ReleaseFocusChangesOfStrangersChangeNothing)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    VorpaGraphicsContext* window = manager.CreateWindow("known", 8, 8, 0);
    TestWindow stranger("stranger", 0, 0);
    // Without fatal checks, strangers and null are ignored and the known window stays active.
    manager.SwitchIn(&stranger);
    manager.SwitchOut(&stranger);
    manager.SwitchIn(nullptr);
    EXPECT_EQ(manager.GetActiveWindow(), window);

    TestWindowManager orphan(nullptr);
    // Without fatal checks, a manager with no parent system still files the window.
    orphan.CreateWindow("orphan", 8, 8, 0);
    EXPECT_EQ(orphan.WindowCount(), 1);
}
