// The chess client when its X server goes away under it, as when a desktop
// session ends or a forwarded display drops: the real program on an X server
// of the test's own, which the test kills at a chosen moment. Whatever the
// program is doing then, and whichever of its threads hears of it first, it
// must end by itself, soon, with a failure status and one line on standard
// error that says why; its log up to then is kept. Any program on the
// library ends the same way, also one that meets the loss as it writes, or
// while Allegro asks its server something on its behalf (installing touch
// input, making its window), or when Allegro has no connection of its own. A
// fault of another kind made then stays a crash.

#include "ClientRunFolder.hpp"
#include "XSession.hpp"
#include "endtoend/ChildProgram.hpp"
#include "endtoend/XRelay.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kProgram = ZELK_CLIENT_PROGRAM;
constexpr const char* kPointerSweep = ZELK_POINTER_SWEEP_PROGRAM;
constexpr const char* kProbe = ZELK_DISPLAY_LOSS_PROBE_PROGRAM;
constexpr const char* kGuardProbe = ZELK_WINDOW_SYSTEM_CALL_PROBE_PROGRAM;
constexpr const char* kWithoutConnection = ZELK_ALLEGRO_WITHOUT_CONNECTION_LIBRARY;
constexpr const char* kXvfb = XVFB_PROGRAM;

const std::string kInitWarning = "Failed to initialize Vorpa properly. Continuing anyway.\n";

// "About a second" to notice and end, and under 0.1 s on a quiet machine: a
// hang guard, lengthened by the suite's time scale.
constexpr auto kEndWithin = 5s;

std::string LostLine(const std::string& display)
{
    return "The connection to the X display " + display + " was lost; the program ends.\n";
}

// The debug tree says after the line where a fault that met the loss was.
const std::string kFaultAddressBefore = "The loss was met by a fault at 0x";

std::string WithoutFaultAddress(std::string errors)
{
#ifdef DEBUG
    const std::size_t at = errors.find(kFaultAddressBefore);
    if (at != std::string::npos) {
        errors.erase(at, errors.find('\n', at) + 1 - at);
    }
#endif
    return errors;
}

// The program ends by itself soon after its server has gone, by exit and
// not by a signal, with a failure status, having written the errors given.
void ExpectEndedBecauseLost(e2e::ChildProgram& program, const std::string& errors)
{
    const std::optional<int> status = program.WaitForExit(kEndWithin);
    ASSERT_TRUE(status) << "still running " << kEndWithin.count() << " s after its display went away";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0);
    EXPECT_EQ(WithoutFaultAddress(program.Errors()), errors);
}

// A fault that is no sign of a lost connection shows as the fault it is, by
// the signal or, in the sanitizers' build, by their report. A program waits
// 2 s for its connection to close before it takes a fault for what it is: a
// hang guard of ten times that.
void ExpectCrashed(e2e::ChildProgram& program)
{
    const std::optional<int> status = program.WaitForExit(20s);
    ASSERT_TRUE(status) << "still running 20 s after the fault";
    EXPECT_EQ(program.Errors().find("was lost"), std::string::npos);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_NE(program.Errors().find("ERROR: AddressSanitizer: SEGV"), std::string::npos);
#else
    ASSERT_TRUE(WIFSIGNALED(*status)) << "ended with status " << WEXITSTATUS(*status);
    EXPECT_EQ(WTERMSIG(*status), SIGSEGV);
#endif
}

// A process ends only once each of its threads has run again, and a thread
// at the lowest priority waits seconds for that on a loaded machine, long
// after the line was written. Mesa's writer of its shader cache on disk is
// one: the programs here run without that cache.
const std::map<std::string, std::string> kNoShaderCacheOnDisk{{"MESA_SHADER_CACHE_DISABLE", "true"}};

