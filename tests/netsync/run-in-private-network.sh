#!/bin/sh
# Runs a test program in a new network namespace that holds only a loopback
# interface with a multicast route, so no datagram reaches a real network.
# Without the rights to make one, the program runs as it is and its socket
# tests skip themselves.
if unshare -n true 2>/dev/null; then
    exec unshare -n sh -c '
        ip link set lo up &&
        ip route add 224.0.0.0/4 dev lo src 127.0.0.1 &&
        export VELMORA_PRIVATE_NETWORK=1
        exec "$@"' sh "$@"
fi
exec "$@"
