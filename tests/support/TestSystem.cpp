/*
 * A platform system for tests whose factories build standard-library or test objects instead of a
 * backend's. Every factory first passes its hook name through Reached, which appends the call to
 * calls and makes the factory return null when the hook is in failing. A test can therefore read
 * the order of creation and make any one creation fail. Shutdown records PlatformShutdown only
 * after the base shutdown has run.
 */
#include "TestSystem.hpp"

#include "Vorpa/Clipboard.hpp"
#include "Vorpa/Logging.hpp"

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace vorpatest {

TestFileSystem::~TestFileSystem()
{
    VorpaInfo() << "TestFileSystem destroyed" << std::endl;
}

TestResourceLibrary::~TestResourceLibrary()
{
    VorpaInfo() << "TestResourceLibrary destroyed" << std::endl;
}

TestSystem::TestSystem(const std::string& objname)
    : VorpaSystem("TestSystem", objname)
{
}

// As a backend does: everything goes before the system part does.
TestSystem::~TestSystem()
{
    // Qualified, so this class's Shutdown runs: first the base shutdown, then PlatformShutdown is
    // recorded.
    TestSystem::Shutdown();
}

void TestSystem::Shutdown()
{
    VorpaSystem::Shutdown();
    calls.push_back("PlatformShutdown");
}

void TestSystem::Rest(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool TestSystem::Reached(const std::string& hook, const std::string& objname)
{
    // With an object name the entry reads, for example, PrivateCreateTimer(t1); hooks called
    // without a name record the bare hook. The call is recorded even when the hook is set to fail.
    calls.push_back(objname.empty() ? hook : hook + "(" + objname + ")");
    return failing.count(hook) == 0;
}

VorpaInputHandler* TestSystem::PrivateCreateInputHandler(std::string objname)
{
    if (!Reached("PrivateCreateInputHandler", objname)) {
        return nullptr;
    }
    return new TestInputHandler(objname);
}

VorpaEventHandler* TestSystem::PrivateCreateEventHandler(std::string objname, bool delay_events)
{
    if (!Reached("PrivateCreateEventHandler", objname)) {
        return nullptr;
    }
    auto queue = std::make_unique<StdEventQueue>(objname, delay_events);
    // If Create fails, the unique pointer deletes the queue and the caller gets null.
    return queue->Create() ? queue.release() : nullptr;
}

VorpaTimer* TestSystem::PrivateCreateTimer(std::string objname)
{
    if (!Reached("PrivateCreateTimer", objname)) {
        return nullptr;
    }
    auto timer = std::make_unique<ManualTimer>(objname);
    // Copies invalid_timers into each new timer, so a test decides for the whole system whether
    // its timers refuse creation.
    timer->refuse_creation = invalid_timers;
    return timer.release();
}

// As a backend does: the window manager makes the window.
VorpaGraphicsContext* TestSystem::PrivateCreateGraphicsContext(std::string objname, int width, int height,
                                                               int flags)
{
    // Reached runs first, so the hook is recorded even when there is no window manager and the
    // creation still yields null.
    if (!Reached("PrivateCreateGraphicsContext", objname) || !GetWindowManager()) {
        return nullptr;
    }
    return GetWindowManager()->CreateWindow(std::move(objname), width, height, flags);
}

VorpaThread* TestSystem::PrivateCreateThread(std::string objname, VORPA_THREAD_PROCESS process, void* data)
{
    if (!Reached("PrivateCreateThread", objname)) {
        return nullptr;
    }
    auto thread = std::make_unique<StdThread>(objname);
    // Without a process, the thread object is returned unstarted.
    if (process) {
        thread->Create(process, data);
    }
    return thread.release();
}

VorpaMutex* TestSystem::PrivateCreateMutex(std::string objname, bool recursive, bool timed)
{
    if (!Reached("PrivateCreateMutex", objname)) {
        return nullptr;
    }
    auto mutex = std::make_unique<CXX11Mutex>(objname, true);
    return mutex->Create(recursive, timed) ? mutex.release() : nullptr;
}

VorpaClipboard* TestSystem::PrivateCreateClipboard(std::string objname)
{
    if (!Reached("PrivateCreateClipboard", objname)) {
        return nullptr;
    }
    return new VorpaClipboard("TestClipboard", objname);
}

VorpaWindowManager* TestSystem::PrivateCreateWindowManager()
{
    if (!Reached("PrivateCreateWindowManager")) {
        return nullptr;
    }
    return new TestWindowManager(this);
}

FileSystem* TestSystem::PrivateCreateFileSystem()
{
    if (!Reached("PrivateCreateFileSystem")) {
        return nullptr;
    }
    return new TestFileSystem();
}

ResourceLibrary* TestSystem::PrivateCreateResourceLibrary()
{
    if (!Reached("PrivateCreateResourceLibrary")) {
        return nullptr;
    }
    return new TestResourceLibrary();
}

} // namespace vorpatest
