#include "model/record_fingerprints.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "common/parallel_ranges.h"

namespace {

// The high and the low half of a 128-bit product, folded: a cheap mix in which every input bit
// reaches every output bit.
uint64_t FoldedProduct(uint64_t A, uint64_t B) {
  const unsigned __int128 R = static_cast<unsigned __int128>(A) * B;
  return static_cast<uint64_t>(R >> 64) ^ static_cast<uint64_t>(R);
}

uint64_t LoadRecordWord(const std::byte* At) {
  uint64_t V;
  std::memcpy(&V, At, sizeof V);
  return V;
}

uint32_t LoadRecordHalf(const std::byte* At) {
  uint32_t V;
  std::memcpy(&V, At, sizeof V);
  return V;
}

constexpr uint64_t kFingerprintSeeds[] = {0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull,
                                          0x8EBC6AF09C88C6E3ull, 0x589965CC75374CC3ull,
                                          0x1D8E4E27C47D124Full, 0x9E3779B97F4A7C15ull};

// One record's value: its record hash coupled with its index, so that records trading places
// change the sum.
uint64_t FingerprintOfPlace(uint64_t RecordHash, uint64_t Index) {
  return FoldedProduct(RecordHash ^ kFingerprintSeeds[4],
                       Index * kFingerprintSeeds[5] + kFingerprintSeeds[3]);
}

// Sums the placed Value(record bytes) over Count packed records of Size bytes from Base, and
// the count. The sum is the same however the array is cut between threads.
template <class F>
uint64_t SumFingerprints(const std::byte* Base, size_t Count, size_t Size, F Value) {
  std::atomic<uint64_t> Sum{Count * kFingerprintSeeds[0]};
  ParallelRanges(Count, size_t{1} << 17, [&](size_t Begin, size_t End) {
    uint64_t Part = 0;
    const std::byte* At = Base + Begin * Size;
    for (size_t i = Begin; i < End; ++i, At += Size) Part += FingerprintOfPlace(Value(At), i);
    Sum.fetch_add(Part, std::memory_order_relaxed);
  });
  return Sum.load();
}

template <class R, class F>
uint64_t SumRecordFingerprints(const std::vector<R>& Records, F Value) {
  return SumFingerprints(reinterpret_cast<const std::byte*>(Records.data()), Records.size(),
                         sizeof(R), Value);
}

}  // namespace

static_assert(sizeof(TTrigA) == 41 && offsetof(TTrigA, Selected) == 36 &&
              offsetof(TTrigA, SmoothGroups) == 37);
static_assert(sizeof(TTexturPoint) == 9 && offsetof(TTexturPoint, U) == 0);

uint64_t TriangleStructureFingerprint(const std::vector<TTrigA>& Trigs) {
  return SumRecordFingerprints(Trigs, [](const std::byte* t) {
    // Bytes 0..35 corners and texture indices, 36 the Selected byte (left out), 37..40 the
    // smoothing groups.
    const uint64_t Tail = LoadRecordHalf(t + 32) | static_cast<uint64_t>(LoadRecordHalf(t + 37))
                                                       << 32;
    return FoldedProduct(LoadRecordWord(t) ^ kFingerprintSeeds[0],
                         LoadRecordWord(t + 8) ^ kFingerprintSeeds[1]) ^
           FoldedProduct(LoadRecordWord(t + 16) ^ kFingerprintSeeds[2],
                         LoadRecordWord(t + 24) ^ kFingerprintSeeds[3]) ^
           FoldedProduct(Tail ^ kFingerprintSeeds[4], kFingerprintSeeds[5]);
  });
}

uint64_t TriangleSelectionFingerprint(const std::vector<TTrigA>& Trigs) {
  return SumRecordFingerprints(Trigs, [](const std::byte* t) {
    const uint64_t Rest = LoadRecordHalf(t + 8) | static_cast<uint64_t>(static_cast<uint8_t>(t[36]))
                                                      << 32;
    return FoldedProduct(LoadRecordWord(t) ^ kFingerprintSeeds[1], Rest ^ kFingerprintSeeds[2]);
  });
}

uint64_t TexturePointFingerprint(const TTexturPoints& Layer) {
  return SumRecordFingerprints(Layer, [](const std::byte* p) {
    return FoldedProduct(LoadRecordWord(p) ^ kFingerprintSeeds[2], kFingerprintSeeds[0]);
  });
}

uint64_t ValueBytesFingerprint(const void* Data, size_t Bytes) {
  const auto* Base = static_cast<const std::byte*>(Data);
  // Two words at a time; the bytes past the last pair are the tail.
  const size_t Pairs = Bytes / 16;
  const uint64_t Sum = SumFingerprints(Base, Pairs, 16, [](const std::byte* w) {
    return FoldedProduct(LoadRecordWord(w) ^ kFingerprintSeeds[1],
                         LoadRecordWord(w + 8) ^ kFingerprintSeeds[2]);
  });
  uint64_t Tail[2] = {0, 0};
  if (Bytes % 16 != 0) std::memcpy(Tail, Base + Pairs * 16, Bytes % 16);
  return Sum + FingerprintOfPlace(FoldedProduct(Tail[0] ^ Bytes, Tail[1] ^ kFingerprintSeeds[3]),
                                  Pairs);
}
