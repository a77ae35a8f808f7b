#!/usr/bin/env bash
# Installs what is missing, configures and builds the targets named (all without a name).
# VEXMO3D_SANITIZE=1 selects the Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-asan/).
# The test command (tools/test.sh) and the editor's start (tools/run.sh) build in the same folder
# with the same flags, so that one after the other rebuilds only what changed: warnings are errors
# (VEXMO3D_WERROR, ON unless set otherwise), the optimised build carries debug information with
# types and lines but no variable locations (VEXMO3D_DEBUG_INFO=types: what the one-definition
# check reads, at a fifth less compile time than full; full, lines or none otherwise), and the
# benchmarks are part of the build (the test command builds them, without running them). A
# different value of either variable changes every compile command, and the next build with the
# usual ones compiles everything again. VEXMO3D_JOBS sets how many compilers run at once (all the
# machine's processors unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

if [ "${VEXMO3D_SANITIZE:-0}" = "1" ]; then
  BUILD_DIR=${BUILD_DIR:-build-asan}
  # The benchmarks are measured in the optimised build; the sanitizer build leaves them out.
  EXTRA=(-DCMAKE_BUILD_TYPE=Debug -DVEXMO3D_SANITIZE=ON -DVEXMO3D_BENCH=OFF)
else
  BUILD_DIR=${BUILD_DIR:-build}
  EXTRA=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXMO3D_BENCH=ON)
fi
EXTRA+=(-DVEXMO3D_WERROR="${VEXMO3D_WERROR:-ON}" -DVEXMO3D_DEBUG_INFO="${VEXMO3D_DEBUG_INFO:-types}")
cmake -S . -B "$BUILD_DIR" -G Ninja "${EXTRA[@]}" >/dev/null
TARGETS=()
[ "$#" -eq 0 ] || TARGETS=(--target "$@")
# The build's messages go to the error stream: the one line on the output is the build folder.
cmake --build "$BUILD_DIR" -j"${VEXMO3D_JOBS:-$(nproc)}" "${TARGETS[@]}" >&2
echo "$BUILD_DIR"
