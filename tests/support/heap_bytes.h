#pragma once
// The bytes the program holds on its heap now, to measure what a piece of work keeps.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes count every block their allocator hands out (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

inline std::size_t HeapBytesInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>

// Small blocks in the arenas plus the large ones that have pages of their own.
inline std::size_t HeapBytesInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
#endif
