#!/usr/bin/env bash
# Builds Vexmo3D and runs every test with CTest; widget and GL tests need a display, so
# without one the run goes under Xvfb. VEXMO3D_SANITIZE=1 runs the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(bash tools/build.sh | tail -n 1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
CTEST=(ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "${CTEST[@]}"
fi
exec "${CTEST[@]}"
