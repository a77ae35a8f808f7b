#pragma once

// Filling a list of a million records on several threads, in room of its own, and growing one
// piece by piece.

#include <cstddef>
#include <vector>

#include "common/parallel_ranges.h"
#include "engine/large_memory.h"

// Room for Extra more items, as ReserveLarge gives it. A list that has to move takes at least
// twice its room, so that a list grown piece by piece moves a few times only.
template <class T>
void GrowLarge(std::vector<T>& List, size_t Extra) {
  const size_t Need = List.size() + Extra;
  if (Need > List.capacity())
    ReserveLarge(List, Need > 2 * List.capacity() ? Need : 2 * List.capacity());
}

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