// The names of the program's threads that run below the priority that it
// was started with.
std::vector<std::string> ThreadsAtLoweredPriority(pid_t program)
{
    std::vector<std::string> lowered;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(program) + "/task", error)) {
        std::ifstream in(task.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) {
            continue;
        }
        // After the name come proc(5)'s fields from the third, the state, on;
        // the nineteenth is the nice value.
        std::istringstream after_name(stat.substr(name_end + 1));
        const std::vector<std::string> fields{std::istream_iterator<std::string>(after_name),
                                              std::istream_iterator<std::string>()};
        constexpr std::size_t kNice = 19 - 3;
        if (fields.size() > kNice && std::stoi(fields[kNice]) > 0) {
            lowered.push_back(stat.substr(stat.find('(') + 1, name_end - stat.find('(') - 1));
        }
    }
    return lowered;
}

// What the program is doing when its server goes away.
enum class Moment {
    // Its window has just been mapped: start-up is still building the view.
    WindowShown,
    // Its first frame is on the screen; it waits for events and draws a
    // frame at every timer tick.
    Running,
    // As Running, while the pointer sweeps over its window without rest.
    PointerMoving,
};

// A line that the log holds before the moment: start-up's last step before
// the window, and the window's default font, loaded before its first frame.
std::string LoggedBefore(Moment moment)
{
    return moment == Moment::WindowShown ? "Vorpa : Finalized the system state.\n"
                                         : "Allegro5GraphicsContext::LoadDefaultFont : Default font is Valid";
}

struct LossCase {
    Moment moment;
    int signal_number;
    std::chrono::milliseconds delay;
};

std::string CaseName(const ::testing::TestParamInfo<LossCase>& info)
{
    const LossCase& c = info.param;
    const char* moment = c.moment == Moment::WindowShown ? "WindowShown"
                         : c.moment == Moment::Running   ? "Running"
                                                         : "PointerMoving";
    const char* how = c.signal_number == SIGKILL ? "Killed" : "Terminated";
    return std::string(moment) + how + "After" + std::to_string(c.delay.count()) + "ms";
}

enum class Transport { Local, Tcp };

// An Xvfb of the test's own, on a display number the server picks itself,
// reached through its local socket or through TCP on this machine.
class OwnXServer {
public:
    explicit OwnXServer(const fs::path& folder, Transport transport = Transport::Local)
        : server(kXvfb,
                 {"-displayfd", "1", transport == Transport::Tcp ? "-listen" : "-nolisten", "tcp", "-noreset",
                  "-screen", "0", "1280x1024x24"},
                 folder.string(), {}),
          host(transport == Transport::Tcp ? "127.0.0.1" : "")
    {
        const auto numbered = [this] { return server.Output().find('\n') != std::string::npos || !server.Running(); };
        if (server.Started() && e2e::WaitUntil(numbered, 10s) && server.Running()) {
            const std::string output = server.Output();
            number = output.substr(0, output.find('\n'));
        }
    }

    ~OwnXServer()
    {
        server.Kill();
        RemoveTraces();
    }

    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool Up() const { return !number.empty(); }
    std::string Display() const { return host + ":" + number; }
    void Send(int signal_number) { server.Signal(signal_number); }
    bool Running() { return server.Running(); }

private:
    // A server killed outright leaves its lock file and socket behind. Once
    // it has gone another server may take its number: its traces are left.
    void RemoveTraces() const
    {
        if (number.empty()) {
            return;
        }
        const std::string lock = "/tmp/.X" + number + "-lock";
        long owner = 0;
        if (!(std::ifstream(lock) >> owner) || owner != server.Id()) {
            return;
        }
        std::error_code ignored;
        fs::remove(lock, ignored);
        fs::remove("/tmp/.X11-unix/X" + number, ignored);
    }

    e2e::ChildProgram server;
    const std::string host;
    std::string number;
};

class ZelkClientDisplayLoss : public ::testing::TestWithParam<LossCase> {
protected:
    void SetUp() override
    {
        server = std::make_unique<OwnXServer>(run.Run());
        ASSERT_TRUE(server->Up()) << "Xvfb did not start";
    }

    void TearDown() override
    {
        if (HasFailure() && program) {
            std::cerr << "standard error:\n" << program->Errors() << '\n';
        }
        sweep.reset();
        program.reset();
        server.reset();
    }

