// A fuzz target built without libFuzzer, run on each of its seeds the way
// libFuzzer runs inputs: with a crash handler of three arguments on the abort
// signal, as libFuzzer installs one. Whatever the target sets up on the way
// (a system's start-up points the abort signal and terminate at the library's
// fatal end) must leave that handler and the terminate handler as they were,
// or a finding of a fuzz run leaves neither a report nor its input. Exit
// status 0 when every seed ran and both handlers are still the replay's.

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Say(const char* text)
{
    const ssize_t written = write(STDERR_FILENO, text, std::char_traits<char>::length(text));
    static_cast<void>(written);
}

void CrashReported(int /*signal*/, siginfo_t* info, void* /*context*/)
{
    Say(info != nullptr && info->si_signo == SIGABRT ? "the seed above ended the run: a finding\n"
                                                     : "the crash handler was called without its details\n");
    _exit(EXIT_FAILURE);
}

void TerminateReported()
{
    Say("an exception escaped the target on the seed above: a finding\n");
    _exit(EXIT_FAILURE);
}

std::vector<std::filesystem::path> Seeds()
{
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(VORPA_FUZZ_SEEDS)) {
        seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

bool HandlersAreTheReplays()
{
    struct sigaction now {};
    sigaction(SIGABRT, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == CrashReported &&
           std::get_terminate() == TerminateReported;
}

} // namespace

int main(int argc, char** argv)
{
    struct sigaction crash {};
    crash.sa_sigaction = CrashReported;
    crash.sa_flags = SA_SIGINFO;
    sigaction(SIGABRT, &crash, nullptr);
    std::set_terminate(TerminateReported);
    LLVMFuzzerInitialize(&argc, &argv);
    for (const std::filesystem::path& seed : Seeds()) {
        std::cerr << "seed " << seed.filename().string() << std::endl;
        std::ifstream in(seed, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    if (!HandlersAreTheReplays()) {
        std::cerr << "the target put other failure handlers in place of the fuzzer's: its findings would be lost"
                  << std::endl;
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
