/*
 * Helpers for the test programs: setup of a death-test child, regex escaping, capture of std::cout
 * and of the log, line splitting and temporary files.
 */
#include "VorpaTest.hpp"

#include "Vorpa/Logging.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace vorpatest {

void PrepareFatalChild()
{
    JoinOutputToErrorStream();
    // std::_Exit ends the process at once, without further handlers or flushing, so the status
    // stays 42.
    std::atexit([] { std::_Exit(kExitHandlerStatus); });
}

void JoinOutputToErrorStream()
{
    // Both buffers are flushed before the descriptor is replaced, so text already written reaches
    // the old standard output instead of showing up later on the joined one.
    std::cout.flush();
    std::fflush(stdout);
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("dup2");
    }
}

std::string RegexEscape(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        // For example, a.b becomes a\.b, so the dot matches only itself.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

CoutCapture::CoutCapture()
    : previous(std::cout.rdbuf(captured.rdbuf()))
{
}

CoutCapture::~CoutCapture()
{
    std::cout.rdbuf(previous);
}

LogCapture::LogCapture()
{
    GetVorpaLogger().AddOutput(captured);
    GetVorpaLogger().RemoveOutput(std::cout);
}

LogCapture::~LogCapture()
{
    GetVorpaLogger().AddOutput(std::cout);
    GetVorpaLogger().RemoveOutput(captured);
    // Set to information level whatever level was in force before the capture.
    GetVorpaLogger().SetGlobalLoggingLevel(VORPA_LOG_INFO);
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TempFile::TempFile(const std::string& content)
{
    std::string name = (std::filesystem::temp_directory_path() / "vorpa-test-XXXXXX").string();
    // mkstemp fills in the XXXXXX of name and creates the file. The descriptor is closed and the
    // file is reopened by path to write the content.
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed for " + name);
    }
    close(fd);
    path = name;
    std::ofstream(path, std::ios::binary) << content;
}

TempFile::~TempFile()
{
    std::remove(path.c_str());
}

} // namespace vorpatest
