#!/usr/bin/env bash
# Builds the libFuzzer harnesses of the readers of outside input with clang (in build-fuzz/),
# writes their seed corpora from the project's own writers and fixtures, and fuzzes each for a
# bounded time. Skips, with a note, when clang or its libFuzzer runtime is missing.
# FUZZ_SECONDS sets the time per harness (default 20).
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
cmake --build "$BUILD_DIR" -j"${FUZZ_JOBS:-4}" --target vxm_reader_fuzz vxm_fuzz_seeds \
  obj_reader_fuzz mtl_reader_fuzz obj_fuzz_seeds tds_reader_fuzz tds_fuzz_seeds \
  physics_chunk_fuzz collider_chunk_fuzz scenario_chunk_fuzz man1_chunk_fuzz mmd1_chunk_fuzz \
  chunk_fuzz_seeds proxy_clipboard_fuzz proxy_fuzz_seeds material_library_fuzz texture_picture_fuzz \
  texture_fuzz_seeds
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
for corpus in vxm_corpus obj_corpus mtl_corpus tds_corpus phs_corpus col_corpus scn_corpus pxc_corpus \
  man_corpus mmd_corpus mlb_corpus pic_corpus; do
  rm -rf "$corpus" && mkdir -p "$corpus"
done
./tools/fuzz/vxm_fuzz_seeds vxm_corpus
./tools/fuzz/obj_fuzz_seeds obj_corpus mtl_corpus
./tools/fuzz/tds_fuzz_seeds tds_corpus
./tools/fuzz/chunk_fuzz_seeds phs_corpus col_corpus man_corpus mmd_corpus scn_corpus
./tools/fuzz/proxy_fuzz_seeds pxc_corpus
./tools/fuzz/texture_fuzz_seeds mlb_corpus pic_corpus

# harness corpus artifact-prefix: fuzzes one harness, its summary in <prefix>.log.
run() {
  "./tools/fuzz/$1" "$2" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -timeout=10 -max_len=131072 -print_final_stats=1 \
    -artifact_prefix="./$3_" >"$3.log" 2>&1
}
# The harnesses run side by side, one per core; their summaries follow in a fixed order.
harnesses=(vxm_reader_fuzz:vxm_corpus:vxm obj_reader_fuzz:obj_corpus:obj
           mtl_reader_fuzz:mtl_corpus:mtl tds_reader_fuzz:tds_corpus:tds
           physics_chunk_fuzz:phs_corpus:phs collider_chunk_fuzz:col_corpus:col
           scenario_chunk_fuzz:scn_corpus:scn proxy_clipboard_fuzz:pxc_corpus:pxc
           man1_chunk_fuzz:man_corpus:man mmd1_chunk_fuzz:mmd_corpus:mmd
           material_library_fuzz:mlb_corpus:mlb texture_picture_fuzz:pic_corpus:pic)
jobs=$(nproc)
failed=0
for ((i = 0; i < ${#harnesses[@]}; i += jobs)); do
  pids=()
  for entry in "${harnesses[@]:i:jobs}"; do
    IFS=: read -r harness corpus prefix <<<"$entry"
    run "$harness" "$corpus" "$prefix" &
    pids+=($!)
  done
  for j in "${!pids[@]}"; do
    IFS=: read -r harness corpus prefix <<<"${harnesses[i + j]}"
    rc=0
    wait "${pids[j]}" || rc=$?
    echo "== $harness (exit $rc)"
    tail -n 25 "$prefix.log"
    [ "$rc" -eq 0 ] || failed=1
  done
done
exit "$failed"
