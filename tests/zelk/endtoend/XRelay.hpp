#ifndef ZELK_TESTS_XRELAY_HPP
#define ZELK_TESTS_XRELAY_HPP

// An X display of the test's own in front of a real X server: the programs
// started on it talk to the server through it, each connection passed on
// unchanged both ways, until a program asks whether the server has a given
// extension (a QueryExtension request naming it, the first one on any
// connection). At that moment, chosen by what the program is doing rather
// than by a clock, the relay does what the test asked of it:
// - TheServerGoes: the request is not passed on, the given action runs (the
//   test kills its server there), and every connection is closed, as a
//   server that has ended closes them; later connections are refused.
// - TheServerRefuses: the request is passed on, and the server's answer is
//   replaced with an error (BadImplementation): the connections stay open
//   and the server stays up, while the program has no answer to its query.
// - ItsConnectionIsCut: the request is not passed on, and that one
//   connection is closed both ways, as when a TCP display's connection is
//   reset; the server and every other connection stay.
// - Nothing: every connection is passed on as it is.
// It parses the little-endian protocol only (any client on this machine
// speaks it); a connection in the other byte order is passed on unparsed.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class XRelay {
public:
    enum class At { TheServerGoes, TheServerRefuses, ItsConnectionIsCut, Nothing };

    // In front of the server of the given display (":N", on this machine).
    XRelay(const std::string& server_display, std::string asked_about, At action, std::function<void()> end_the_server);
    // Only passes the connections on.
    explicit XRelay(const std::string& server_display);
    ~XRelay();
    XRelay(const XRelay&) = delete;
    XRelay& operator=(const XRelay&) = delete;

    bool Up() const { return listener >= 0; }
    // The relay's own display, ":M", a number no server holds.
    std::string Display() const { return ":" + std::to_string(number); }
    // Whether the request has come and the relay has done what it was asked.
    bool Met() const { return met.load(); }
    // How many connections the programs have made to it so far.
    int Accepted() const { return accepted.load(); }

private:
    struct Connection;

    bool Listen();
    void Run();
    void Accept();
    // False when the connection ended.
    bool FromClient(Connection& c);
    bool FromServer(Connection& c);
    void Cut();

    const std::string server_socket;
    const std::string extension;
    const At what;
    const std::function<void()> server_goes;
    int number = -1;
    int listener = -1;
    int stop_pipe[2] = {-1, -1};
    std::vector<std::unique_ptr<Connection>> connections;
    std::atomic<bool> met{false};
    std::atomic<int> accepted{0};
    std::thread worker;
};

} // namespace e2e

#endif // ZELK_TESTS_XRELAY_HPP
