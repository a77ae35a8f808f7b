#pragma once

// The program's one uniform random generator (everything runs on the user-interface thread).
// It starts from a fixed seed, so a run is repeatable until Randomize is called; the main
// window seeds it from the clock at start-up.

#include <cstdint>

// Uniform in [0, 1).
double Random();
// Uniform 32-bit float in [0, 1) (24 random bits, so it never rounds up to 1).
float RandomSingle();
// Uniform integer in [0, Range); 0 when Range is not above 0.
int32_t Random(int32_t Range);
// Seeds the generator from the clock.
void Randomize();
// Seeds the generator with a given value (tests, repeatable runs).
void SetRandomSeed(uint64_t Seed);
