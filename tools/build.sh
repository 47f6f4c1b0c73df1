#!/usr/bin/env bash
# Configures and builds Velmora into ./build (Release, the engine profile-guided).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$here/build}"
export CCACHE_BASEDIR="$here"
jobs="${VELMORA_JOBS:-$(nproc)}"
pgo=""
# The engine is optimised with the compiler's profile of a training render (the default
# sound and every factory preset, deck and Live): built instrumented, run, built again.
# VELMORA_PGO=0 builds it without a profile.
if [ "${VELMORA_PGO:-1}" = 1 ]; then
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON -DVELMORA_PGO=generate "$@" >/dev/null
    cmake --build "$build" --parallel "$jobs" --target velmora_bench
    rm -rf "$build/pgo"
    training_home="$(mktemp -d)"
    for mode in deck live; do
        HOME="$training_home" "$build/bench/velmora_bench" --once "$mode" --seconds 8 >/dev/null
    done
    HOME="$training_home" "$build/bench/velmora_bench" --dump /dev/null --seconds 1
    rm -rf "$training_home"
    pgo=use
fi
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_PGO="$pgo" "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
