// The log file is never destroyed, like the log: text written to it since its
// last line end must still reach it when the process exits. A child process
// writes and exits; this one reads what the child left.

#include "Vorpa/Logging.hpp"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

const char* const kPath = "exit.log";

[[noreturn]] void WriteAndExit()
{
    if (!SendOutputToFile(kPath, "header", false)) {
        std::_Exit(2);
    }
    VorpaLog() << "a whole line" << std::endl;
    VorpaLog() << "no line end yet";
    std::exit(0);
}

std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main()
{
    std::remove(kPath);
    std::cout.flush();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        WriteAndExit();
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "the writing process did not exit normally (status " << status << ")\n";
        return 1;
    }
    const std::string expected = "header\na whole line\nno line end yet";
    const std::string written = ReadFile(kPath);
    if (written != expected) {
        std::cerr << "the log file holds \"" << written << "\", not \"" << expected << "\"\n";
        return 1;
    }
    return 0;
}
