#!/bin/sh
# Runs a test program in a new network namespace that holds only a loopback
# interface with a multicast route, so no datagram reaches a real network.
# The program learns the outer namespace's identity, to check that it left it.
# Without the rights to make a namespace the program runs as it is and its
# socket tests skip themselves.
outer="$(stat -L -c %i /proc/self/ns/net 2>/dev/null)"
if [ -n "$outer" ] && unshare -n true 2>/dev/null; then
    VELMORA_OUTER_NETNS="$outer" exec unshare -n sh -c '
        ip link set lo up &&
        ip route add 224.0.0.0/4 dev lo src 127.0.0.1 &&
        export VELMORA_PRIVATE_NETWORK=1
        exec "$@"' sh "$@"
fi
exec "$@"
