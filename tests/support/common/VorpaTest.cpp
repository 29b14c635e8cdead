/*
 * Gives the test programs shared helpers: setup for death-test children, capture of std::cout and
 * of the library log, a watchdog that ends a hanging test, temporary files, and line lists for
 * comparing logs. The capture classes and the watchdog work by scope. Each changes shared state in
 * its constructor (the stream buffer of std::cout, the logger's outputs, a waiting thread) and
 * restores or ends it in its destructor, so overlapping instances must end in reverse order.
 */
#include "VorpaTest.hpp"

#include "TimeScale.hpp"

#include "Vorpa/Logging.hpp"
#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/System.hpp"
#include "Vorpa/Threads.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <unistd.h>

namespace vorpatest {

void PrepareFatalChild()
{
    JoinOutputToErrorStream();
    // std::_Exit skips exit handlers, so a fatal end through it keeps status 1. An ordinary exit
    // runs this handler and ends with 42, which fails ExitedWithCode(1).
    std::atexit([] { std::_Exit(kExitHandlerStatus); });
}

void JoinOutputToErrorStream()
{
    // Both the C++ and the C buffers are flushed before the descriptor is replaced, so output
    // already written goes to the old standard output instead of coming out later on standard
    // error.
    std::cout.flush();
    std::fflush(stdout);
    // A failed dup2 is only reported; the two streams stay apart and the caller goes on.
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("dup2");
    }
}

