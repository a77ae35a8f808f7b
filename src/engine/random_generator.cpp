#include "engine/random_generator.h"

#include <chrono>

namespace {

// SplitMix64: tiny state, full 64-bit period, good enough statistics for colours, noise and
// jitter; nothing here is security related.
uint64_t& State() {
  static uint64_t S = 0x853c49e6748fea9bULL;
  return S;
}

uint64_t Next() {
  uint64_t Z = (State() += 0x9e3779b97f4a7c15ULL);
  Z = (Z ^ (Z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  Z = (Z ^ (Z >> 27)) * 0x94d049bb133111ebULL;
  return Z ^ (Z >> 31);
}

}  // namespace

double Random() {
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

float RandomSingle() {
  return static_cast<float>(Next() >> 40) * 0x1.0p-24f;
}

int32_t Random(int32_t Range) {
  if (Range <= 0) return 0;
  // The high 32 bits scaled by the range: no modulo bias worth speaking of, no division.
  return static_cast<int32_t>(((Next() >> 32) * static_cast<uint64_t>(Range)) >> 32);
}

void Randomize() {
  SetRandomSeed(
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

void SetRandomSeed(uint64_t Seed) {
  State() = Seed;
}
