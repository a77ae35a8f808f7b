#!/usr/bin/env bash
# Builds Vexmo3D and runs every test with CTest: the unit and widget tests, the replays of the
# fuzz harnesses over their seed corpora and saved crash inputs, then the one-definition check.
# Widget and GL tests need a display, so without one the run goes under Xvfb.
# VEXMO3D_SANITIZE=1 runs the sanitizer build. The fuzz campaigns themselves are tools/fuzz.sh,
# for a developer who changed a reader.
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything, the benchmarks included (they are built, not run), with the flags of tools/build.sh
# that the editor's start shares.
BUILD_DIR=$(bash tools/build.sh | tail -n 1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
CTEST=(ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1200x24" "${CTEST[@]}"
else
  "${CTEST[@]}"
fi
# A name defined twice in the libraries fails the run.
bash tools/check_odr.sh "$BUILD_DIR"
