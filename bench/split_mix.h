// SplitMix: the bench's random numbers. Its output is fixed by its
// definition, unlike the standard library's distributions, so a seed gives
// the same tree or disk image on every machine.
#pragma once

#include <stdint.h>

struct SplitMix {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};
