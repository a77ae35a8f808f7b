#!/usr/bin/env bash
# Installs what is missing, configures and builds. VEXMO3D_SANITIZE=1 selects the Debug
# build with AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

if [ "${VEXMO3D_SANITIZE:-0}" = "1" ]; then
  BUILD_DIR=${BUILD_DIR:-build-asan}
  EXTRA=(-DCMAKE_BUILD_TYPE=Debug -DVEXMO3D_SANITIZE=ON)
else
  BUILD_DIR=${BUILD_DIR:-build}
  EXTRA=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
# VEXMO3D_WERROR=ON (set by the test command) makes warnings errors; VEXMO3D_DEBUG_INFO (full,
# types, lines or none; the test command sets types) is the optimised build's debug information.
EXTRA+=(-DVEXMO3D_WERROR="${VEXMO3D_WERROR:-OFF}" -DVEXMO3D_DEBUG_INFO="${VEXMO3D_DEBUG_INFO:-full}")
cmake -S . -B "$BUILD_DIR" -G Ninja "${EXTRA[@]}" >/dev/null
# The build's messages go to the error stream: the one line on the output is the build folder.
cmake --build "$BUILD_DIR" -j"$(nproc)" >&2
echo "$BUILD_DIR"
