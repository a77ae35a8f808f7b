#!/usr/bin/env bash
# Builds the editor (the program and the data files it reads at run time, not the tests) and
# starts it; arguments go to the program. It builds in the test command's folder with its flags
# (tools/build.sh), so that after a test run nothing is compiled again, and the other way round.
# The program starts in the folder the user is in, so that a model named relative to it opens.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=$(bash "$ROOT/tools/build.sh" vexmo3d | tail -n 1)
case "$BUILD_DIR" in
  /*) ;;
  *) BUILD_DIR=$ROOT/$BUILD_DIR ;;
esac
exec "$BUILD_DIR/vexmo3d" "$@"
