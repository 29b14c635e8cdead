#ifndef VORPA_PROGRAMTIME_HPP
#define VORPA_PROGRAMTIME_HPP

// The library's clock: seconds as a double from a monotonic clock, and the
// moment the program started, taken during static initialization.

class ProgramTime {
public:
    ProgramTime() : program_time(Now().program_time) {}
    ProgramTime(double seconds) : program_time(seconds) {}
    ProgramTime(const ProgramTime&) = default;
    ProgramTime& operator=(const ProgramTime&) = default;

    double Diff(const ProgramTime& t2) const { return program_time - t2.program_time; }
    double operator-(const ProgramTime& t2) const { return Diff(t2); }
    operator double() const { return program_time; }

    // Counts from the clock's own origin, not from program start.
    static ProgramTime Now();
    static ProgramTime ProgramStart();
    // Seconds since program start.
    static ProgramTime Elapsed();

private:
    double program_time;
};

#endif // VORPA_PROGRAMTIME_HPP
