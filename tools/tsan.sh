#!/usr/bin/env bash
# Builds the concurrency tests with ThreadSanitizer into ./build-tsan and runs them:
# the audio thread renders while the message thread edits patterns, swaps samples,
# loads presets and restores state. Any reported race fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_TSAN_BUILD_DIR:-$here/build-tsan}"
jobs="${TSAN_BUILD_JOBS:-${VELMORA_JOBS:-$(nproc)}}"

"$here/tools/setup-deps.sh"
export CCACHE_BASEDIR="$here"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DVELMORA_SANITIZE=thread \
    -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target velmora_concurrency_tests velmora_samples_tests velmora_midilearn_tests

export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
"$build/tests/velmora_concurrency_tests"
"$build/tests/velmora_samples_tests" --gtest_filter='SampleSwap*'
"$build/tests/velmora_midilearn_tests"
