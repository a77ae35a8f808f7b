#!/usr/bin/env python3
"""Splits a save's profile into its stages.

Reads `perf script -F tid,ip,sym` of a profile taken with DWARF stacks and counts, for the
calling thread (the first thread seen), the samples whose stack holds ROOT, each under the first
stage whose key appears in its stack: the calling thread's shares are the save's wall time. The
other threads' samples are counted apart (the work they take off it).

  VEXMO3D_BENCH_MODELS=/tmp/w66-io/grid_1000000.obj perf record -F 499 \
      --call-graph dwarf,32768 -o save_obj.data build-bench/bench/model_file_bench \
      --benchmark_filter='Save.obj/' --benchmark_min_time=2
  perf script -i save_obj.data -F tid,ip,sym | bench/save_stages.py ExportModelObjMtl \
      'normals=CalcCornerNormals|AddSingleBits|TriangleFaceNormal' 'face lines=AppendInt' ...

Measured on the 1M grid (709 x 709 points, 1,000,000 triangles, no texture coordinates) with
the writers as they were before their text was made on several threads:

  OBJ save (121 MB, 0.74-0.98 s), calling thread:
    writing to the file (kernel)                      30.5%
    v / vn lines: its own share, waiting, appending   26.5%  (made on 8 threads in rounds)
    face lines (two integers per corner)              19.1%  (one thread)
    smoothed normals of the engine copy                9.1%  (partly on several threads)
    engine copy of the model                           3.6%
    smoothing bits                                     1.4%
    the rest (buffers, group lines)                    9.9%
  X save (130 MB, 0.82-1.07 s), calling thread:
    numbers as text ("%.6f", one to_chars each)       31.1%
    strings made and joined per line                  39.2%  (temporary strings, indents)
    writing to the file (kernel)                      10.9%
    points split by texture                            7.1%  (one thread: copy and split)
    smooth normals                                     5.9%  (partly on several threads)
    integers as text (to_string)                       5.7%

After the lists were made in slices on several threads (the calling thread makes slices too
while it waits for the next one to hand on), the calling thread's own time:
  OBJ: writing to the file 32%, smoothed normals of the engine copy 25%, its share of the v / vn
       lines 17%, engine copy 10%, face lines 4%, smoothing bits 3%, waiting and handing on 3%.
  X:   writing to the file 38%, its share of the list lines 29%, copy and point split 22%
       (the comparison on several threads), waiting and handing on 11%; the smooth normals run
       on a thread of their own while the point and triangle lists are written.
"""
import collections
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    rules = [(k.split('=', 1)[0], k.split('=', 1)[1].split('|')) for k in sys.argv[2:]]
    caller = None
    own = collections.Counter()
    others = collections.Counter()
    for block in sys.stdin.read().split('\n\n'):
        lines = [line for line in block.split('\n') if line.strip()]
        if not lines:
            continue
        tid = lines[0].split()[0]
        caller = caller or tid
        frames = ' | '.join(line.strip().split(None, 1)[-1] for line in lines[1:])
        stage = next((name for name, keys in rules if any(k in frames for k in keys)), None)
        if tid == caller:
            if root in frames:
                own[stage or 'the rest'] += 1
        elif stage:
            others[stage] += 1
    total = max(1, sum(own.values()))
    print(f'calling thread within {root}: {total} samples')
    for name, count in own.most_common():
        print(f'  {name:36s} {100 * count / total:5.1f}%')
    print(f'other threads: {sum(others.values())} samples in the stages')
    for name, count in others.most_common():
        print(f'  {name:36s} {count}')


if __name__ == '__main__':
    main()