std::string RegexEscape(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        // Each metacharacter, the backslash included, gets a backslash before it: a.b(1) becomes
        // a\.b\(1\).
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// captured is declared before previous, so its buffer exists when this initialiser swaps it into
// std::cout and keeps the old one.
CoutCapture::CoutCapture()
    : previous(std::cout.rdbuf(captured.rdbuf()))
{
}

CoutCapture::~CoutCapture()
{
    // Restores the buffer saved at construction; if captures end out of order, std::cout is left
    // with a dead buffer.
    std::cout.rdbuf(previous);
}

LogCapture::LogCapture()
{
    // Adding before removing means that between the two calls the log writes to both outputs,
    // never to neither.
    GetVorpaLogger().AddOutput(captured);
    GetVorpaLogger().RemoveOutput(std::cout);
}

LogCapture::~LogCapture()
{
    GetVorpaLogger().AddOutput(std::cout);
    GetVorpaLogger().RemoveOutput(captured);
    // Resets to information whatever level held before the capture, undoing any level the test
    // set.
    GetVorpaLogger().SetGlobalLoggingLevel(VORPA_LOG_INFO);
}

Watchdog::Watchdog(std::string what, double quiet_seconds)
    : watching([this, what = std::move(what), seconds = Scaled(quiet_seconds)] {
          std::unique_lock<std::mutex> hold(guard);
          // The predicate covers spurious wake-ups and a destructor that set done before this wait
          // began; wait_for gives false only when time ran out with done still false.
          if (!left.wait_for(hold, std::chrono::duration<double>(seconds), [this] { return done; })) {
              std::fprintf(stderr, "%s did not finish within %g s: it hangs.\n", what.c_str(), seconds);
              // std::_Exit flushes nothing and runs no destructors, so all C streams are flushed
              // first to keep the message.
              std::fflush(nullptr);
              std::_Exit(EXIT_FAILURE);
          }
      })
{
}

Watchdog::~Watchdog()
{
    {
        // Setting done under the mutex keeps the watcher from testing it and then missing the
        // notification.
        const std::lock_guard<std::mutex> hold(guard);
        done = true;
    }
    left.notify_one();
    // Joining before the members die keeps the thread off a destroyed mutex and condition
    // variable.
    watching.join();
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // std::getline drops each line end and gives no empty last line after a final newline; an
    // empty text gives no lines.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TempFile::TempFile(const std::string& content)
{
    // mkstemp replaces the trailing XXXXXX in place and creates the file, so the name is unique
    // before anything is written.
    std::string name = (std::filesystem::temp_directory_path() / "vorpa-test-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed for " + name);
    }
    // Only the name is kept; the file is reopened as a binary stream to write the content.
    close(fd);
    path = name;
    std::ofstream(path, std::ios::binary) << content;
}

TempFile::~TempFile()
{
    std::remove(path.c_str());
}

std::string CurrentTestFolder(const std::string& prefix)
{
    // Must run inside a test: prefix files in the test Reads gives files-Reads.
    return prefix + "-" + testing::UnitTest::GetInstance()->current_test_info()->name();
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives a failed stream, which yields an empty string rather than
    // an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunOnThread(VorpaThread& thread, const std::function<void(VorpaThread* self)>& body)
{
    using Body = std::function<void(VorpaThread*)>;
    // The body goes over as a pointer to the caller's std::function, which stays alive because
    // this function waits for the thread before returning.
    const bool created = thread.Create(
        [](VorpaThread* self, void* data) -> void* {
            (*static_cast<const Body*>(data))(self);
            return nullptr;
        },
        const_cast<Body*>(&body));
    if (!created) {
        throw std::runtime_error(std::string("cannot create the thread ") + thread.ShortName());
    }
    thread.Start();
    thread.FinishThread();
}

std::vector<std::string> NormalizedLogLines(const std::string& text)
{
    // Group 1 keeps everything before the address, so a creation line ending in at 7f00 with eid 3
    // is cut right after the quoted name.
    static const std::regex created("^(VORPA_CREATE   : Creating .* object '.*') at [0-9a-f]+ with eid [0-9]+$");
    std::vector<std::string> lines;
    for (const std::string& line : LinesOf(text)) {
        // Empty lines are dropped wherever they occur, not only after creation lines.
        if (!line.empty()) {
            lines.push_back(std::regex_replace(line, created, "$1"));
        }
    }
    return lines;
}

std::vector<std::string> StartUpStepLines(int parts, int failing)
{
    struct Step {
        int part;
        const char* done;
        const char* failed;
    };
    static const Step steps[] = {
        {VORPA_SYSTEM, "Initialized system.", "Failed to initialize the system."},
        {VORPA_IMAGES, "Initialized images.", "Failed to initialize images."},
        {VORPA_FONTS, "Initialized fonts.", "Failed to initialize fonts."},
        {VORPA_TTF_FONTS, "Initialized TTF fonts.", "Failed to initialize ttf fonts."},
        {VORPA_AUDIO, "Initialized audio.", "Failed to initialize audio."},
        {VORPA_SHADERS, "Initialized shaders.", "Failed to initialize shaders."},
        {VORPA_PRIMITIVES, "Initialized primitives.", "Failed to initilialize primitives."},
        {VORPA_KEYBOARD, "Installed keyboard.", "Failed to install keyboard."},
        {VORPA_MOUSE, "Installed mouse.", "Failed to install mouse."},
        {VORPA_JOYSTICK, "Installed joystick.", "Failed to install joystick."},
        {VORPA_TOUCH, "Installed touch input.", "Failed to install touch input."},
    };
    std::vector<std::string> lines;
    for (const Step& step : steps) {
        // The table fixes the line order. A bit only in failing adds nothing: parts SYSTEM|FONTS
        // with failing FONTS gives the system's done line, then the fonts error line.
        if ((parts & step.part) != 0) {
            lines.push_back((failing & step.part) != 0 ? std::string("VORPA ERROR    : Vorpa : ") + step.failed
                                                       : std::string("Vorpa : ") + step.done);
        }
    }
    return lines;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts) {
        lines.insert(lines.end(), part.begin(), part.end());
    }
    return lines;
}

int LiveObjectsOfClass(const std::string& class_name)
{
    // Counts over a copy of the registry: an entry counts only if not destroyed, holding a
    // non-null object and registered under exactly class_name.
    const EOBINFO records = VorpaObjectRegistry::Instance()->GetRegistryCopy();
    return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const VorpaObjectInfo& info) {
        return !info.IsDestroyed() && info.GetObject() != nullptr && class_name == info.ClassName();
    }));
}

} // namespace vorpatest