    // The programs' home has a null sound device: Xvfb has no sound card.
    std::map<std::string, std::string> OnOwnDisplay() const
    {
        std::map<std::string, std::string> environment = kNoShaderCacheOnDisk;
        environment.insert({{"DISPLAY", server->Display()}, {"HOME", run.Home()}});
        return environment;
    }

    // Starts the program and brings it to the moment; the test's own
    // connection is closed again before the server goes.
    void BringTo(Moment moment)
    {
        program = std::make_unique<e2e::ChildProgram>(kProgram, run.Run(), OnOwnDisplay());
        ASSERT_TRUE(program->Started()) << kProgram;
        x11test::XSession x(server->Display());
        ASSERT_TRUE(x.Ready()) << "no connection to " << server->Display();
        unsigned long window = 0;
        const auto shown = [&] {
            window = x.FindWindow(static_cast<unsigned long>(program->Id()));
            return window != 0 || !program->Running();
        };
        ASSERT_TRUE(e2e::WaitUntil(shown, 30s)) << "no window";
        ASSERT_NE(window, 0u) << "the program ended before its window showed";
        if (moment == Moment::WindowShown) {
            return;
        }
        // The first frame has D4 in Black's colour, magenta.
        x.UseWindow(window);
        const auto drawn = [&] { return x11test::Near(x.Grab({336, 432, 1, 1}).At(336, 432), {255, 0, 255}); };
        ASSERT_TRUE(e2e::WaitUntil(drawn, 15s)) << "no first frame";
        if (moment == Moment::PointerMoving) {
            sweep = std::make_unique<e2e::ChildProgram>(kPointerSweep, run.Run(), OnOwnDisplay());
            ASSERT_TRUE(sweep->Started()) << kPointerSweep;
        }
    }

    const vorpatest::ClientRunFolder run{fs::current_path() / ("run-" + CaseName({GetParam(), 0}))};
    std::unique_ptr<OwnXServer> server;
    std::unique_ptr<e2e::ChildProgram> program;
    std::unique_ptr<e2e::ChildProgram> sweep;
};

TEST_P(ZelkClientDisplayLoss, EndsSoonWithAFailureStatusAndOneLineSayingWhy)
{
    const LossCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(BringTo(c.moment));
    EXPECT_EQ(ThreadsAtLoweredPriority(program->Id()), std::vector<std::string>{})
        << "its end would wait for these threads on a loaded machine";
    const std::string display = server->Display();
    std::this_thread::sleep_for(c.delay);
    server->Send(c.signal_number);

    ASSERT_NO_FATAL_FAILURE(ExpectEndedBecauseLost(*program, kInitWarning + LostLine(display)));
    EXPECT_NE(program->Output().find(LoggedBefore(c.moment)), std::string::npos) << "the log before the loss is missing";
}

