#!/usr/bin/env bash
# Builds Vexmo3D and runs every test with CTest; widget and GL tests need a display, so
# without one the run goes under Xvfb. VEXMO3D_SANITIZE=1 runs the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(VEXMO3D_WERROR=ON bash tools/build.sh | tail -n 1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
CTEST=(ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1200x24" "${CTEST[@]}"
else
  "${CTEST[@]}"
fi
# A name defined twice in the libraries; reported now, failing the run at its end.
odr=0
bash tools/check_odr.sh "$BUILD_DIR" || odr=$?
# The fuzzer builds with its own sanitizers; the sanitizer run needs it only once.
if [ "${VEXMO3D_SANITIZE:-0}" != "1" ]; then
  bash tools/fuzz.sh
fi
exit "$odr"
