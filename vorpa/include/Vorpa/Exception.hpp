#ifndef VORPA_EXCEPTION_HPP
#define VORPA_EXCEPTION_HPP

// The library's exception, its assertions and the fatal-failure routine.
//
// Debug configuration (DEBUG, VORPA_ASSERT_EXCEPTION): a failed VORPA_ASSERT
// logs where it failed and ends the program, and merely constructing a
// VorpaException logs its message and ends the program where it is raised.
// Release configuration: assertions vanish (their expressions are not
// evaluated) and a VorpaException is logged, then thrown.
//
// A precondition of a call that a caller can get wrong (a null window given to
// a shape, a null image, font or file) is a VORPA_REQUIRE: fatal where it is
// tested, one error line and no harm done in a shipped program. The few calls
// whose silent release result callers rely on keep a VORPA_ASSERT and an
// explicit early return, and say so where they do it.
//
// misuse                        debug configuration        release configuration
// ----------------------------  -------------------------  ------------------------------------
// broken invariant              "Assertion failed : "      nothing: the expression is not
//   (VORPA_ASSERT)              line, the program ends     evaluated
// broken precondition           the same                   one error line "Precondition
//   (VORPA_REQUIRE,                                        failed : " with the condition, file,
//   VORPA_REQUIRE_OR), e.g. a                              line and function; the call does
//   null window to any shape's                             nothing and returns (the given
//   Draw or Fill                                           result)
// precondition whose silent     the same                   nothing logged; the call does
//   release result is relied                               nothing or returns what its comment
//   on (commented at the call)                             names
// VorpaException                its message logged, the    its message logged, then thrown
//                               program ends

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
#define VORPA_REQUIRE(exp) VORPA_ASSERT(exp)
#define VORPA_REQUIRE_OR(exp, result) VORPA_ASSERT(exp)
#else
// sizeof keeps the expression unevaluated while its names still count as used.
#define VORPA_ASSERT(exp) do { (void)sizeof(!(exp)); } while (0)
#define VORPA_TRACE(exp) do { } while (0)
#define VORPA_DEBUG(exp)
#define VORPA_REQUIRE(exp)                           \
    do {                                             \
        if (!(exp)) {                                \
            LogFailedPrecondition(VORPA__TRACE(exp)); \
            return;                                  \
        }                                            \
    } while (0)
#define VORPA_REQUIRE_OR(exp, result)                \
    do {                                             \
        if (!(exp)) {                                \
            LogFailedPrecondition(VORPA__TRACE(exp)); \
            return (result);                         \
        }                                            \
    } while (0)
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
// The release configuration's report of a failed VORPA_REQUIRE.
void LogFailedPrecondition(const std::string& trace);
[[noreturn]] void LogFailedAssertAndFail(const std::string& trace);
void Trace(const std::string& trace);

// Registered as the platform's assertion handler once the system starts.
void VorpaAssertHandler(const char* exp, const char* file, int line, const char* func);

// Ends the process at once with status 1: no unwinding, no exit handlers, no signal.
[[noreturn]] void EpicFail();

#endif // VORPA_EXCEPTION_HPP