// Each moment under both ways a server ends, at delays that fall at
// different points of the 60 Hz frame and of start-up.
std::vector<LossCase> Cases()
{
    std::vector<LossCase> cases;
    for (Moment moment : {Moment::WindowShown, Moment::Running, Moment::PointerMoving}) {
        for (int signal_number : {SIGKILL, SIGTERM}) {
            for (std::chrono::milliseconds delay : {0ms, 5ms, 13ms, 150ms}) {
                cases.push_back({moment, signal_number, delay});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, ZelkClientDisplayLoss, ::testing::ValuesIn(Cases()), CaseName);

// The same end for any program on the library, also when it finds the loss
// by writing to the connection rather than by reading from it: the write
// fails and is reported, with no death by the broken-pipe signal. Once in a
// while the client's drawing meets the loss this way; the probe does every
// time.
TEST(DisplayLoss, ARequestSentToAServerThatHasGoneEndsTheProgramWithTheSameLine)
{
    const vorpatest::ScratchFolder folder{fs::current_path() / "probe"};
    OwnXServer server(folder.Path());
    ASSERT_TRUE(server.Up()) << "Xvfb did not start";
    // No display for the system itself: the probe's connection is the only one.
    e2e::ChildProgram probe(kProbe, {server.Display()}, folder.Path(), {{"DISPLAY", ""}});
    ASSERT_TRUE(probe.Started()) << kProbe;
    ASSERT_TRUE(e2e::WaitUntil([&] { return probe.Output().find("connected\n") != std::string::npos || !probe.Running(); },
                               30s));
    ASSERT_NE(probe.Output().find("connected\n"), std::string::npos) << probe.Errors();

    server.Send(SIGKILL);
    ExpectEndedBecauseLost(probe, LostLine(server.Display()));
}

void ShowWhatItSaid(const e2e::ChildProgram& program)
{
    std::cerr << "standard output:\n" << program.Output() << "\nstandard error:\n" << program.Errors() << '\n';
}

// Starting, the program asks its server which extensions it has: installing
// touch input, whether it has the X Input extension; making its window, the
// GLX driver asks for DRI3, Present, DRI2 and MIT-SHM, in that order. The
// relay in front of the server stops at the first question about an
// extension: there it kills the server, or answers for it with an error.
// Mesa takes the missing answer about MIT-SHM for one and faults.
class AtAQuestion : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (HasFailure() && program) {
            ShowWhatItSaid(*program);
        }
        program.reset();
        relay.reset();
        server.reset();
    }

    // Starts the program on a relay in front of a server of the test's own and
    // waits for the question.
    void RunUntilAsked(const std::string& extension, e2e::XRelay::At at)
    {
        const char* const how = at == e2e::XRelay::At::TheServerGoes      ? "-gone"
                                : at == e2e::XRelay::At::TheServerRefuses ? "-refused"
                                                                          : "-cut";
        run = std::make_unique<vorpatest::ClientRunFolder>(fs::current_path() / ("run-" + extension + how));
        server = std::make_unique<OwnXServer>(run->Run());
        ASSERT_TRUE(server->Up()) << "Xvfb did not start";
        relay = std::make_unique<e2e::XRelay>(server->Display(), extension, at, [this] { server->Send(SIGKILL); });
        ASSERT_TRUE(relay->Up()) << "no display number left for the relay";
        std::map<std::string, std::string> environment = kNoShaderCacheOnDisk;
        environment.insert({{"DISPLAY", relay->Display()}, {"HOME", run->Home()}});
        program = std::make_unique<e2e::ChildProgram>(kProgram, run->Run(), environment);
        ASSERT_TRUE(program->Started()) << kProgram;
        const auto asked = [this] { return relay->Met() || !program->Running(); };
        ASSERT_TRUE(e2e::WaitUntil(asked, 30s)) << "the program never asked about " << extension;
        ASSERT_TRUE(relay->Met()) << "the program ended without asking about " << extension;
    }

    // The question came after start-up and before the window was set up.
    void ExpectAskedWhileTheWindowWasMade()
    {
        EXPECT_NE(program->Output().find(LoggedBefore(Moment::WindowShown)), std::string::npos)
            << "asked before start-up was over";
        EXPECT_EQ(program->Output().find(LoggedBefore(Moment::Running)), std::string::npos)
            << "asked once the window was made";
    }

    std::unique_ptr<vorpatest::ClientRunFolder> run;
    std::unique_ptr<OwnXServer> server;
    std::unique_ptr<e2e::XRelay> relay;
    std::unique_ptr<e2e::ChildProgram> program;
};

std::string ExtensionCaseName(const ::testing::TestParamInfo<const char*>& param_info)
{
    std::string name = param_info.param;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

class ZelkClientWindowBeingMade : public AtAQuestion, public ::testing::WithParamInterface<const char*> {};

TEST_P(ZelkClientWindowBeingMade, TheServerGoingAwayEndsItWithTheLineAsAtAnyOtherMoment)
{
    ASSERT_NO_FATAL_FAILURE(RunUntilAsked(GetParam(), e2e::XRelay::At::TheServerGoes));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedBecauseLost(*program, kInitWarning + LostLine(relay->Display())));
    ExpectAskedWhileTheWindowWasMade();
}

INSTANTIATE_TEST_SUITE_P(AtTheQuestionAbout, ZelkClientWindowBeingMade,
                         ::testing::Values("DRI3", "Present", "DRI2", "MIT-SHM"),
                         ExtensionCaseName);

// One of the program's connections is lost alone, while the server and its
// other connections live, as when a TCP display's connection is reset: the
// relay closes the connection that asks, both ways. Mesa meets it as it meets
// a server that has gone; the program has lost its display all the same.
class ZelkClientConnectionCut : public AtAQuestion, public ::testing::WithParamInterface<const char*> {};

TEST_P(ZelkClientConnectionCut, WhileTheWindowIsMadeEndsItWithTheLine)
{
    ASSERT_NO_FATAL_FAILURE(RunUntilAsked(GetParam(), e2e::XRelay::At::ItsConnectionIsCut));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedBecauseLost(*program, kInitWarning + LostLine(relay->Display())));
    EXPECT_TRUE(server->Running()) << "the server went too";
    ExpectAskedWhileTheWindowWasMade();
}

