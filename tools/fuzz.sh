#!/usr/bin/env bash
# Builds the libFuzzer harnesses of the readers of outside input with clang (in build-fuzz/),
# writes each one's seed corpus from the project's own fixtures and fuzzes each for a bounded
# time. Skips, with a note, when clang or its libFuzzer runtime is missing. FUZZ_SECONDS sets
# the time per harness (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz: clang with libFuzzer not available, skipped"
  exit 0
fi
# Each name N has a harness N_reader_fuzz and a seed writer N_fuzz_seeds in tools/fuzz/.
HARNESSES=(vxm tds)
BUILD_DIR=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXMO3D_FUZZ=ON -DVEXMO3D_TESTS=OFF -DVEXMO3D_BENCH=OFF -DVEXMO3D_WERROR=OFF >/dev/null
TARGETS=()
for h in "${HARNESSES[@]}"; do TARGETS+=("${h}_reader_fuzz" "${h}_fuzz_seeds"); done
cmake --build "$BUILD_DIR" -j"${FUZZ_JOBS:-4}" --target "${TARGETS[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$BUILD_DIR"
for h in "${HARNESSES[@]}"; do
  echo "fuzz: ${h}_reader_fuzz"
  rm -rf "${h}_corpus" && mkdir -p "${h}_corpus"
  QT_QPA_PLATFORM=offscreen "./tools/fuzz/${h}_fuzz_seeds" "${h}_corpus"
  QT_QPA_PLATFORM=offscreen "./tools/fuzz/${h}_reader_fuzz" "${h}_corpus" \
    -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 \
    -max_len=131072 -print_final_stats=1 -artifact_prefix="./${h}_" 2>&1 | tail -n 25
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || exit "$status"
done
