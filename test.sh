#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds Velmora with its tests and runs
# every test: the ThreadSanitizer run of the concurrency tests, a short run of each fuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the whole suite.
# VELMORA_QUICK=1 skips the two sanitizer runs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
VELMORA_NEEDS_FUZZ=1 "$here/tools/setup-deps.sh"

# Every C++ source as clang-format makes it (tools/check-format.sh --fix formats the tree).
"$here/tools/check-format.sh"

if [ "${VELMORA_QUICK:-0}" != 1 ]; then
    "$here/tools/tsan.sh"
    FUZZ_SECONDS="${FUZZ_SECONDS:-15}" "$here/tools/fuzz.sh"
fi

"$here/tools/build.sh"
cd "$here/build"
ctest --output-on-failure --parallel "${VELMORA_JOBS:-$(nproc)}" --timeout 900