INSTANTIATE_TEST_SUITE_P(AtTheQuestionAbout, ZelkClientConnectionCut,
                         ::testing::Values("DRI3", "Present", "DRI2", "MIT-SHM"), ExtensionCaseName);

// Nothing was lost: the same fault is then no sign of a lost connection.
TEST_F(AtAQuestion, AFaultWithTheServerStillThereStaysACrash)
{
    ASSERT_NO_FATAL_FAILURE(RunUntilAsked("MIT-SHM", e2e::XRelay::At::TheServerRefuses));
    ASSERT_NO_FATAL_FAILURE(ExpectCrashed(*program));
    ExpectAskedWhileTheWindowWasMade();
}

// Before its window, start-up installs touch input through Allegro's own
// connection: the line, and nothing of start-up after the question.
TEST_F(AtAQuestion, TheServerGoingAwayAsTouchInputIsInstalledEndsItWithTheLine)
{
    ASSERT_NO_FATAL_FAILURE(RunUntilAsked("XInputExtension", e2e::XRelay::At::TheServerGoes));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedBecauseLost(*program, LostLine(relay->Display())));
    EXPECT_NE(program->Output().find("Vorpa : Installed joystick."), std::string::npos) << "asked before the joystick";
    EXPECT_EQ(program->Output().find("Vorpa : Installed touch input."), std::string::npos) << "asked after touch";
}

// To watch for the loss while Allegro makes its window, start-up opens one
// connection of its own: with Allegro's two, three until the window is up,
// each paid for with round trips at every start on a remote display. The
// relay in front of the server counts them.
TEST(DisplayLoss, TheWatchOnTheServerCostsStartUpOneConnection)
{
    const vorpatest::ClientRunFolder run{fs::current_path() / "run-connections-counted"};
    OwnXServer server(run.Run());
    ASSERT_TRUE(server.Up()) << "Xvfb did not start";
    e2e::XRelay relay(server.Display());
    ASSERT_TRUE(relay.Up()) << "no display number left for the relay";
    std::map<std::string, std::string> environment = kNoShaderCacheOnDisk;
    environment.insert({{"DISPLAY", relay.Display()}, {"HOME", run.Home()}});
    e2e::ChildProgram program(kProgram, run.Run(), environment);
    ASSERT_TRUE(program.Started()) << kProgram;
    x11test::XSession x(server.Display());
    ASSERT_TRUE(x.Ready()) << "no connection to " << server.Display();
    const auto shown = [&] {
        return x.FindWindow(static_cast<unsigned long>(program.Id())) != 0 || !program.Running();
    };
    ASSERT_TRUE(e2e::WaitUntil(shown, 30s)) << "no window";
    ASSERT_TRUE(program.Running()) << program.Errors();
    EXPECT_LE(relay.Accepted(), 3);
}

// With the server there, Allegro may still have come up without a connection
// of its own (the server was going, or did not answer in time, as Allegro
// started): start-up goes on without what needs it, and the program ends as
// it does when no window can be made. Refused its second connection, Allegro's
// system does not start at all: the same end, by main's own check of its
// window, before it asks anything of the system that is not there.
class AllegroRefusedAConnection : public ::testing::TestWithParam<int> {};

