/*
 * Issues vzeroupper only when the running processor reports AVX; other builds compile an empty
 * function.
 */
#include "platform/vector_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void ZeroUpper() { _mm256_zeroupper(); }

}  // namespace

void ClearUpperVectorState() {
  if (__builtin_cpu_supports("avx")) ZeroUpper();
}
#else
void ClearUpperVectorState() {}
#endif
