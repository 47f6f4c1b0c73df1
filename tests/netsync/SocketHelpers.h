#pragma once

// Helpers of the tests that open sockets in the private network namespace.
#include "netsync/KovSocket.h"
#include "netsync/SyncNode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bvtest
{
/** Polls until the condition holds or the time is up; true when it held. */
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return condition();
}

/** A plain group listener, as another application would open it. */
struct GroupListener
{
    GroupListener()
    {
        std::string status;
        EXPECT_TRUE (bv::kov::openMulticastSocket (socket, "239.255.69.83", 20850, status)) << status;
    }
    ~GroupListener() { bv::kov::closeSocket (socket); }

    /** Datagrams that decode, received within the time. */
    std::vector<std::pair<bv::kov::Message, bv::kov::Endpoint>> receive (int ms)
    {
        using namespace bv::kov;
        std::vector<std::pair<Message, Endpoint>> out;
        const auto end = nowMicros() + ms * 1000;
        while (nowMicros() < end)
        {
            if (pollSockets (socket, invalidSocket, 5) == invalidSocket)
                continue;
            std::uint8_t buffer[kMaxDatagramBytes];
            Endpoint from;
            const auto n = receiveDatagram (socket, buffer, sizeof buffer, from);
            if (n > 0)
                if (auto m = decodeMessage (buffer, static_cast<std::size_t> (n)))
                    out.emplace_back (*m, from);
        }
        return out;
    }

    bv::kov::SocketHandle socket = bv::kov::invalidSocket;
};
} // namespace bvtest
