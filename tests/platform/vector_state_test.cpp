#include "platform/vector_state.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>

namespace {

// Whether the processor reports which register states are in use (XGETBV with ECX = 1).
bool CanReadStateInUse() {
  unsigned a, b, c, d;
  if (!__builtin_cpu_supports("avx") || !__get_cpuid_count(0xD, 1, &a, &b, &c, &d)) return false;
  return (a >> 2) & 1;
}

bool UpperHalvesInUse() {
  unsigned lo, hi;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (lo >> 2) & 1;  // bit 2: the AVX state
}

TEST(VectorState, ClearingMarksTheUpperHalvesUnused) {
  if (!CanReadStateInUse()) GTEST_SKIP() << "the processor does not report the state in use";
  asm volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");  // as library code may leave it
  ASSERT_TRUE(UpperHalvesInUse());
  ClearUpperVectorState();
  EXPECT_FALSE(UpperHalvesInUse());
}

}  // namespace
#else
TEST(VectorState, ClearingIsHarmless) { ClearUpperVectorState(); }
#endif
