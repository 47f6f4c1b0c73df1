#!/usr/bin/env bash
# Makes the README's screenshot: builds, walks the standalone app's real window in a private
# X server (the editor tests' window walk) and keeps the walk's first step as docs/standalone.png.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/build.sh" >/dev/null
build="${VELMORA_BUILD_DIR:-$here/build}"
xvfb-run -a -s "-screen 0 1600x1200x24" "$build/tests/velmora_editor_tests" \
    --gtest_filter='StandaloneWalkWindow.*' >/dev/null
mkdir -p "$here/docs"
cp "$build/snapshots/walk-00-kick.png" "$here/docs/standalone.png"
echo "wrote docs/standalone.png"
