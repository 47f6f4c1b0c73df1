// POSIX sockets behind the KovSocket functions.
#include "netsync/KovSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace bv::kov
{
namespace
{
// Both options are best effort: the results are discarded, so a system that refuses one still gets
// a usable socket.
void setMulticastOptions (SocketHandle s)
{
    // A hop limit of 1 keeps the group's datagrams on the local network, since routers do not
    // forward them.
    const unsigned char ttl = 1;
    // Loopback lets other members on the same computer hear this one. The node's own datagrams
    // come back as well, and PeerTracker::handleMessage drops them by sender id.
    const unsigned char loop = 1;
    (void) ::setsockopt (s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    (void) ::setsockopt (s, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
}

// Endpoint holds address and port in host byte order while the system expects network order;
// receiveDatagram does the reverse conversion.
sockaddr_in toSockaddr (Endpoint e)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (e.address);
    a.sin_port = htons (e.port);
    return a;
}
} // namespace

std::string socketErrorText()
{
    // Copied first because later calls may overwrite errno. For the same reason callers must build
    // this text before they close the socket.
    const int code = errno;
    char buffer[256] = {};
    // The GNU variant may return a static text instead of filling the buffer.
    const char* text = ::strerror_r (code, buffer, sizeof buffer);
    return std::string (text != nullptr ? text : "unknown error") + " (socket error " + std::to_string (code) + ")";
}

SocketHandle createUdpSocket()
{
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs this process starts.
    const int s = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return s >= 0 ? s : invalidSocket;
}

void closeSocket (SocketHandle& socket)
{
    if (socket != invalidSocket)
        ::close (socket);
    // Resetting the caller's handle makes a second call harmless; otherwise it could close an
    // unrelated descriptor that has since been given the same number.
    socket = invalidSocket;
}

bool parseIpv4 (const std::string& text, std::uint32_t& address)
{
    in_addr a {};
    // inet_pton returns 1 only for a complete dotted address, so on failure the caller's address
    // stays untouched.
    if (::inet_pton (AF_INET, text.c_str(), &a) != 1)
        return false;
    address = ntohl (a.s_addr);
    return true;
}

bool openMulticastSocket (SocketHandle& socket, const std::string& group, std::uint16_t port, std::string& status)
{
    // Any earlier socket goes first, and the new one lives in a local until every step has
    // succeeded. After a failure the caller therefore holds invalidSocket, never a half-configured
    // socket.
    closeSocket (socket);
    std::uint32_t groupAddress = 0;
    if (! parseIpv4 (group, groupAddress))
    {
        status = "bad multicast group " + group;
        return false;
    }

    SocketHandle s = createUdpSocket();
    if (s == invalidSocket)
    {
        status = "socket: " + socketErrorText();
        return false;
    }

    // Must be set before bind, or a second program on this computer could not share the group
    // port.
    const int reuse = 1;
    (void) ::setsockopt (s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);

    const auto local = toSockaddr ({ INADDR_ANY, port });
    if (::bind (s, reinterpret_cast<const sockaddr*> (&local), sizeof local) != 0)
    {
        // The error text is taken before closeSocket, which may change errno.
        status = "bind port " + std::to_string (port) + ": " + socketErrorText();
        closeSocket (s);
        return false;
    }

    ip_mreq membership {};
    membership.imr_multiaddr.s_addr = htonl (groupAddress);
    membership.imr_interface.s_addr = htonl (INADDR_ANY);
    if (::setsockopt (s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
    {
        status = "join " + group + ": " + socketErrorText();
        closeSocket (s);
        return false;
    }

    setMulticastOptions (s);
    socket = s;
    return true;
}

bool openUnicastSocket (SocketHandle& socket, std::string& status)
{
    closeSocket (socket);
    SocketHandle s = createUdpSocket();
    if (s == invalidSocket)
    {
        status = "socket: " + socketErrorText();
        return false;
    }

    // Port 0 makes the system choose a free port; getLocalPort reads it back.
    const auto local = toSockaddr ({ INADDR_ANY, 0 });
    if (::bind (s, reinterpret_cast<const sockaddr*> (&local), sizeof local) != 0)
    {
        status = "bind: " + socketErrorText();
        closeSocket (s);
        return false;
    }

    setMulticastOptions (s);
    socket = s;
    return true;
}

std::uint16_t getLocalPort (SocketHandle socket)
{
    sockaddr_in a {};
    socklen_t size = sizeof a;
    if (socket == invalidSocket || ::getsockname (socket, reinterpret_cast<sockaddr*> (&a), &size) != 0)
        return 0;
    return ntohs (a.sin_port);
}

SocketHandle pollSockets (SocketHandle multicast, SocketHandle unicast, int timeoutMs)
{
    // poll skips negative descriptors and leaves their revents at 0, so either handle may be
    // invalidSocket.
    pollfd fds[2] = {};
    fds[0].fd = multicast;
    fds[0].events = POLLIN | POLLPRI;
    fds[1].fd = unicast;
    fds[1].events = POLLIN | POLLPRI;
    // A timeout (0) and an error such as an interrupting signal (-1) look the same to the caller:
    // nothing to read.
    if (::poll (fds, 2, timeoutMs) <= 0)
        return invalidSocket;
    // When both are ready, the unicast datagram stays queued for a later call.
    if (multicast != invalidSocket && (fds[0].revents & (POLLIN | POLLPRI)) != 0)
        return multicast;
    if (unicast != invalidSocket && (fds[1].revents & (POLLIN | POLLPRI)) != 0)
        return unicast;
    return invalidSocket;
}

long receiveDatagram (SocketHandle socket, std::uint8_t* buffer, std::size_t capacity, Endpoint& source)
{
    sockaddr_in from {};
    socklen_t size = sizeof from;
    // A datagram longer than capacity is cut and its remainder lost. An empty datagram gives 0,
    // which is not an error; source is written only on success.
    const auto n = ::recvfrom (socket, buffer, capacity, 0, reinterpret_cast<sockaddr*> (&from), &size);
    if (n < 0)
        return -1;
    source = { ntohl (from.sin_addr.s_addr), ntohs (from.sin_port) };
    return static_cast<long> (n);
}

bool sendDatagram (SocketHandle socket, const std::uint8_t* bytes, std::size_t length, Endpoint destination)
{
    if (socket == invalidSocket)
        return false;
    const auto to = toSockaddr (destination);
    const auto n = ::sendto (socket, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*> (&to), sizeof to);
    return n >= 0 && static_cast<std::size_t> (n) == length;
}

std::uint64_t makeRandomId()
{
    std::random_device device;
    const std::uint64_t high = device();
    const std::uint64_t low = device();
    const auto clock = static_cast<std::uint64_t> (
        std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
            .count());
    // Two 32-bit draws fill the 64-bit seed, and the clock still varies it where random_device
    // yields a fixed sequence.
    std::mt19937_64 generator (clock ^ ((high << 32) | low));
    for (;;)
        if (const auto id = generator(); id != 0)
            return id;
}

std::int64_t nowMicros()
{
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // The steady clock does not jump when the wall clock is set, but its starting point is
    // arbitrary. Times from two computers can be compared only through a measured offset.
    return static_cast<std::int64_t> (ns / 1000);
}
} // namespace bv::kov
