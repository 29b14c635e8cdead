#include "Vorpa/Exception.hpp"

#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// One error-level statement: it is written and flushed when it ends.
void WriteErrorLine(const std::string& text)
{
    VorpaError() << text << std::endl;
}

} // namespace

VorpaException::VorpaException(const char* message)
    : error(message ? message : "")
{
    Report();
}

VorpaException::VorpaException(const std::string& message)
    : error(message)
{
    Report();
}

VorpaException::VorpaException(const std::exception& cause)
    : error(cause.what())
{
    Report();
}

VorpaException::~VorpaException() = default;

const char* VorpaException::what() const noexcept
{
    return error.c_str();
}

void VorpaException::Report() const
{
    WriteErrorLine(error);
#ifdef VORPA_ASSERT_EXCEPTION
    EpicFail();
#endif
}

std::string VorpaTraceStr(const char* exp, const char* file, int line, const char* func)
{
    return StringPrintF("%s in file %s on line %d in function %s", exp, file, line, func);
}

void LogFailedAssert(const std::string& trace)
{
    WriteErrorLine("Assertion failed : " + trace);
}

void LogFailedPrecondition(const std::string& trace)
{
    WriteErrorLine("Precondition failed : " + trace);
}

void LogFailedAssertAndFail(const std::string& trace)
{
    LogFailedAssert(trace);
    EpicFail();
}

void Trace(const std::string& trace)
{
    VorpaInfo() << trace << std::endl;
}

void VorpaAssertHandler(const char* exp, const char* file, int line, const char* func)
{
    LogFailedAssertAndFail(VorpaTraceStr(exp, file, line, func));
}

void EpicFail()
{
    // Everything worth knowing was logged and flushed already; the flush here
    // only guards against a caller that wrote without a line end.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}
