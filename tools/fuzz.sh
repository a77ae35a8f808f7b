#!/usr/bin/env bash
# The fuzz campaigns, for a developer who changed a reader: builds the libFuzzer harnesses of
# the readers of outside input with clang (in build-fuzz/), writes their seed corpora from the
# project's own writers and fixtures, and fuzzes each for a bounded time. Skips, with a note,
# when clang or its libFuzzer runtime is missing. FUZZ_SECONDS sets the time per harness
# (default 20). A finding is saved in tools/fuzz/regressions/<name>/: mend the reader and commit
# the file, and the test command's replay of that harness runs it from then on.
# Usage: tools/fuzz.sh [harness...]: the harnesses named (as in tools/fuzz/harnesses.txt), all
# without a name. FUZZ_JOBS sets how many build jobs (default 4) and campaigns (default: one a
# core) run at once.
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
# The tables name the harnesses and the seed tools; the fuzz build holds nothing else.
table() { grep -v -e '^#' -e '^[[:space:]]*$' "tools/fuzz/$1"; }
mapfile -t harness_lines < <(table harnesses.txt)
mapfile -t seed_lines < <(table seeds.txt)
if [ "$#" -gt 0 ]; then
  chosen=()
  for name in "$@"; do
    line=$(printf '%s\n' "${harness_lines[@]}" | awk -v n="$name" '$1 == n') || true
    if [ -z "$line" ]; then
      echo "fuzz: no harness $name in tools/fuzz/harnesses.txt" >&2
      exit 2
    fi
    chosen+=("$line")
  done
  harness_lines=("${chosen[@]}")
  # Only the seed tools that write a chosen harness's corpus.
  corpora=" $(printf '%s\n' "${harness_lines[@]}" | awk '{print $2}' | tr '\n' ' ')"
  chosen=()
  for line in "${seed_lines[@]}"; do
    read -r _ folders <<<"$line"
    for folder in $folders; do
      if [[ "$corpora" == *" $folder "* ]]; then
        chosen+=("$line")
        break
      fi
    done
  done
  seed_lines=("${chosen[@]}")
fi
targets=()
for line in "${harness_lines[@]}" "${seed_lines[@]}"; do
  read -r name _ <<<"$line"
  targets+=("$name")
done
cmake --build "$BUILD_DIR" -j"${FUZZ_JOBS:-4}" --target "${targets[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
harnesses=()
for line in "${harness_lines[@]}"; do
  read -r harness corpus <<<"$line"
  rm -rf "$corpus" && mkdir -p "$corpus"
  harnesses+=("$harness:$corpus:${corpus%_corpus}")
done
for line in "${seed_lines[@]}"; do
  read -r tool folders <<<"$line"
  # A tool writes every corpus it knows; those of harnesses not chosen are made for it.
  # shellcheck disable=SC2086 # the folders are separate words
  mkdir -p $folders
  # shellcheck disable=SC2086
  "./tools/fuzz/$tool" $folders
done

# harness corpus name: fuzzes one harness, its summary in <name>.log and its findings in
# tools/fuzz/regressions/<name>/.
regressions=$(cd .. && pwd)/tools/fuzz/regressions
run() {
  mkdir -p "$regressions/$3"
  "./tools/fuzz/$1" "$2" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -timeout=10 -max_len=131072 -print_final_stats=1 \
    -artifact_prefix="$regressions/$3/" >"$3.log" 2>&1
}
# The harnesses run side by side, one per core; their summaries follow in a fixed order.
touch campaign.stamp
jobs=${FUZZ_JOBS:-$(nproc)}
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
# The folders of harnesses that found nothing go again; the findings are listed.
find "$regressions" -mindepth 1 -type d -empty -delete
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings, saved for the replay:"
  find "$regressions" -type f -newer campaign.stamp | sed 's/^/  /'
fi
exit "$failed"
