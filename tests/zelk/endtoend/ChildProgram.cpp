/*
 * Starts a program with posix_spawn and collects what it writes. Its standard input is /dev/null,
 * its standard output is a raw pseudo-terminal and its standard error is a pipe. The constructor
 * hands both read ends to Collect on a reader thread, which appends to two strings under the mutex
 * until both streams close; Output and Errors copy what has arrived so far. Running reaps the
 * program without blocking and keeps the first wait status, after which Running, Signal, Kill and
 * WaitForExit treat the program as ended. The destructor kills a program still running, then joins
 * the reader.
 */
#include "ChildProgram.hpp"

#include "TimeScale.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>
#include <vector>

// The test process's own environment, which EnvironmentWith copies from.
extern char** environ;

namespace e2e {

namespace {

// Between checks WaitUntil sleeps this long, so a deadline may be overrun by about one interval
// plus one evaluation of the condition.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Entries whose name, the text before the first '=', is among the changes are dropped and the
// changes appended, so each changed name appears once. Example: PATH=/bin in the environment and
// {PATH: /usr/bin} given leaves only PATH=/usr/bin, at the end. An entry without '=' is compared
// whole, since find gives npos and substr then takes everything.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers point into texts, so texts must outlive them and must not change size meanwhile;
// the trailing null ends the array as posix_spawn needs.
std::vector<char*> PointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The test reads at fd[0], the program writes at fd[1]. Both close on exec:
// the program keeps only the write end it is given as its stream.
struct Channel {
    // -1 marks an end that is not open; the destructor closes each end still at 0 or above.
    std::array<int, 2> fd{-1, -1};

    static Channel Pipe()
    {
        Channel channel;
        // Both ends go back to -1 on failure, so Open reports false.
        if (pipe2(channel.fd.data(), O_CLOEXEC) != 0) {
            channel.fd = {-1, -1};
        }
        return channel;
    }

