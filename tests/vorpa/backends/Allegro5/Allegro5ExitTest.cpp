// How a process with the Allegro 5 system running ends, with an X display
// (Xvfb).

#include "ClientRunFolder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ChildResult {
    int status = -1;
    std::string output;
};

ChildResult RunChild(const std::string& path)
{
    ChildResult result;
    FILE* pipe = popen((path + " 2>&1").c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.output.append(buffer, n);
    }
    result.status = pclose(pipe);
    return result;
}

// The client never shuts the system down: its threads still run and its
// window is open when main returns. Exit must stay clean every time: status
// 0, the system shut down by its exit handler (before Allegro's own
// uninstall), the library's line last. A hang shows as the test's time-out.
TEST(Allegro5ExitTest, ReturningFromMainWithTheSystemRunningExitsCleanly)
{
    const std::string shutdown_line = "VorpaSystem::Shutdown called";
    const std::string library_line = "VORPA INFO : Shutting down Vorpa DLL during atexit.";
    vorpatest::UseNullAudioDevice(); // the children inherit it
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        const ChildResult child = RunChild(ALLEGRO5_EXIT_CHILD);
        ASSERT_TRUE(WIFEXITED(child.status)) << child.output;
        ASSERT_EQ(WEXITSTATUS(child.status), 0) << child.output;
        const std::size_t end_of_main = child.output.find("end of main");
        const std::size_t shutdown = child.output.find(shutdown_line, end_of_main);
        const std::size_t library = child.output.find(library_line, shutdown);
        ASSERT_NE(end_of_main, std::string::npos) << child.output;
        ASSERT_NE(shutdown, std::string::npos) << child.output;
        ASSERT_NE(library, std::string::npos) << child.output;
        EXPECT_EQ(child.output.find(library_line, library + 1), std::string::npos);
    }
}

} // namespace
