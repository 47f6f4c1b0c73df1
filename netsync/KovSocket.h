#pragma once

// The thin layer over the system's UDP sockets that the sync node uses: the
// group socket, the unicast socket, waiting on both, sending and receiving.

#include "netsync/PeerTracker.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace bv::kov
{
/** A UDP socket descriptor; invalidSocket when closed. */
using SocketHandle = int;
constexpr SocketHandle invalidSocket = -1;

/** Text of the last socket error: the system's message and its number. */
std::string socketErrorText();

/** A new IPv4 UDP socket, or invalidSocket. */
SocketHandle createUdpSocket();

void closeSocket (SocketHandle& socket);

/** Parses a dotted IPv4 address into host byte order. */
bool parseIpv4 (const std::string& text, std::uint32_t& address);

/** Opens the socket that receives the group: address reuse, bound to the port on
    every local address, member of the group on any interface. */
bool openMulticastSocket (SocketHandle& socket, const std::string& group, std::uint16_t port, std::string& status);

/** Opens the socket that sends everything and receives answers, on an ephemeral port. */
bool openUnicastSocket (SocketHandle& socket, std::string& status);

/** The local port a socket is bound to, 0 on failure. */
std::uint16_t getLocalPort (SocketHandle socket);

/** Waits up to timeoutMs for data on either socket; the one to read (the group
    socket first) or invalidSocket. */
SocketHandle pollSockets (SocketHandle multicast, SocketHandle unicast, int timeoutMs);

/** Receives one datagram; its length, or -1 on error. */
long receiveDatagram (SocketHandle socket, std::uint8_t* buffer, std::size_t capacity, Endpoint& source);

/** Sends one datagram; true only when all of it went out. */
bool sendDatagram (SocketHandle socket, const std::uint8_t* bytes, std::size_t length, Endpoint destination);

/** A random non-zero 64-bit id. */
std::uint64_t makeRandomId();

/** Microseconds of the monotonic steady clock. */
std::int64_t nowMicros();
} // namespace bv::kov
