/*
 * Tests the checking and error-reporting layer: how trace strings are built, how failed assertions
 * and preconditions are logged, and how VorpaException reports its message. Each behaviour is
 * checked in both build modes: the fatal tests are skipped unless checks end the program, and the
 * release tests are skipped when they do. Helpers compute their expected trace with VorpaTraceStr
 * from their own file, line and function, so expectations follow the code wherever it moves.
 * Output is captured from standard output with CoutCapture, or matched by VORPA_EXPECT_FATAL
 * against anchored, escaped patterns.
 */
#include "Vorpa/Exception.hpp"

#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using vorpatest::CoutCapture;
using vorpatest::RegexEscape;

namespace {

// Returns the trace text of the assertion it holds, and fails it when asked.
// The line and function of the trace are those of the assertion itself.
std::string AssertOneIsTwo(bool fail)
{
    // The trace and the assertion share this one line, so __LINE__ in the expected text equals the
    // line the failing assertion reports. Splitting this line would break the match.
    const std::string where = VorpaTraceStr("1 == 2", __FILE__, __LINE__, VORPA__FUNC); if (fail) { VORPA_ASSERT(1 == 2); }
    return where;
}

// A call that requires a positive argument, with a result and without; each
// gives the trace its check reports.
int HalfOfPositive(int n, std::string& where)
{
    where = VorpaTraceStr("n > 0", __FILE__, __LINE__ + 1, VORPA__FUNC);
    VORPA_REQUIRE_OR(n > 0, -1);
    // The trace above uses __LINE__ + 1 because the check sits directly below it, so no line may
    // go between them. When checks only log, a failed check returns -1 before this division, as
    // the release test expects.
    return n / 2;
}

void CountPositive(int n, int& count, std::string& where)
{
    where = VorpaTraceStr("n > 0", __FILE__, __LINE__ + 1, VORPA__FUNC);
    VORPA_REQUIRE(n > 0);
    // Here too the check must stay on the line right after the trace. When it only logs, a failed
    // check returns before the count is raised.
    ++count;
}

} // namespace

TEST(VorpaRequire, AKeptPreconditionSaysNothing)
{
    CoutCapture out;
    std::string where;
    int count = 0;
    EXPECT_EQ(HalfOfPositive(8, where), 4);
    CountPositive(1, count, where);
    EXPECT_EQ(count, 1);
    // A precondition that holds writes nothing to standard output.
    EXPECT_EQ(out.Text(), "");
}

TEST(VorpaTraceStr, JoinsExpressionFileLineAndFunction)
{
    EXPECT_EQ(VorpaTraceStr("x", "src/a", 7, "f()"), "x in file src/a on line 7 in function f()");
}

TEST(VorpaTraceStr, FunctionIsThePrettySignature)
{
    const std::string trace = AssertOneIsTwo(false);
    // The function part is the full signature, with its return type and the anonymous namespace,
    // not the bare name.
    EXPECT_NE(trace.find("in function std::string {anonymous}::AssertOneIsTwo(bool)"), std::string::npos)
        << trace;
}

TEST(LogFailedAssert, WritesOneErrorLine)
{
    CoutCapture out;
    LogFailedAssert("x in file f on line 1 in function g()");
    // Error lines carry a padded level tag, then the failure kind, then the trace.
    EXPECT_EQ(out.Text(), "VORPA ERROR    : Assertion failed : x in file f on line 1 in function g()\n");
}

TEST(Trace, WritesAnInformationLine)
{
    CoutCapture out;
    Trace("here");
    EXPECT_EQ(out.Text(), "here\n");
}

TEST(EpicFail, EndsAtOnceWithStatusOneAndNoExitHandler)
{
    // The empty pattern accepts any output, so only the ending of the program is checked.
    VORPA_EXPECT_FATAL(EpicFail(), "");
}

TEST(VorpaAssertHandler, LogsThenFails)
{
    VORPA_EXPECT_FATAL(VorpaAssertHandler("p != 0", "lib/x.c", 12, "int g(void)"),
        RegexEscape("VORPA ERROR    : Assertion failed : p != 0 in file lib/x.c on line 12 in function int g(void)\n"));
}

TEST(VorpaAssert, FailureLogsWhereAndEndsTheProgram)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    const std::string expected = "VORPA ERROR    : Assertion failed : " + AssertOneIsTwo(false) + "\n";
    // Anchoring with ^ and $ requires this one error line and nothing else in the output.
    VORPA_EXPECT_FATAL(AssertOneIsTwo(true), "^" + RegexEscape(expected) + "$");
}

