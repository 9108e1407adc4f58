// What every fuzz target shares: an invariant that fails ends the run as a
// crash, with what failed, so libFuzzer keeps the input that shows it.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      fprintf(stderr, "invariant failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      abort();                                                                           \
    }                                                                                    \
  } while (0)
