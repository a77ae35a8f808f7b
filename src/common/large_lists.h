#pragma once

// Filling a list of a million records on several threads, in room of its own.

#include <cstddef>
#include <vector>

#include "common/parallel_ranges.h"
#include "engine/large_memory.h"

// List becomes Count default items in room from ReserveLarge, its fresh pages cleared on several
// threads; Fill(Begin, End) then sets ranges of them on several threads, each range at least
// MinPerRange items (one range, on the calling thread, for a short list).
template <class T, class F>
void FillLargeList(std::vector<T>& List, size_t Count, size_t MinPerRange, const F& Fill,
                   TSectionPlace Place = {}) {
  List.clear();
  ReserveLarge(List, Count);
  PopulateLargeBlock(List.data(), Count * sizeof(T));
  List.resize(Count);
  ParallelRanges(Count, MinPerRange, Fill, Place);
}

// List becomes Count items, item I being Make(I), made on several threads for a long list.
template <class T, class F>
void MakeLargeList(std::vector<T>& List, size_t Count, size_t MinPerRange, const F& Make,
                   TSectionPlace Place = {}) {
  FillLargeList(
      List, Count, MinPerRange,
      [&List, &Make](size_t Begin, size_t End) {
        T* items = List.data();
        for (size_t i = Begin; i < End; ++i) items[i] = Make(i);
      },
      Place);
}