    // A terminal that passes line ends through as they are: the program's
    // standard output is line buffered on a terminal, so its log lines
    // arrive as they are written and not when a pipe's buffer fills.
    static Channel Terminal()
    {
        Channel channel;
        // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
        channel.fd[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        std::array<char, 128> name{};
        // Any failure returns with fd[1] still -1, so Open reports false.
        if (channel.fd[0] < 0 || grantpt(channel.fd[0]) != 0 || unlockpt(channel.fd[0]) != 0 ||
            ptsname_r(channel.fd[0], name.data(), name.size()) != 0) {
            return channel;
        }
        channel.fd[1] = open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (channel.fd[1] >= 0 && tcgetattr(channel.fd[1], &mode) == 0) {
            // Raw mode turns off output processing and echo, so a written "\n" reaches the reader
            // unchanged.
            cfmakeraw(&mode);
            tcsetattr(channel.fd[1], TCSANOW, &mode);
        }
        return channel;
    }

    Channel() = default;
    // Leaves the source at -1, so its destructor closes nothing; Pipe and Terminal return by value
    // through this.
    Channel(Channel&& other) noexcept : fd(std::exchange(other.fd, {-1, -1})) {}
    Channel& operator=(Channel&&) = delete;
    ~Channel()
    {
        CloseWriteEnd();
        if (fd[0] >= 0) {
            close(fd[0]);
        }
    }

    bool Open() const { return fd[0] >= 0 && fd[1] >= 0; }
    // After this the destructor no longer closes the read end; the caller owns it.
    int TakeReadEnd() { return std::exchange(fd[0], -1); }
    void CloseWriteEnd()
    {
        if (fd[1] >= 0) {
            close(fd[1]);
            fd[1] = -1;
        }
    }
};

} // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds quiet_timeout)
{
    // The scaled time is added to the steady clock, which wall-clock changes do not move. The
    // condition is tried before the deadline is checked, so a condition already true gives true
    // even with a zero timeout.
    const auto deadline = std::chrono::steady_clock::now() + vorpatest::Scaled(quiet_timeout);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

ChildProgram::ChildProgram(const std::string& path, const std::string& working_folder,
                           const std::map<std::string, std::string>& environment)
    : ChildProgram(path, {}, working_folder, environment)
{
}

ChildProgram::ChildProgram(const std::string& path, const std::vector<std::string>& arguments,
                           const std::string& working_folder, const std::map<std::string, std::string>& environment)
{
    // If either channel cannot be made, pid stays -1, Started reports false and no reader thread
    // exists; the channels' destructors close what was opened.
    Channel out = Channel::Terminal();
    Channel err = Channel::Pipe();
    if (!out.Open() || !err.Open()) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child in this order. The dup2 copies on 1 and 2 stay open across
    // exec, while the original write ends close there because of O_CLOEXEC.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());

    std::vector<std::string> argv_texts{path};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env_texts = EnvironmentWith(environment);
    std::vector<char*> argv = PointersTo(argv_texts);
    std::vector<char*> envp = PointersTo(env_texts);
    pid_t child = -1;
    // posix_spawn reports failure through its return value, not errno; on failure pid stays -1.
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return;
    }
    pid = child;
    // The parent's copies of the write ends must go, or a writer would remain after the program
    // ends and the reader would never see the streams close.
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    reader = std::thread(&ChildProgram::Collect, this, out.TakeReadEnd(), err.TakeReadEnd());
}

ChildProgram::~ChildProgram()
{
    // The program is killed and reaped before the join, so the reader is not left waiting on a
    // running program.
    Kill();
    if (reader.joinable()) {
        reader.join();
    }
}

// Reads both streams until the program has closed them, so that a chatty
// log never blocks it on a full pipe.
void ChildProgram::Collect(int out_fd, int err_fd)
{
    // Index 0 is standard output and index 1 standard error, matching targets.
    std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
    std::array<std::string*, 2> targets{&output, &errors};
    std::array<char, 4096> buffer{};
    int open_streams = 2;
    while (open_streams > 0) {
        // A timeout of -1 waits without limit; an interrupted poll is retried, and any other
        // failure stops the reading and closes what is still open.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            // At most one buffer per ready stream per round. A read of 0, or an error other than
            // EINTR, counts as that stream's end; on the terminal, the program's side closing
            // shows up this way.
            const ssize_t n = read(fds[i].fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n > 0) {
                // Only the append is locked, so Output and Errors can copy while reading goes on.
                const std::lock_guard<std::mutex> lock(mutex);
                targets[i]->append(buffer.data(), static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
}

bool ChildProgram::Reap(int options)
{
    // Once a status is kept, waitpid is not called again for that pid.
    if (status) {
        return true;
    }
    if (pid <= 0) {
        return false;
    }
    int raw = 0;
    // With WNOHANG, waitpid gives 0 while the program runs, so false; with 0 it blocks until the
    // program ends.
    if (waitpid(pid, &raw, options) == pid) {
        status = raw;
        return true;
    }
    return false;
}

bool ChildProgram::Running()
{
    return pid > 0 && !Reap(WNOHANG);
}

std::string ChildProgram::Output() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return output;
}

std::string ChildProgram::Errors() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return errors;
}

// The streams are complete once the program has ended and the reader has
// seen them close.
std::optional<int> ChildProgram::WaitForExit(std::chrono::milliseconds quiet_timeout)
{
    // status is checked as well, since Running is also false for a program that never started, and
    // then there is nothing to return.
    if (!WaitUntil([this] { return !Running(); }, quiet_timeout) || !status) {
        return std::nullopt;
    }
    if (reader.joinable()) {
        reader.join();
    }
    return status;
}

void ChildProgram::Signal(int signal_number)
{
    // Only a program not yet reaped is signalled.
    if (Running()) {
        kill(pid, signal_number);
    }
}

void ChildProgram::Kill()
{
    // The blocking Reap keeps the status, so the join that follows in the destructor can see the
    // streams close.
    if (Running()) {
        kill(pid, SIGKILL);
        Reap(0);
    }
}

} // namespace e2e