TEST_P(AllegroRefusedAConnection, EndsWithoutAWindowAndNoSignal)
{
    const vorpatest::ClientRunFolder run{fs::current_path() /
                                         ("run-allegro-refused-connection-" + std::to_string(GetParam()))};
    OwnXServer server(run.Run());
    ASSERT_TRUE(server.Up()) << "Xvfb did not start";
    std::map<std::string, std::string> environment = kNoShaderCacheOnDisk;
    // The sanitizers' runtime would have to come first among the libraries.
    const char* const sanitizer_options = std::getenv("ASAN_OPTIONS");
    environment.insert({{"DISPLAY", server.Display()},
                        {"HOME", run.Home()},
                        {"LD_PRELOAD", kWithoutConnection},
                        {"ZELK_REFUSED_ALLEGRO_CONNECTION", std::to_string(GetParam())},
                        {"ASAN_OPTIONS", std::string(sanitizer_options ? sanitizer_options : "") +
                                             ":verify_asan_link_order=0"}});
    e2e::ChildProgram program(kProgram, run.Run(), environment);
    ASSERT_TRUE(program.Started()) << kProgram;
    const std::optional<int> status = program.WaitForExit(30s);
    ASSERT_TRUE(status) << "still running 30 s after its start";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << program.Errors();
    EXPECT_EQ(WEXITSTATUS(*status), 1) << program.Errors();
    EXPECT_EQ(program.Errors(), kInitWarning + "Failed to create an Allegro 5 window. :(\n");
    // Main's own end, not a broken precondition's, which the log would show.
    const std::size_t broken = program.Output().find("Assertion failed");
    EXPECT_EQ(broken, std::string::npos) << program.Output().substr(broken == std::string::npos ? 0 : broken);
}

std::string RefusedCaseName(const ::testing::TestParamInfo<int>& refused)
{
    return refused.param == 1 ? "ItsFirst" : "ItsSecond";
}

INSTANTIATE_TEST_SUITE_P(TheFirstOrTheSecond, AllegroRefusedAConnection, ::testing::Values(1, 2), RefusedCaseName);

// The guard of a call to the window system, held by a program (the probe) as
// the making of a window holds it, and a fault inside it. Only a fault where a
// null answer faults, made as the server dies, ends the program with the line.
enum class Outcome {
    TheLine,
    ACrash,
    // The handler that the program set during the call takes the fault.
    ItsOwnHandler,
    // Another thread has begun to end the program and cannot finish: it ends
    // all the same, with a failure status, the line unsaid.
    AFailureStatus,
};

struct GuardCase {
    const char* name;
    const char* mode; // the probe's
    bool server_killed;
    Transport transport;
    // A display name too long for the line's buffer: the same display, its
    // screen number written with hundreds of leading zeros.
    bool long_display_name;
    Outcome outcome;
};

std::string GuardCaseName(const ::testing::TestParamInfo<GuardCase>& info)
{
    return info.param.name;
}

void PrintTo(const GuardCase& c, std::ostream* out)
{
    *out << c.name;
}

class WindowSystemCallGuard : public ::testing::TestWithParam<GuardCase> {
protected:
    void TearDown() override
    {
        if (HasFailure() && probe) {
            ShowWhatItSaid(*probe);
        }
        probe.reset();
        server.reset();
    }

    std::string DisplayName() const
    {
        return GetParam().long_display_name ? server->Display() + "." + std::string(600, '0') : server->Display();
    }

    // The line as its buffer of 512 bytes holds it.
    std::string CutLostLine() const
    {
        const std::string whole = LostLine(DisplayName());
        const std::string after = " was lost; the program ends.\n";
        return whole.size() <= 512 ? whole : whole.substr(0, 512 - after.size()) + after;
    }

    std::unique_ptr<OwnXServer> server;
    std::unique_ptr<e2e::ChildProgram> probe;
};

