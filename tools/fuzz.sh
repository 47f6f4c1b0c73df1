#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-fuzz, and runs each for a bounded time over its
# seed corpus (tests/fuzz/corpus/<name without "fuzz_">/, or tests/fuzz/corpus/<name>/).
#
#   tools/fuzz.sh                 every target, 20 seconds each
#   tools/fuzz.sh fuzz_state      only the named targets
#   FUZZ_SECONDS=300 tools/fuzz.sh
#
# New inputs found go to build-fuzz/corpus/<name>/ (the committed seeds are only read); a crash
# leaves its input in build-fuzz/artifacts/ and makes the script fail. Reproduce one with
#   build-fuzz/fuzzers/<name> build-fuzz/artifacts/<file>
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
jobs="${FUZZ_BUILD_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}"

VELMORA_NEEDS_FUZZ=1 "$here/tools/setup-deps.sh"

export CCACHE_BASEDIR="$here"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target velmora_fuzzers

if [ "$#" -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for source in "$here"/tests/fuzz/*.cpp; do
        [ -e "$source" ] || continue
        grep -q LLVMFuzzerTestOneInput "$source" || continue
        targets+=("$(basename "$source" .cpp)")
    done
fi

# The fuzzers run the plug-in's code: keep it away from the real user's files.
home="$(mktemp -d "${TMPDIR:-/tmp}/velmora-fuzz-home-XXXXXX")"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR XDG_MUSIC_DIR
# Stop on the first report of either sanitizer, so libFuzzer keeps the input that caused it;
# tests/fuzz/ubsan.supp names the reports in JUCE's own code that are known and left alone.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1:suppressions=$here/tests/fuzz/ubsan.supp}"

failed=()
for name in "${targets[@]}"; do
    binary="$build/fuzzers/$name"
    if [ ! -x "$binary" ]; then
        echo "fuzz.sh: no fuzzer named $name" >&2
        failed+=("$name")
        continue
    fi
    seeds="$here/tests/fuzz/corpus/${name#fuzz_}"
    [ -d "$seeds" ] || seeds="$here/tests/fuzz/corpus/$name"
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts"
    mkdir -p "$corpus" "$artifacts"
    args=("$corpus")
    [ -d "$seeds" ] && args+=("$seeds")
    dict="$here/tests/fuzz/$name.dict"
    [ -f "$dict" ] && args+=("-dict=$dict")

    echo "== $name: ${seconds}s over ${seeds#$here/}"
    # A target that can write seeds of its own (real data from this build) adds them first.
    if VELMORA_FUZZ_SEED_DIR="$corpus" "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "${args[@]}" > "$build/$name.log" 2>&1; then
        grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|Done [0-9]+ runs" "$build/$name.log" || true
    else
        tail -n 60 "$build/$name.log"
        echo "fuzz.sh: $name failed; its input is in $artifacts/ (log: $build/$name.log)" >&2
        failed+=("$name")
    fi
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "fuzz.sh: failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz.sh: all fuzzers ran clean"