TEST(VorpaAssert, TrueConditionPasses)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    int evaluated = 0;
    // With checks on, the expression is evaluated exactly once.
    VORPA_ASSERT(++evaluated == 1);
    EXPECT_EQ(evaluated, 1);
}

TEST(VorpaDebug, RunsItsStatements)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    int ran = 0;
    VORPA_DEBUG(ran = 1;)
    EXPECT_EQ(ran, 1);
}

TEST(VorpaRequire, FailureIsAFailedAssertion)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    std::string where;
    HalfOfPositive(2, where);
    VORPA_EXPECT_FATAL(HalfOfPositive(0, where),
                       "^" + RegexEscape("VORPA ERROR    : Assertion failed : " + where + "\n") + "$");
    int count = 0;
    CountPositive(2, count, where);
    VORPA_EXPECT_FATAL(CountPositive(-1, count, where),
                       "^" + RegexEscape("VORPA ERROR    : Assertion failed : " + where + "\n") + "$");
}

TEST(VorpaException, ConstructionLogsAndEndsTheProgram)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // Constructing the exception ends the program before the catch runs. If it did not, the text
    // written in the catch would break the anchored match.
    VORPA_EXPECT_FATAL(
        try { throw VorpaException("No such thing"); } catch (...) { std::fputs("caught\n", stderr); },
        "^" + RegexEscape("VORPA ERROR    : No such thing\n") + "$");
    // The string and standard-exception constructors log and end the program the same way.
    VORPA_EXPECT_FATAL(VorpaException(std::string("from a string")), RegexEscape("VORPA ERROR    : from a string\n"));
    VORPA_EXPECT_FATAL(VorpaException(std::runtime_error("bad")), RegexEscape("VORPA ERROR    : bad\n"));
}

TEST(VorpaAssert, ReleaseDoesNotEvaluateTheExpression)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    int evaluated = 0;
    // With checks off, neither assertion evaluates its expression, so the increment never happens
    // and false does not stop the test.
    VORPA_ASSERT(++evaluated == 5);
    VORPA_ASSERT(false);
    EXPECT_EQ(evaluated, 0);
}

TEST(VorpaDebug, ReleaseOmitsItsStatements)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    int ran = 0;
    VORPA_DEBUG(ran = 1;)
    EXPECT_EQ(ran, 0);
}

TEST(VorpaRequire, ReleaseWritesOneErrorLineAndReturns)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    std::string where;
    {
        CoutCapture out;
        // The value-returning form logs a precondition failure, not an assertion, and returns its
        // fallback of -1.
        EXPECT_EQ(HalfOfPositive(0, where), -1);
        EXPECT_EQ(out.Text(), "VORPA ERROR    : Precondition failed : " + where + "\n");
    }
    EXPECT_NE(where.find("in function int {anonymous}::HalfOfPositive(int, std::string&)"), std::string::npos)
        << where;
    CoutCapture out;
    int count = 0;
    CountPositive(-1, count, where);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(out.Text(), "VORPA ERROR    : Precondition failed : " + where + "\n");
}

TEST(VorpaException, ReleaseLogsAndThrowsTheMessage)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    struct Case {
        // Holding each constructor call in a std::function lets one loop throw all three forms.
        std::function<VorpaException()> make;
        const char* message;
    };
    const Case cases[] = {
        {[] { return VorpaException("No such thing"); }, "No such thing"},
        {[] { return VorpaException(std::string("from a string")); }, "from a string"},
        {[] { return VorpaException(std::runtime_error("bad")); }, "bad"},
    };
    for (const Case& c : cases) {
        CoutCapture out;
        try {
            throw c.make();
        } catch (const VorpaException& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.error, c.message);
        }
        // Each construction logs exactly one line carrying its message.
        EXPECT_EQ(out.Text(), std::string("VORPA ERROR    : ") + c.message + "\n");
    }
}

TEST(VorpaException, CopiesAndMovesDoNotLogAgain)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    CoutCapture out;
    try {
        // Only the construction from a message logs. The copy, the move, the assignment and the
        // copy made by throw add nothing, as the single captured line shows.
        VorpaException original("once");
        VorpaException copy(original);
        VorpaException moved(std::move(copy));
        copy = moved;
        throw moved;
    } catch (const VorpaException& e) {
        EXPECT_STREQ(e.what(), "once");
    }
    EXPECT_EQ(out.Text(), "VORPA ERROR    : once\n");
}
