#!/usr/bin/env bash
# Installs what is missing, builds Velmora and starts the standalone app.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/setup-deps.sh"
"$here/tools/build.sh"
exec "$here/build/Velmora_artefacts/Release/Standalone/Velmora" "$@"
