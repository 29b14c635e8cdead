/*
 * Implements the platform-free file system, resource library and system that serve as the test
 * backend. TestFileSystem answers every query from a path-keyed map the test fills with AddEntry,
 * and folder reads rebuild a Folder from that map, recursing when asked. Every TestSystem factory
 * goes through Reached first, which appends the hook name, plus its object name, to calls and
 * refuses when the hook was failed, so a failed factory returns null before building anything.
 * Successful factories build the standard-library or manual doubles, dropping those whose own
 * creation step fails.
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

void TestFileSystem::AddEntry(const FSInfo& info, bool archive)
{
    // Adding a path again replaces its entry, including the archive flag, rather than keeping the
    // first.
    entries.insert_or_assign(info.Path(), Entry{info, archive});
}

FSInfo TestFileSystem::GetFileInfo(const FilePath& path)
{
    // Recorded before the lookup, so paths with no entry are listed too.
    info_requests.push_back(path.Path());
    const auto found = entries.find(path.Path());
    // A path with no entry gives an FSInfo built from the path alone instead of failing.
    return found == entries.end() ? FSInfo(path) : found->second.info;
}

std::shared_ptr<File> TestFileSystem::ReadFile(const FilePath& path)
{
    const auto found = entries.find(path.Path());
    if (found == entries.end()) {
        VorpaWarn() << "Failed to read file '" << path.Path() << "' from filesystem." << std::endl;
        return nullptr;
    }
    return std::make_shared<File>(found->second.info);
}

std::shared_ptr<Folder> TestFileSystem::ReadFolder(const FilePath& path, bool descending)
{
    const auto found = entries.find(path.Path());
    if (found == entries.end()) {
        VorpaWarn() << "Failed to read directory '" << path.Path() << "' from filesystem." << std::endl;
        return nullptr;
    }
    auto folder = std::make_shared<Folder>(found->second.info);
    // Contents are filled before the folder is returned; an unknown path returns null with a
    // warning and reads nothing.
    ReadDirectoryContents(folder.get(), descending);
    return folder;
}

// The entries whose folder is this folder's path, in the table's order.
void TestFileSystem::ReadDirectoryContents(Folder* folder, bool descend)
{
    const std::string path = folder->Path();
    // Children are matched by their Folder() ending in a slash; e.g. a folder "/data" is compared
    // as "/data/", matching an entry "/data/x.txt".
    const std::string inside = !path.empty() && path.back() == '/' ? path : path + "/";
    for (const auto& entry : entries) {
        const FSInfo& info = entry.second.info;
        // Excluding the folder's own path keeps it from being registered as its own child.
        if (FilePath(info.Path()).Folder() != inside || info.Path() == path) {
            continue;
        }
        // A directory is registered as a sub-folder even if marked as an archive; the flag only
        // matters for files.
        if (info.Mode().IsDir()) {
            RegisterSubFolder(folder, std::make_shared<Folder>(info));
        } else if (entry.second.archive) {
            RegisterArchiveFile(folder, std::make_shared<ArchiveFile>(info));
        } else {
            RegisterFile(folder, std::make_shared<File>(info));
        }
    }
    // Recursion runs after all direct children are registered, over every sub-folder the Folder
    // then holds.
    if (descend) {
        for (const auto& sub : folder->SubFolders()) {
            ReadDirectoryContents(sub.second.get(), true);
        }
    }
}

void TestFileSystem::UnmountArchive()
{
    archive_mounted = false;
}

bool TestFileSystem::MountArchive(const FilePath& path)
{
    // Unmounting first means a failed mount leaves nothing mounted, while mount_file_path keeps
    // the earlier path.
    UnmountArchive();
    const auto found = entries.find(path.Path());
    if (found == entries.end() || !found->second.archive) {
        return false;
    }
    mount_file_path = path;
    archive_mounted = true;
    return true;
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
    // Qualified so this class's Shutdown runs, recording PlatformShutdown after the core's
    // shutdown.
    TestSystem::Shutdown();
}

void TestSystem::Shutdown()
{
    VorpaSystem::Shutdown();
    calls.push_back("PlatformShutdown");
}

void TestSystem::Rest(double seconds)
{
    // Really sleeps, so a test calling Rest spends that wall-clock time.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool TestSystem::Reached(const std::string& hook, const std::string& objname)
{
    // Factories pass their object name, giving e.g. "PrivateCreateTimer(clock)"; start-up hooks
    // pass none and record the bare name.
    calls.push_back(objname.empty() ? hook : hook + "(" + objname + ")");
    // The call is recorded even when the hook fails, so failed hooks still show in calls.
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
    // The unique_ptr frees the queue when its Create fails, so nothing is kept for a null return.
    auto queue = std::make_unique<StdEventQueue>(objname, delay_events);
    return queue->Create() ? queue.release() : nullptr;
}

VorpaTimer* TestSystem::PrivateCreateTimer(std::string objname)
{
    if (!Reached("PrivateCreateTimer", objname)) {
        return nullptr;
    }
    auto timer = std::make_unique<ManualTimer>(objname);
    // invalid_timers is read when each timer is made, so changing it later affects only later
    // timers; a refusing timer is still returned and fails only in Create.
    timer->refuse_creation = invalid_timers;
    return timer.release();
}

// As a backend does: the window manager makes the window.
VorpaGraphicsContext* TestSystem::PrivateCreateGraphicsContext(std::string objname, int width, int height,
                                                               int flags)
{
    // Without a window manager the hook is still recorded, but no window is made.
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
    // With a null process the thread object is returned without Create having run.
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
    // The mutex is kept only if Create succeeds for the requested recursive and timed kinds.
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
