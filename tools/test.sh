#!/usr/bin/env bash
# Builds Vexmo3D and runs every test with CTest: the unit and widget tests, the replays of the
# fuzz harnesses over their seed corpora and saved crash inputs, then the one-definition check.
# Widget and GL tests need a display, so without one the run goes under Xvfb.
# VEXMO3D_SANITIZE=1 runs the sanitizer build; VEXMO3D_JOBS limits the compilers and the test
# programs that run at once. The fuzz campaigns themselves are tools/fuzz.sh, for a developer who
# changed a reader.
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything, the benchmarks included (they are built, not run), with the flags of tools/build.sh
# that the editor's start shares.
BUILD_DIR=$(bash tools/build.sh | tail -n 1)
# The sanitizer build compiles every check as fatal; these make sure of it at run time too, and
# abort: a tool a test runs then ends by a signal, not with the exit code of an ordinary error
# that a test of bad input expects. A developer's own options come after and win.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
CTEST=(ctest --test-dir "$BUILD_DIR" --output-on-failure -j"${VEXMO3D_JOBS:-$(nproc)}" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1200x24" "${CTEST[@]}"
else
  "${CTEST[@]}"
fi
# A name defined twice in the libraries fails the run.
bash tools/check_odr.sh "$BUILD_DIR"
