/*
 * Keeps one process-wide logger that sends each piece of text to a set of output streams: standard
 * output from the start, plus one log file while it is open. Text is written only when Passes()
 * allows it, which depends on the statement's local level and the global level. The VorpaLogGuard
 * helpers hold the logger's mutex for a whole statement, set the local level and write the level
 * prefix, so one statement's pieces stay together. The logger and its file are heap objects that
 * are never deleted, and an exit handler closes the file.
 */
#include "Vorpa/Logging.hpp"

#include "Vorpa/Object.hpp"

#include <cstdlib>
#include <iostream>

// One prefix per logging level, indexed by the level itself; LogPrefixStr clamps anything above
// VORPA_LOG_NONE to the last entry, so the table needs an entry for every level up to
// VORPA_LOG_NONE.
const char* const loglevelstrs[5] = {
    "",
    "VORPA WARN     : ",
    "VORPA ERROR    : ",
    "VORPA CRITICAL : ",
    "VORPA LOG NONE : ",
};

namespace {

// The optional log file. Never destroyed, like the log that writes to it.
struct LogFile {
    // Closed until SendOutputToFile opens it; its address is among the logger's outputs only
    // between a successful open and the next CloseLogFile.
    std::ofstream log_file;
};

LogFile& TheLogFile()
{
    // A function-local static is set up once even if several threads make the first call together.
    static auto* file = new LogFile();
    return *file;
}

// Takes the log file out of the outputs and closes it, which writes out what
// its buffer still holds.
void CloseLogFile(std::unordered_set<std::ostream*>& outputs)
{
    std::ofstream& file = TheLogFile().log_file;
    outputs.erase(&file);
    file.close();
    // close() on a stream that was never opened sets failbit, so the flags are reset here and the
    // next open() and good() check start clean.
    file.clear();
}

} // namespace

// The false turns off registration logging for this mutex, so registering it does not call
// GetVorpaLogger while Instance() is still building this logger.
VorpaLogger::VorpaLogger()
    : mtx("VorpaLogMutex", false)
{
    // A standard-library mutex is always made, so nothing here can fail (and
    // nothing here may write to the log being made).
    mtx.Create(true, false);
    // The outputs are a set of stream pointers, so the same stream can only be present once.
    outputs.insert(&std::cout);
    // The log file is never destroyed either, so nothing would write out the
    // text since its last line end: it is closed at exit. Registered now, the
    // closing comes after every exit-time step registered later, such as the
    // system's exit-time line.
    std::atexit([] {
        VorpaLogger& log = Instance();
        // Holding the lock means no statement is halfway through writing to the file when it
        // closes.
        VorpaMutexLock hold(MAIN_THREAD, log.Mutex(), VORPA__FUNC);
        CloseLogFile(log.outputs);
    });
}

VorpaLogger& VorpaLogger::Instance()
{
    static auto* log = new VorpaLogger();
    return *log;
}

void VorpaLogger::SetGlobalLoggingLevel(VORPA_LOGGING_LEVEL level)
{
    VorpaMutexLock hold(MAIN_THREAD, &mtx, VORPA__FUNC);
    global_log_level = level;
}

VORPA_LOGGING_LEVEL VorpaLogger::GlobalLoggingLevel()
{
    VorpaMutexLock hold(MAIN_THREAD, &mtx, VORPA__FUNC);
    return global_log_level;
}

void VorpaLogger::TurnLogOff()
{
    VorpaMutexLock hold(MAIN_THREAD, &mtx, VORPA__FUNC);
    // The saved level is overwritten on every call, so two calls in a row save VORPA_LOG_NONE
    // itself, and a following TurnLogOn keeps the log off.
    old_global_log_level = global_log_level;
    global_log_level = VORPA_LOG_NONE;
}

void VorpaLogger::TurnLogOn()
{
    VorpaMutexLock hold(MAIN_THREAD, &mtx, VORPA__FUNC);
    global_log_level = old_global_log_level;
}

void VorpaLogger::AddOutput(std::ostream& os)
{
    VorpaMutexLock hold(MAIN_THREAD, &mtx, VORPA__FUNC);
    // Only the pointer is stored: the caller keeps ownership and must call RemoveOutput before the
    // stream dies.
    outputs.insert(&os);
}

void VorpaLogger::RemoveOutput(std::ostream& os)
{
    VorpaMutexLock hold(MAIN_THREAD, &mtx, VORPA__FUNC);
    outputs.erase(&os);
}

VorpaLogger& VorpaLogger::operator<<(MANIP manip)
{
    // Takes no lock of its own; statements made through VorpaLogGuard already hold the logger's
    // mutex while they stream.
    if (Passes()) {
        for (std::ostream* os : outputs) {
            manip(*os);
        }
    }
    return *this;
}

VorpaLogger& VorpaLogger::operator<<(const char* text)
{
    if (Passes()) {
        for (std::ostream* os : outputs) {
            *os << (text ? text : "(null)");
        }
    }
    return *this;
}

// Gives the file stream itself rather than the fan-out, so text written through it reaches only
// the file, and only while the file is open.
VorpaLogger::operator std::ostream&()
{
    return TheLogFile().log_file;
}

VorpaLogger& VorpaLogger::SetLocalLoggingLevel(VORPA_LOGGING_LEVEL level)
{
    // The mutex was made recursive, so this second lock works while a VorpaLogGuard on the same
    // thread already holds it.
    VorpaMutexLock hold(MAIN_THREAD, &mtx, VORPA__FUNC);
    // A statement can never carry VORPA_LOG_NONE: asking for it gives VORPA_LOG_CRITICAL instead.
    local_log_level = level == VORPA_LOG_NONE ? VORPA_LOG_CRITICAL : level;
    return *this;
}

