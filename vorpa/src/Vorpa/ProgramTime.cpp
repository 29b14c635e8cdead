#include "Vorpa/ProgramTime.hpp"

#include <chrono>

namespace {

// A function-local static, so that a reader during static initialization
// finds it set whatever the order of translation units.
const ProgramTime& ProgramStartTime()
{
    static const ProgramTime program_start = ProgramTime::Now();
    return program_start;
}

// Fixes the start while the program's static objects are initialized.
const ProgramTime& program_start_taken = ProgramStartTime();

} // namespace

ProgramTime ProgramTime::Now()
{
    const auto since_origin = std::chrono::steady_clock::now().time_since_epoch();
    return ProgramTime(std::chrono::duration<double>(since_origin).count());
}

ProgramTime ProgramTime::ProgramStart()
{
    return ProgramStartTime();
}

ProgramTime ProgramTime::Elapsed()
{
    return ProgramTime(Now() - ProgramStart());
}
