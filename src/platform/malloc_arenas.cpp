#include "platform/malloc_arenas.h"

#include <malloc.h>

namespace {
// The main arena and one that every other thread shares: the program's threads allocate large
// buffers now and then, not small ones all the time, so they rarely wait for each other.
constexpr int kArenas = 2;
}  // namespace

void BoundMallocArenas() noexcept { mallopt(M_ARENA_MAX, kArenas); }
