/*
 * Stands between X clients and a local X server as a display of its own. It claims a free display
 * number through the number's lock file and abstract socket name; for each client it accepts, it
 * opens a connection to the server's socket and copies bytes both ways on one worker thread. On
 * little-endian connections it splits the client's stream into requests and the server's into
 * replies, events and errors, counting request sequence numbers. On the first QueryExtension of
 * any connection that names the given extension, it acts: it ends the server and cuts every
 * connection, closes that connection alone, or lets the request through and swaps the server's
 * reply for an error. The destructor wakes the worker through the stop pipe, joins it and frees
 * the number.
 */
#include "XRelay.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace e2e {

namespace {

// The protocol's numbers that the relay reads.
constexpr unsigned char kQueryExtension = 98;
// A server packet's kind is its first byte with the top bit cleared. Replies and generic events
// carry a count of extra 4-byte words at byte 4; every other packet is kPacket bytes.
constexpr unsigned char kReply = 1;
constexpr unsigned char kGenericEvent = 35;
constexpr unsigned char kBadImplementation = 17;
constexpr std::size_t kPacket = 32;

// Display numbers far above those that servers started with -displayfd take.
constexpr int kFirstNumber = 400;
// Numbers are tried upward from kFirstNumber; the first one both free and bindable is kept.
constexpr int kLastNumber = 699;

// The file that marks display number n as taken, for example /tmp/.X400-lock for 400.
std::string LockPath(int number)
{
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

// Little endian, the only order the relay parses. Each byte is cast to unsigned char first so that
// 0xff is not sign-extended. Example: bytes 0x34 0x12 give 0x1234.
std::uint16_t Word16(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t Word32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(Word16(bytes, at)) | static_cast<std::uint32_t>(Word16(bytes, at + 2)) << 16;
}

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8, 0 stays 0.
std::size_t Padded(std::size_t length)
{
    return (length + 3) / 4 * 4;
}

// Local X servers listen on the abstract name too, and clients try it first.
sockaddr_un AbstractAddress(int number, socklen_t& length)
{
    // sun_path[0] stays zero from the initialization, which makes the name abstract. The length
    // counts that byte and the name without a terminator, since abstract names are matched over
    // exactly that length.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// MSG_NOSIGNAL makes a closed peer give an error instead of SIGPIPE. Partial sends continue from
// where they stopped; an empty string sends nothing and gives true.
bool SendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Appends what the descriptor has to the buffer; false at its end.
bool ReadInto(int fd, std::string& buffer)
{
    // One read per call, which Run makes once per readiness; end of file and errors other than
    // EINTR both give false, and the caller then drops the connection.
    char chunk[65536];
    ssize_t n = 0;
    do {
        n = read(fd, chunk, sizeof chunk);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// The error the server would send for the request of that sequence number.
std::string ErrorFor(std::uint16_t sequence)
{
    // Byte 0 stays 0, which marks an error. The code is at byte 1, the sequence number at bytes 2
    // and 3 in little-endian order (0x0105 gives 0x05 then 0x01), and the failed request's major
    // opcode at byte 10.
    std::string error(kPacket, '\0');
    error[1] = static_cast<char>(kBadImplementation);
    error[2] = static_cast<char>(sequence & 0xff);
    error[3] = static_cast<char>(sequence >> 8);
    error[10] = static_cast<char>(kQueryExtension);
    return error;
}

} // namespace

// One per accepted client; it owns both descriptors, and its buffers hold bytes not yet part of a
// whole packet.
struct XRelay::Connection {
    int client = -1;
    int server = -1;
    // False for a connection in the other byte order: passed on unread.
    bool parsed = true;
    bool client_set_up = false;
    bool server_set_up = false;
    std::string from_client;
    std::string from_server;
    // The sequence number of the client's last request.
    std::uint16_t sequence = 0;
    // Set when the extension's QueryExtension passes through; FromServer then swaps the reply
    // whose sequence number equals refused and clears the flag.
    bool refusing = false;
    std::uint16_t refused = 0;

    ~Connection()
    {
        for (int fd : {client, server}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
};

// ":12" gives the socket /tmp/.X11-unix/X12. Without a ':', find gives npos and adding 1 makes 0,
// so the whole text is taken. If the pipe or the listener fails, no worker starts.
XRelay::XRelay(const std::string& server_display, std::string asked_about, At action,
               std::function<void()> end_the_server)
    : server_socket("/tmp/.X11-unix/X" + server_display.substr(server_display.find(':') + 1)),
      extension(std::move(asked_about)), what(action), server_goes(std::move(end_the_server))
{
    if (pipe2(stop_pipe, O_CLOEXEC) != 0 || !Listen()) {
        return;
    }
    worker = std::thread([this] { Run(); });
}

// A relay that only copies: At::Nothing never matches a request.
XRelay::XRelay(const std::string& server_display)
    : XRelay(server_display, "", At::Nothing, [] {})
{
}

XRelay::~XRelay()
{
    // The byte makes the stop pipe readable, which ends Run. Connections are cleared only after
    // the join, since the worker uses them until then.
    if (worker.joinable()) {
        static_cast<void>(write(stop_pipe[1], "x", 1));
        worker.join();
    }
    connections.clear();
    for (int fd : {listener, stop_pipe[0], stop_pipe[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    // number is set only by a successful Listen, so only the relay's own lock file is removed.
    if (number >= 0) {
        unlink(LockPath(number).c_str());
    }
}

// A number is the relay's once it holds the number's lock file, as a server
// holds it, and its name: no server started meanwhile takes the number.
bool XRelay::Listen()
{
    for (int candidate = kFirstNumber; candidate <= kLastNumber; ++candidate) {
        // O_EXCL fails when the lock file exists, so a number held by a server or another relay is
        // skipped. The file gets the pid right-aligned in ten characters and a newline, 11 bytes,
        // for example "      4242\n".
        const int lock = open(LockPath(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (lock < 0) {
            continue;
        }
        char owner[16];
        const int length = std::snprintf(owner, sizeof owner, "%10d\n", static_cast<int>(getpid()));
        const bool written = write(lock, owner, static_cast<std::size_t>(length)) == length;
        close(lock);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t address_length = 0;
        const sockaddr_un address = AbstractAddress(candidate, address_length);
        if (written && fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), address_length) == 0 &&
            listen(fd, 16) == 0) {
            listener = fd;
            number = candidate;
            return true;
        }
        if (fd >= 0) {
            close(fd);
        }
        // When binding fails, for instance because another process already has that abstract name,
        // the lock file is removed again and the next number is tried.
        unlink(LockPath(candidate).c_str());
    }
    return false;
}

void XRelay::Run()
{
    for (;;) {
        // Rebuilt each round. Index 0 is the stop pipe, then the listener while it is open, then
        // each connection's client and server in turn; the loop below walks them in that order.
        std::vector<pollfd> watched{{stop_pipe[0], POLLIN, 0}};
        if (listener >= 0) {
            watched.push_back({listener, POLLIN, 0});
        }
        for (const std::unique_ptr<Connection>& c : connections) {
            watched.push_back({c->client, POLLIN, 0});
            watched.push_back({c->server, POLLIN, 0});
        }
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Any event on the stop pipe ends the worker.
        if (watched[0].revents != 0) {
            return;
        }
        std::size_t at = 1;
        const bool knocked = listener >= 0 && watched[at++].revents != 0;
        // Only those polled; one accepted now waits for the next round.
        std::size_t polled = connections.size();
        // The check on listener ends the walk once Cut has run, because Cut has emptied
        // connections and the remaining indices into watched no longer match.
        for (std::size_t i = 0; i < polled && listener >= 0; ++i, at += 2) {
            Connection& c = *connections[i];
            // A side with an event is read and forwarded, and a failure closes the connection. The
            // server side is not read when FromClient has just cut everything. Example: a client
            // hang-up makes FromClient's read give false, so the connection is erased.
            const bool open = (watched[at].revents == 0 || FromClient(c)) &&
                              (listener < 0 || watched[at + 1].revents == 0 || FromServer(c));
            if (listener < 0) {
                // Cut: every connection is gone.
                break;
            }
            if (!open) {
                // Erasing destroys the connection and closes both its ends. i and polled step back
                // so that the next connection, now at i, is checked, while at still advances by
                // two to that connection's entries.
                connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
                --polled;
            }
        }
        // Accepted after the walk, so the new connection is first polled in the next round.
        if (knocked && listener >= 0) {
            Accept();
        }
    }
}

void XRelay::Accept()
{
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    // accepted counts every client taken from the listener, including those whose connection to
    // the server then fails.
    ++accepted;
    auto c = std::make_unique<Connection>();
    c->client = client;
    c->server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, server_socket.c_str(), sizeof address.sun_path - 1);
    // When connect fails, c goes out of scope here and its destructor closes both descriptors, so
    // the client sees its connection end.
    if (c->server >= 0 && connect(c->server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        connections.push_back(std::move(c));
    }
}

bool XRelay::FromClient(Connection& c)
{
    // Only whole packets move from from_client into passed; a partial one waits there for the next
    // read.
    if (!ReadInto(c.client, c.from_client)) {
        return false;
    }
    std::string passed;
    std::string& in = c.from_client;
    while (c.parsed) {
        if (!c.client_set_up) {
            if (in.size() < 12) {
                break;
            }
            // Any first byte other than 'l' stops parsing for good on this connection, on both
            // sides, since FromServer reads the same flag.
            if (in[0] != 'l') {
                c.parsed = false;
                break;
            }
            // A 12-byte header, then the authorization name and data, each padded; their lengths
            // are at bytes 6 and 8. Example: 18 and 16 give 12 + 20 + 16 = 48 bytes.
            const std::size_t length = 12 + Padded(Word16(in, 6)) + Padded(Word16(in, 8));
            if (in.size() < length) {
                break;
            }
            passed += in.substr(0, length);
            in.erase(0, length);
            c.client_set_up = true;
            continue;
        }
        // A length of 0 says that a longer one follows (BIG-REQUESTS).
        if (in.size() < 4 || (Word16(in, 2) == 0 && in.size() < 8)) {
            break;
        }
        // With bytes 2 and 3 zero, the length in words is at bytes 4 to 7.
        const std::size_t words = Word16(in, 2) != 0 ? Word16(in, 2) : Word32(in, 4);
        const std::size_t length = words * 4;
        // A length of zero words cannot be split further, so the rest of the stream passes unread.
        if (length < 4) {
            c.parsed = false;
            break;
        }
        if (in.size() < length) {
            break;
        }
        // Counts each request, wrapping at 65536 like the 16-bit sequence numbers in the server's
        // replies.
        ++c.sequence;
        // A QueryExtension holds the name's length at bytes 4 and 5 and the name from byte 8; only
        // an exact match counts, and met limits this to one match across all connections.
        const bool asked = what != At::Nothing && static_cast<unsigned char>(in[0]) == kQueryExtension &&
                           !met.load() && length >= 8 && Word16(in, 4) == extension.size() &&
                           in.compare(8, extension.size(), extension) == 0;
        // Cut destroys every connection, c included, so nothing after it may touch c; returning
        // false leads Run to see the cut listener and stop walking.
        if (asked && what == At::TheServerGoes) {
            SendAll(c.server, passed);
            Cut();
            return false;
        }
        // Returning false makes Run erase only this connection, closing both its ends; the matched
        // request itself is never sent.
        if (asked && what == At::ItsConnectionIsCut) {
            // What came before the request still reaches the server.
            SendAll(c.server, passed);
            met.store(true);
            return false;
        }
        // For other actions the request still reaches the server; FromServer turns its reply into
        // an error.
        if (asked) {
            c.refusing = true;
            c.refused = c.sequence;
            met.store(true);
        }
        passed += in.substr(0, length);
        in.erase(0, length);
    }
    // Once parsing has stopped, the rest passes as it came.
    if (!c.parsed) {
        passed += in;
        in.clear();
    }
    return SendAll(c.server, passed);
}

bool XRelay::FromServer(Connection& c)
{
    // The mirror of FromClient: whole packets move from from_server into passed, and partial ones
    // wait for the next read.
    if (!ReadInto(c.server, c.from_server)) {
        return false;
    }
    std::string passed;
    std::string& in = c.from_server;
    while (c.parsed) {
        if (!c.server_set_up) {
            if (in.size() < 8) {
                break;
            }
            // An 8-byte header, then the number of 4-byte words given at bytes 6 and 7. Example:
            // 100 words give 408 bytes.
            const std::size_t length = 8 + 4 * static_cast<std::size_t>(Word16(in, 6));
            if (in.size() < length) {
                break;
            }
            passed += in.substr(0, length);
            in.erase(0, length);
            c.server_set_up = true;
            continue;
        }
        if (in.size() < kPacket) {
            break;
        }
        // Events sent on a client's behalf have the top bit set; clearing it keeps their length
        // rule the same as other events.
        const unsigned char kind = static_cast<unsigned char>(in[0]) & 0x7f;
        const std::size_t length =
            kind == kReply || kind == kGenericEvent ? kPacket + 4 * static_cast<std::size_t>(Word32(in, 4)) : kPacket;
        if (in.size() < length) {
            break;
        }
        // The reply is dropped whole and a 32-byte error with the same sequence number takes its
        // place; clearing refusing swaps only this one reply.
        if (kind == kReply && c.refusing && Word16(in, 2) == c.refused) {
            c.refusing = false;
            passed += ErrorFor(c.refused);
        } else {
            passed += in.substr(0, length);
        }
        in.erase(0, length);
    }
    if (!c.parsed) {
        passed += in;
        in.clear();
    }
    return SendAll(c.client, passed);
}

// The server goes first; its connections close as they would at its end.
void XRelay::Cut()
{
    // server_goes runs on the worker thread before any connection closes, so the server ends
    // first. Clearing connections closes every pair of descriptors. A listener of -1 stops Run
    // from accepting or walking connections, and from then on it polls only the stop pipe.
    server_goes();
    connections.clear();
    close(listener);
    listener = -1;
    met.store(true);
}

} // namespace e2e