// These set the level only: they write no prefix and hold no lock beyond this call.
VorpaLogger& VorpaLogger::VorpaInfoLog() { return Instance().SetLocalLoggingLevel(VORPA_LOG_INFO); }
VorpaLogger& VorpaLogger::VorpaWarnLog() { return Instance().SetLocalLoggingLevel(VORPA_LOG_WARN); }
VorpaLogger& VorpaLogger::VorpaErrorLog() { return Instance().SetLocalLoggingLevel(VORPA_LOG_ERROR); }
VorpaLogger& VorpaLogger::VorpaCriticalLog() { return Instance().SetLocalLoggingLevel(VORPA_LOG_CRITICAL); }

const char* VorpaLogger::LogPrefixStr(VORPA_LOGGING_LEVEL level)
{
    // For example, a level of VORPA_LOG_NONE + 2 reads the VORPA_LOG_NONE entry instead of running
    // past the table.
    return loglevelstrs[level <= VORPA_LOG_NONE ? level : VORPA_LOG_NONE];
}

// The lock is taken before the level is set and the prefix is written, and it is released when the
// guard dies at the end of the caller's full expression. In VorpaWarn() << a << b, the prefix, a
// and b arrive with no other thread's guarded text between them.
VorpaLogGuard::VorpaLogGuard(VorpaLogger& vlog, VORPA_LOGGING_LEVEL level, const char* prefix)
    : log(vlog), hold(MAIN_THREAD, vlog.Mutex(), VORPA__FUNC)
{
    log.SetLocalLoggingLevel(level);
    log << prefix;
}

VorpaLogGuard::~VorpaLogGuard() = default;

VorpaLogGuard VorpaLogGuard::VorpaGuardLog()
{
    // Same level and prefix as VorpaGuardInfo.
    return VorpaLogGuard(VorpaLogger::Instance(), VORPA_LOG_INFO, VorpaLogger::LogPrefixStr(VORPA_LOG_INFO));
}

VorpaLogGuard VorpaLogGuard::VorpaGuardInfo()
{
    return VorpaLogGuard(VorpaLogger::Instance(), VORPA_LOG_INFO, VorpaLogger::LogPrefixStr(VORPA_LOG_INFO));
}

VorpaLogGuard VorpaLogGuard::VorpaGuardWarn()
{
    return VorpaLogGuard(VorpaLogger::Instance(), VORPA_LOG_WARN, VorpaLogger::LogPrefixStr(VORPA_LOG_WARN));
}

VorpaLogGuard VorpaLogGuard::VorpaGuardError()
{
    return VorpaLogGuard(VorpaLogger::Instance(), VORPA_LOG_ERROR, VorpaLogger::LogPrefixStr(VORPA_LOG_ERROR));
}

VorpaLogGuard VorpaLogGuard::VorpaGuardCritical()
{
    return VorpaLogGuard(VorpaLogger::Instance(), VORPA_LOG_CRITICAL, VorpaLogger::LogPrefixStr(VORPA_LOG_CRITICAL));
}

VorpaLogGuard VorpaLogGuard::VorpaGuardPrefix(const char* prefix)
{
    // A statement with a custom prefix is given the critical level.
    return VorpaLogGuard(VorpaLogger::Instance(), VORPA_LOG_CRITICAL, prefix);
}

VorpaLogGuard& operator<<(VorpaLogGuard& guard, const VorpaObject& object)
{
    // std::move only casts, so that the rvalue overload of DescribeTo can take the guard; the
    // guard stays the caller's.
    return object.DescribeTo(std::move(guard), Indenter());
}

VorpaLogGuard& operator<<(VorpaLogGuard&& guard, const VorpaObject& object)
{
    return object.DescribeTo(std::move(guard), Indenter());
}

VorpaLogGuard VorpaLog() { return VorpaLogGuard::VorpaGuardLog(); }
VorpaLogGuard VorpaInfo() { return VorpaLogGuard::VorpaGuardInfo(); }
VorpaLogGuard VorpaWarn() { return VorpaLogGuard::VorpaGuardWarn(); }
VorpaLogGuard VorpaError() { return VorpaLogGuard::VorpaGuardError(); }
VorpaLogGuard VorpaCritical() { return VorpaLogGuard::VorpaGuardCritical(); }
VorpaLogGuard VorpaPrefix(const char* prefix) { return VorpaLogGuard::VorpaGuardPrefix(prefix); }

VorpaLogger& GetVorpaLogger()
{
    return VorpaLogger::Instance();
}

void EnableLog()
{
    GetVorpaLogger().TurnLogOn();
}

void DisableLog()
{
    GetVorpaLogger().TurnLogOff();
}

bool SendOutputToFile(const std::string& path, const std::string& header, bool append)
{
    VorpaLogger& log = VorpaLogger::Instance();
    VorpaMutexLock hold(MAIN_THREAD, log.Mutex(), VORPA__FUNC);
    // Any file that was open before is closed and taken out of the outputs first. A failed open
    // therefore leaves no file among the outputs.
    CloseLogFile(log.outputs);
    std::ofstream& file = TheLogFile().log_file;
    // With append true, writing continues at the end of an existing file; otherwise the file is
    // emptied.
    file.open(path, append ? std::ios::out | std::ios::app : std::ios::out | std::ios::trunc);
    if (!file.good()) {
        return false;
    }
    log.outputs.insert(&file);
    // std::endl flushes, so the header is in the file as soon as this returns.
    file << header << std::endl;
    return true;
}
