#ifndef VORPA_EXCEPTION_HPP
#define VORPA_EXCEPTION_HPP

// The library's exception, its assertions and the fatal-failure routine.
//
// Debug configuration (DEBUG, VORPA_ASSERT_EXCEPTION): a failed VORPA_ASSERT
// logs where it failed and ends the program, and merely constructing a
// VorpaException logs its message and ends the program where it is raised.
// Release configuration: assertions vanish (their expressions are not
// evaluated) and a VorpaException is logged, then thrown.

#include <exception>
#include <string>

#define VORPA__FUNC __PRETTY_FUNCTION__

#define VORPA__TRACE(exp) VorpaTraceStr(#exp, __FILE__, __LINE__, VORPA__FUNC)

#define ASSERT_EXCEPTION() EpicFail()

#ifdef DEBUG
#define VORPA_ASSERT(exp)                       \
    do {                                        \
        if (!(exp)) {                           \
            LogFailedAssert(VORPA__TRACE(exp)); \
            ASSERT_EXCEPTION();                 \
        }                                       \
    } while (0)
#define VORPA_TRACE(exp) Trace(VORPA__TRACE(exp))
#define VORPA_DEBUG(exp) exp
#else
// sizeof keeps the expression unevaluated while its names still count as used.
#define VORPA_ASSERT(exp) do { (void)sizeof(!(exp)); } while (0)
#define VORPA_TRACE(exp) do { } while (0)
#define VORPA_DEBUG(exp)
#endif

class VorpaException : public std::exception {
public:
    std::string error;

    explicit VorpaException(const char* message);
    explicit VorpaException(const std::string& message);
    explicit VorpaException(const std::exception& cause);

    // A throw copies the exception: copies and moves must not log again.
    VorpaException(const VorpaException&) = default;
    VorpaException(VorpaException&&) = default;
    VorpaException& operator=(const VorpaException&) = default;
    VorpaException& operator=(VorpaException&&) = default;

    ~VorpaException() override;

    const char* what() const noexcept override;

private:
    void Report() const;
};

std::string VorpaTraceStr(const char* exp, const char* file, int line, const char* func);

void LogFailedAssert(const std::string& trace);
[[noreturn]] void LogFailedAssertAndFail(const std::string& trace);
void Trace(const std::string& trace);

// Registered as the platform's assertion handler once the system starts.
void VorpaAssertHandler(const char* exp, const char* file, int line, const char* func);

// Ends the process at once with status 1: no unwinding, no exit handlers, no signal.
[[noreturn]] void EpicFail();

#endif // VORPA_EXCEPTION_HPP
