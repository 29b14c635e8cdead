#include "FailureHandlers.hpp"

namespace vorpatest {

// Taken with sigaction: an action of three arguments (libFuzzer's) put back
// through signal would be called with one.
KeepFailureHandlers::KeepFailureHandlers() : terminate_handler(std::get_terminate())
{
    sigaction(SIGABRT, nullptr, &abort_action);
}

KeepFailureHandlers::~KeepFailureHandlers()
{
    sigaction(SIGABRT, &abort_action, nullptr);
    std::set_terminate(terminate_handler);
}

} // namespace vorpatest
