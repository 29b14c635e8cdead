#ifndef VORPA_TESTS_TESTSYSTEM_HPP
#define VORPA_TESTS_TESTSYSTEM_HPP

// The test backend: a system without a platform. Its hooks note that the core
// reached them and succeed unless told to fail; its factories make the test
// doubles (input handler, standard-library queue, manual timer, thread,
// mutex, clipboard, window manager), so that the core's start-up, ownership
// and event operations can be watched without a display. A real backend's
// tests compare their system against this one.

#include "StdEventQueue.hpp"
#include "StdThreads.hpp"
#include "TestInputHandler.hpp"
#include "TestTimer.hpp"
#include "TestWindow.hpp"

#include "Vorpa/FileSystem.hpp"
#include "Vorpa/ResourceLibrary.hpp"
#include "Vorpa/System.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vorpatest {

// Both write one log line when they are destroyed, so that the order of
// destruction shows among the objects' own destruction lines.

// A file system over a table of entries that the test fills, in place of a
// platform's. Folder trees can also be built by hand through the
// registration operations, as a backend's folder reader would.
class TestFileSystem : public FileSystem {
public:
    ~TestFileSystem() override;

    using FileSystem::GetFileInfo;
    using FileSystem::RegisterArchiveFile;
    using FileSystem::RegisterFile;
    using FileSystem::RegisterSubFolder;

    // The entry becomes known by its path; a file entry marked as an archive
    // is read as an archive file.
    void AddEntry(const FSInfo& info, bool archive = false);

    FSInfo GetFileInfo(const FilePath& path) override;
    std::shared_ptr<File> ReadFile(const FilePath& path) override;
    std::shared_ptr<Folder> ReadFolder(const FilePath& path, bool descending) override;
    void UnmountArchive() override;
    bool MountArchive(const FilePath& path) override;

    bool ArchiveMounted() const { return archive_mounted; }
    std::string MountPath() const { return mount_file_path.Path(); }
    // The paths GetFileInfo was asked for, in order.
    std::vector<std::string> info_requests;

protected:
    void ReadDirectoryContents(Folder* folder, bool descend) override;

private:
    struct Entry {
        FSInfo info;
        bool archive;
    };
    std::map<std::string, Entry> entries;
};

class TestResourceLibrary : public ResourceLibrary {
public:
    ~TestResourceLibrary() override;

    void SetSupportedTypes(RESOURCE_TYPE rt, const std::set<std::string>& extensions) { typemap[rt] = extensions; }
    // Keeps a share of the resource under its id.
    void Store(const SHAREDOBJECT<ResourceBase>& resource) { resmap[resource->RID()] = resource; }
    std::size_t Count() const { return resmap.size(); }
};

class TestSystem : public VorpaSystem {
public:
    // The lists of what the system owns, for reading.
    using VorpaSystem::clipboards;
    using VorpaSystem::inputs;
    using VorpaSystem::mutexes;
    using VorpaSystem::queues;
    using VorpaSystem::threads;
    using VorpaSystem::timers;

    explicit TestSystem(const std::string& objname = "TSYS");
    ~TestSystem() override;

    // The core's shutdown, then the platform's, noted as "PlatformShutdown".
    void Shutdown() override;
    void Rest(double seconds) override;
    // So the system objects are named TestSystem::input_handler and so on.
    const char* GetSystemName() override { return "Test"; }

    // The named hook ("PrivateInitializeImages", "PrivateCreateClipboard")
    // fails from now on: a start-up hook returns false, a factory null.
    void FailHook(const std::string& hook) { failing.insert(hook); }
    // Timers made from now on cannot make their native timer.
    bool invalid_timers = false;

    // Every hook reached, in order: the hook's name, and for a factory its
    // object name in parentheses ("PrivateCreateTimer(TestSystem::system_timer)").
    std::vector<std::string> calls;

private:
    bool PrivateInitializeSystem() override { return Reached("PrivateInitializeSystem"); }
    bool PrivateInitializeImages() override { return Reached("PrivateInitializeImages"); }
    bool PrivateInitializeFonts() override { return Reached("PrivateInitializeFonts"); }
    bool PrivateInitializeTTFFonts() override { return Reached("PrivateInitializeTTFFonts"); }
    bool PrivateInitializeAudio() override { return Reached("PrivateInitializeAudio"); }
    bool PrivateInitializeShaders() override { return Reached("PrivateInitializeShaders"); }
    bool PrivateInitializePrimitives() override { return Reached("PrivateInitializePrimitives"); }
    bool PrivateInstallKeyboard() override { return Reached("PrivateInstallKeyboard"); }
    bool PrivateInstallMouse() override { return Reached("PrivateInstallMouse"); }
    bool PrivateInstallJoystick() override { return Reached("PrivateInstallJoystick"); }
    bool PrivateInstallTouch() override { return Reached("PrivateInstallTouch"); }

    VorpaInputHandler* PrivateCreateInputHandler(std::string objname) override;
    VorpaEventHandler* PrivateCreateEventHandler(std::string objname, bool delay_events) override;
    VorpaTimer* PrivateCreateTimer(std::string objname) override;
    VorpaGraphicsContext* PrivateCreateGraphicsContext(std::string objname, int width, int height,
                                                       int flags) override;
    VorpaThread* PrivateCreateThread(std::string objname, VORPA_THREAD_PROCESS process, void* data) override;
    VorpaMutex* PrivateCreateMutex(std::string objname, bool recursive, bool timed) override;
    VorpaClipboard* PrivateCreateClipboard(std::string objname) override;
    VorpaWindowManager* PrivateCreateWindowManager() override;
    FileSystem* PrivateCreateFileSystem() override;
    ResourceLibrary* PrivateCreateResourceLibrary() override;

    // Notes the call; true unless the hook was told to fail.
    bool Reached(const std::string& hook, const std::string& objname = std::string());

    std::set<std::string> failing;
};

} // namespace vorpatest

#endif // VORPA_TESTS_TESTSYSTEM_HPP
