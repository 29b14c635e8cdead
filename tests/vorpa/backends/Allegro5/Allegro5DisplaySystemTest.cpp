// The Allegro 5 system with an X display (Xvfb), and how a process with the
// system running ends.

#include "Allegro5TestSupport.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <gtest/gtest.h>

#include <allegro5/allegro_audio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

using vorpatest::LinesOf;
using vorpatest::LogCapture;
using Strings = std::vector<std::string>;

namespace {

// Xvfb has no sound card: ALSA's default device becomes the null device in
// a home folder of the test's own, which the children inherit too.
class NullAudioHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::filesystem::path home = std::filesystem::current_path() / "home";
        std::filesystem::create_directories(home);
        std::ofstream(home / ".asoundrc") << "pcm.!default null\nctl.!default null\n";
        setenv("HOME", home.c_str(), 1);
    }
};

const auto* const null_audio_home = ::testing::AddGlobalTestEnvironment(new NullAudioHome);

// Every addon installs with a display and a null audio device; touch input
// cannot be installed under Xvfb (no touch device in its X server).
TEST(Allegro5DisplaySystemTest, EveryAddonStartsAndTouchFailsWithItsLine)
{
    LogCapture log;
    Allegro5System* sys = a5test::StartedAllegro();
    log.Clear();
    EXPECT_TRUE(sys->InitializeAll());
    EXPECT_TRUE(al_is_audio_installed());
    EXPECT_FALSE(sys->InstallTouch());
    EXPECT_EQ(sys->VorpaInitState(), VORPA_STANDARD_SYSTEM | VORPA_SHADERS | VORPA_PRIMITIVES);
    EXPECT_EQ(LinesOf(log.Text()), (Strings{"Vorpa : Initialized system.", "Vorpa : Initialized images.",
                                            "Vorpa : Initialized fonts.", "Vorpa : Initialized audio.",
                                            "Vorpa : Initialized TTF fonts.", "Vorpa : Initialized shaders.",
                                            "Vorpa : Initialized primitives.",
                                            "VORPA ERROR    : Allegro 5 failed to install touch.",
                                            "VORPA ERROR    : Vorpa : Failed to install touch input."}));
    sys->Shutdown();
}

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

// The client never shuts the system down: its threads still run when main
// returns. Exit must stay clean every time: status 0, the system shut down
// by its exit handler (before Allegro's own uninstall), the library's line
// last. A hang shows as the test's time-out.
TEST(Allegro5ExitTest, ReturningFromMainWithTheSystemRunningExitsCleanly)
{
    const std::string shutdown_line = "VorpaSystem::Shutdown called";
    const std::string library_line = "VORPA INFO : Shutting down Vorpa DLL during atexit.";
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
