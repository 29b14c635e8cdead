#ifndef ZELK_TESTS_CHILDPROGRAM_HPP
#define ZELK_TESTS_CHILDPROGRAM_HPP

// A program started as a user would start it from a terminal, in a folder of
// its own, with its standard output (a terminal) and standard error
// collected while it runs. A program
// still running when the object dies is killed, so that a failed test
// leaves nothing behind.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// Polls the condition every few milliseconds until it holds or the time is
// up (given for a quiet machine, lengthened by the suite's time scale); true
// when it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds quiet_timeout);

class ChildProgram {
public:
    // Starts the program in the working folder with the test's own
    // environment, in which the given variables are set or replaced.
    ChildProgram(const std::string& path, const std::string& working_folder,
                 const std::map<std::string, std::string>& environment);
    // The same, with these command-line arguments.
    ChildProgram(const std::string& path, const std::vector<std::string>& arguments,
                 const std::string& working_folder, const std::map<std::string, std::string>& environment);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Id() const { return pid; }
    bool Running();

    std::string Output() const;
    std::string Errors() const;

    // The raw wait status once the program has ended within the time (as
    // WaitUntil's), or nothing.
    std::optional<int> WaitForExit(std::chrono::milliseconds quiet_timeout);
    // Sends the signal to a program that still runs.
    void Signal(int signal_number);
    void Kill();

private:
    void Collect(int out_fd, int err_fd);
    bool Reap(int options);

    pid_t pid = -1;
    std::optional<int> status;
    mutable std::mutex mutex;
    std::string output;
    std::string errors;
    std::thread reader;
};

} // namespace e2e

#endif // ZELK_TESTS_CHILDPROGRAM_HPP
