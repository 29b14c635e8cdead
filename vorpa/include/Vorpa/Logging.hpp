#ifndef VORPA_LOGGING_HPP
#define VORPA_LOGGING_HPP

// The process-wide leveled log. A statement is one expression:
//
//     VorpaWarn() << "Could not find " << name << std::endl;
//
// It opens at its level, holds the log's lock to the end of the expression,
// so statements of several threads never mix, and begins with its level's
// prefix. Nothing of it is written when its level is below the global level.

#include "Vorpa/Mutexes.hpp"

#include <fstream>
#include <ostream>
#include <string>
#include <type_traits>
#include <unordered_set>

enum VORPA_LOGGING_LEVEL {
    VORPA_LOG_INFO = 0,
    VORPA_LOG_WARN = 1,
    VORPA_LOG_ERROR = 2,
    VORPA_LOG_CRITICAL = 3,
    VORPA_LOG_NONE = 4
};

extern const char* const loglevelstrs[5];

class VorpaObject;
class VorpaLogGuard;

typedef std::ostream& (*MANIP)(std::ostream&);

class VorpaLogger {
public:
    void SetGlobalLoggingLevel(VORPA_LOGGING_LEVEL level);
    VORPA_LOGGING_LEVEL GlobalLoggingLevel();
    void TurnLogOff();
    void TurnLogOn();
    void AddOutput(std::ostream& os);
    void RemoveOutput(std::ostream& os);

    // Writing without a statement holds no lock: use a statement.
    VorpaLogger& operator<<(MANIP manip);
    VorpaLogger& operator<<(const char* text);
    template <typename T>
    VorpaLogger& operator<<(const T& value)
    {
        if constexpr (std::is_convertible_v<const T&, const char*>) {
            // A null text would put the streams into a failed state for good.
            return *this << static_cast<const char*>(value);
        } else {
            if (Passes()) {
                for (std::ostream* os : outputs) {
                    *os << value;
                }
            }
            return *this;
        }
    }

    // The optional log file's stream, open or not.
    operator std::ostream&();

    VorpaLogger(const VorpaLogger&) = delete;
    VorpaLogger& operator=(const VorpaLogger&) = delete;

protected:
    friend class VorpaLogGuard;
    friend VorpaLogger& GetVorpaLogger();
    friend bool SendOutputToFile(const std::string& path, const std::string& header, bool append);

    // Created at first use and never destroyed: threads may still log while
    // the process exits.
    static VorpaLogger& Instance();

    CXX11Mutex* Mutex() { return &mtx; }
    VorpaLogger& SetLocalLoggingLevel(VORPA_LOGGING_LEVEL level);
    static VorpaLogger& VorpaInfoLog();
    static VorpaLogger& VorpaWarnLog();
    static VorpaLogger& VorpaErrorLog();
    static VorpaLogger& VorpaCriticalLog();
    static const char* LogPrefixStr(VORPA_LOGGING_LEVEL level);

    VorpaLogger();
    ~VorpaLogger() = default;

private:
    bool Passes() const { return local_log_level >= global_log_level; }

    CXX11Mutex mtx;
    VORPA_LOGGING_LEVEL global_log_level = VORPA_LOG_INFO;
    VORPA_LOGGING_LEVEL old_global_log_level = VORPA_LOG_INFO;
    VORPA_LOGGING_LEVEL local_log_level = VORPA_LOG_INFO;
    std::unordered_set<std::ostream*> outputs;
};

// One log statement: holds the log's lock from its opening to its end.
class VorpaLogGuard {
public:
    static VorpaLogGuard VorpaGuardLog();
    static VorpaLogGuard VorpaGuardInfo();
    static VorpaLogGuard VorpaGuardWarn();
    static VorpaLogGuard VorpaGuardError();
    static VorpaLogGuard VorpaGuardCritical();
    static VorpaLogGuard VorpaGuardPrefix(const char* prefix);

    ~VorpaLogGuard();

    VorpaLogGuard& operator<<(MANIP manip)
    {
        log << manip;
        return *this;
    }
    template <typename T>
    VorpaLogGuard& operator<<(const T& value)
    {
        log << value;
        return *this;
    }

private:
    VorpaLogGuard(VorpaLogger& vlog, VORPA_LOGGING_LEVEL level, const char* prefix);
    // A statement is never copied: guaranteed copy elision hands the guard
    // makers' result to the caller.
    VorpaLogGuard(const VorpaLogGuard&) = delete;
    VorpaLogGuard& operator=(const VorpaLogGuard&) = delete;

    VorpaLogger& log;
    VorpaMutexLock hold;
};

VorpaLogGuard& operator<<(VorpaLogGuard& guard, const VorpaObject& object);
VorpaLogGuard& operator<<(VorpaLogGuard&& guard, const VorpaObject& object);

VorpaLogGuard VorpaLog();
VorpaLogGuard VorpaInfo();
VorpaLogGuard VorpaWarn();
VorpaLogGuard VorpaError();
VorpaLogGuard VorpaCritical();
VorpaLogGuard VorpaPrefix(const char* prefix);

// The log itself, for setting its level and outputs.
VorpaLogger& GetVorpaLogger();

void EnableLog();
void DisableLog();
bool SendOutputToFile(const std::string& path, const std::string& header, bool append);

#endif // VORPA_LOGGING_HPP
