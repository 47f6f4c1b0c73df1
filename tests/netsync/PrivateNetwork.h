#pragma once

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace bvtest
{
/** True only inside the network namespace that run-in-private-network.sh made:
    its identity must differ from the one the wrapper started in. */
inline bool inPrivateNetwork()
{
    const char* marked = std::getenv ("VELMORA_PRIVATE_NETWORK");
    const char* outer = std::getenv ("VELMORA_OUTER_NETNS");
    struct stat own
    {};
    if (marked == nullptr || outer == nullptr || ::stat ("/proc/self/ns/net", &own) != 0)
        return false;
    return std::to_string (own.st_ino) != outer;
}
} // namespace bvtest
