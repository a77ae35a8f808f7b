#!/usr/bin/env bash
# Builds the editor (the program and the data files it reads at run time, not the tests) and
# starts it; arguments go to the program. It builds in the test command's folder with its flags
# (tools/build.sh), so that after a test run nothing is compiled again, and the other way round.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(bash tools/build.sh vexmo3d | tail -n 1)
exec "$BUILD_DIR/vexmo3d" "$@"
