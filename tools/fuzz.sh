#!/usr/bin/env bash
# Builds the libFuzzer harness of the native file reader with clang (in build-fuzz/), writes a
# seed corpus from the test fixtures and fuzzes for a bounded time. Skips, with a note, when
# clang or its libFuzzer runtime is missing. FUZZ_SECONDS sets the time (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz: clang with libFuzzer not available, skipped"
  exit 0
fi
BUILD_DIR=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXMO3D_FUZZ=ON -DVEXMO3D_TESTS=OFF -DVEXMO3D_BENCH=OFF -DVEXMO3D_WERROR=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"${FUZZ_JOBS:-4}" --target vxm_reader_fuzz vxm_fuzz_seeds
CORPUS="$BUILD_DIR/vxm_corpus"
rm -rf "$CORPUS" && mkdir -p "$CORPUS"
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tools/fuzz/vxm_fuzz_seeds" "$CORPUS"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ./tools/fuzz/vxm_reader_fuzz vxm_corpus -max_total_time="${FUZZ_SECONDS:-20}" \
  -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 -max_len=131072 -print_final_stats=1 \
  -artifact_prefix=./vxm_ 2>&1 | tail -n 25
exit "${PIPESTATUS[0]}"
