#ifndef VORPA_TESTS_DOUBLEBACKEND_HPP
#define VORPA_TESTS_DOUBLEBACKEND_HPP

// The doubles as a backend for the contract suites (support/contracts): how
// each suite makes and drives the doubles' objects.

#include "StdEventQueue.hpp"
#include "StdThreads.hpp"
#include "TestSystem.hpp"
#include "TestTimer.hpp"

#include <memory>
#include <string>

namespace vorpatest {

struct DoubleBackend {
    static std::unique_ptr<VorpaThread> MakeThread(const std::string& name)
    {
        return std::make_unique<StdThread>(name);
    }

    static std::unique_ptr<VorpaConditionVar> MakeConditionVar(const std::string& name)
    {
        return std::make_unique<StdConditionVar>(name);
    }

    static std::unique_ptr<VorpaEventHandler> MakeQueue(const std::string& name, bool delay_emitted_events)
    {
        return std::make_unique<StdEventQueue>(name, delay_emitted_events);
    }

    static std::unique_ptr<VorpaTimer> MakeTimer(const std::string& name)
    {
        return std::make_unique<ManualTimer>(name);
    }

    // A manual timer has its ticks counted when they are next asked for.
    static void TickTimer(VorpaTimer& timer, int ticks)
    {
        dynamic_cast<ManualTimer&>(timer).AddPending(ticks);
        timer.Count();
    }

    static std::unique_ptr<FileSystem> MakeFileSystem() { return std::make_unique<TestFileSystem>(); }

    static void AddFolder(FileSystem& files, const std::string& path)
    {
        dynamic_cast<TestFileSystem&>(files).AddEntry(FSInfo(FilePath(path), true, FSMode(FS_MODE_READ), 0, 0, 0, 0));
    }

    static void AddFile(FileSystem& files, const std::string& path)
    {
        dynamic_cast<TestFileSystem&>(files).AddEntry(FSInfo(FilePath(path), true, FSMode(FS_MODE_FILE), 0, 0, 0, 0));
    }
};

} // namespace vorpatest

#endif // VORPA_TESTS_DOUBLEBACKEND_HPP
