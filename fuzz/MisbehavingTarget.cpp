// A target that leaves the failure handlers other than it found them, one way
// per build (VORPA_MISBEHAVIOUR), for the replay's own check: each of these
// would cost a fuzz run its findings, so the replay must fail on each.
//
//   1  puts the abort action back through signal(): the same function, but
//      called with one argument where libFuzzer's takes three
//   2  points the abort signal at its default action
//   3  puts another terminate handler in place
//   4  puts a crash handler of its own on the abort signal, of three
//      arguments as libFuzzer's is

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#if VORPA_MISBEHAVIOUR == 4
namespace {

// Ends quietly, as a target's own handler may: the finding leaves nothing.
void OwnCrashHandler(int /*signal*/, siginfo_t* /*info*/, void* /*context*/)
{
    std::_Exit(EXIT_SUCCESS);
}

} // namespace
#endif

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* /*data*/, std::size_t /*size*/)
{
#if VORPA_MISBEHAVIOUR == 1
    struct sigaction found {};
    sigaction(SIGABRT, nullptr, &found);
    std::signal(SIGABRT, found.sa_handler);
#elif VORPA_MISBEHAVIOUR == 2
    std::signal(SIGABRT, SIG_DFL);
#elif VORPA_MISBEHAVIOUR == 3
    std::set_terminate(std::abort);
#elif VORPA_MISBEHAVIOUR == 4
    struct sigaction own {};
    own.sa_sigaction = OwnCrashHandler;
    own.sa_flags = SA_SIGINFO;
    sigaction(SIGABRT, &own, nullptr);
#else
#error "VORPA_MISBEHAVIOUR names no misbehaviour"
#endif
    return 0;
}
