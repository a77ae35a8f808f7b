#pragma once

// A hash map from 64-bit keys to 32-bit values of -1 and up, kept in one flat table of 12-byte
// slots (open addressing, linear probing), for the mesh operations that look up millions of
// edges or cells in a row: no allocation per entry and one cache line per look-up, where a
// node-based map costs two and several times the memory.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/large_memory.h"

class TFlatIndexMap {
 public:
  TFlatIndexMap() = default;
  explicit TFlatIndexMap(size_t Expected) { Reserve(Expected); }

  // Room for Expected entries without growing.
  void Reserve(size_t Expected) {
    size_t Capacity = 16;
    while (Capacity * 4 < (Expected + 1) * 5) Capacity *= 2;
    if (Capacity > FSlots.size()) Rehash(Capacity);
  }

  size_t Size() const { return FSize; }

  // The value stored for Key, or nullptr.
  const int32_t* Find(uint64_t Key) const {
    if (FSlots.empty()) return nullptr;
    for (size_t i = Slot(Key);; i = (i + 1) & FMask) {
      const TSlot& s = FSlots[i];
      if (s.Value == Free) return nullptr;
      if (s.Is(Key)) return &s.Value;
    }
  }

  // The value of Key, made Value (-1 or more) when the key is new; true when it was new.
  std::pair<int32_t*, bool> TryEmplace(uint64_t Key, int32_t Value) {
    // At most four entries in five slots.
    if ((FSize + 1) * 5 > FSlots.size() * 4) Rehash(FSlots.empty() ? 16 : FSlots.size() * 2);
    for (size_t i = Slot(Key);; i = (i + 1) & FMask) {
      TSlot& s = FSlots[i];
      if (s.Value == Free) {
        s = {static_cast<uint32_t>(Key), static_cast<uint32_t>(Key >> 32), Value};
        ++FSize;
        return {&s.Value, true};
      }
      if (s.Is(Key)) return {&s.Value, false};
    }
  }

 private:
  static constexpr int32_t Free = std::numeric_limits<int32_t>::min();
  struct TSlot {
    uint32_t Low = 0, High = 0;
    int32_t Value = Free;
    bool Is(uint64_t Key) const {
      return Low == static_cast<uint32_t>(Key) && High == static_cast<uint32_t>(Key >> 32);
    }
  };

  size_t Slot(uint64_t Key) const {
    // Mixes the bits, so that keys made of two small indices spread over the table.
    Key ^= Key >> 33;
    Key *= 0xFF51AFD7ED558CCDull;
    Key ^= Key >> 33;
    return static_cast<size_t>(Key) & FMask;
  }

  void Rehash(size_t Capacity) {
    std::vector<TSlot> Old;
    Old.swap(FSlots);
    // A big table is hit at random: huge pages spare a TLB miss on nearly every look-up.
    ReserveLarge(FSlots, Capacity);
    FSlots.resize(Capacity);
    FMask = Capacity - 1;
    FSize = 0;
    for (const TSlot& s : Old)
      if (s.Value != Free) TryEmplace(uint64_t{s.High} << 32 | s.Low, s.Value);
  }

  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FSize = 0;
};
