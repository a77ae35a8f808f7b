#!/usr/bin/env bash
# Builds Vexmo3D and starts the editor; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(bash tools/build.sh | tail -n 1)
exec "$BUILD_DIR/vexmo3d" "$@"