TEST_P(WindowSystemCallGuard, EndsWithTheLineOnlyForAFaultOfTheLostServer)
{
    const GuardCase& c = GetParam();
    const vorpatest::ScratchFolder folder{fs::current_path() / ("guard-" + std::string(c.name))};
    server = std::make_unique<OwnXServer>(folder.Path(), c.transport);
    ASSERT_TRUE(server->Up()) << "Xvfb did not start";
    probe = std::make_unique<e2e::ChildProgram>(kGuardProbe, std::vector<std::string>{c.mode, DisplayName()},
                                                folder.Path(), std::map<std::string, std::string>{{"DISPLAY", ""}});
    ASSERT_TRUE(probe->Started()) << kGuardProbe;
    const auto watching = [this] { return probe->Output().find("watching\n") != std::string::npos || !probe->Running(); };
    ASSERT_TRUE(e2e::WaitUntil(watching, 30s));
    // A probe that faults at once may have ended before its output was read.
    if (!probe->Running()) {
        probe->WaitForExit(kEndWithin);
    }
    ASSERT_NE(probe->Output().find("watching\n"), std::string::npos);

    if (c.server_killed) {
        server->Send(SIGKILL);
    }
    if (std::string(c.mode) == "sent") {
        ASSERT_TRUE(e2e::WaitUntil([this] { return !server->Running(); }, 10s)) << "the server still runs";
        probe->Signal(SIGSEGV);
    }
    switch (c.outcome) {
    case Outcome::TheLine:
        ASSERT_NO_FATAL_FAILURE(ExpectEndedBecauseLost(*probe, CutLostLine()));
#ifdef DEBUG
        EXPECT_NE(probe->Errors().find(kFaultAddressBefore + "0000000000000968.\n"), std::string::npos);
#endif
        return;
    case Outcome::ACrash:
        ASSERT_NO_FATAL_FAILURE(ExpectCrashed(*probe));
        return;
    case Outcome::ItsOwnHandler:
    case Outcome::AFailureStatus:
        break;
    }
    // The other thread waits 10 s for the one that is ending: a hang guard of
    // ten times that.
    const std::optional<int> status = probe->WaitForExit(100s);
    ASSERT_TRUE(status) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    const bool own = c.outcome == Outcome::ItsOwnHandler;
    EXPECT_EQ(WEXITSTATUS(*status), own ? 7 : 1);
    EXPECT_EQ(probe->Errors(), own ? "own handler\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowSystemCallGuard,
    ::testing::Values(
        GuardCase{"AFaultAsTheServerDies", "near", true, Transport::Local, false, Outcome::TheLine},
        GuardCase{"AFaultFarFromAddressZero", "far", true, Transport::Local, false, Outcome::ACrash},
        GuardCase{"ANonCanonicalReadAsTheServerDies", "non-canonical", true, Transport::Local, false,
                  Outcome::ACrash},
        GuardCase{"AFaultSignalSentByAProcess", "sent", true, Transport::Local, false, Outcome::ACrash},
        GuardCase{"AFaultInASecondCallOnTheSameThread", "again-near", true, Transport::Local, false, Outcome::TheLine},
        GuardCase{"AFaultInASecondCallWithTheServerThere", "again-up", false, Transport::Local, false,
                  Outcome::ACrash},
        GuardCase{"AFaultAsATcpServerDies", "near", true, Transport::Tcp, false, Outcome::TheLine},
        GuardCase{"ADisplayNameTooLongForTheLine", "near", true, Transport::Local, true, Outcome::TheLine},
        GuardCase{"AFaultWithTheWatchedConnectionClosedByTheProgram", "closed", false, Transport::Local, false,
                  Outcome::ACrash},
        GuardCase{"AFaultHandlerSetDuringTheCall", "own-handler", false, Transport::Local, false,
                  Outcome::ItsOwnHandler},
        GuardCase{"AFaultWhileTheThreadEndingTheProgramIsHeld", "stuck", true, Transport::Local, false,
                  Outcome::AFailureStatus}),
    GuardCaseName);

} // namespace
