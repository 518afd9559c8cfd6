#include "platform/malloc_arenas.h"

#include <malloc.h>
#include <sys/resource.h>

namespace {
// The main arena and one that every other thread shares: the program's threads allocate large
// buffers now and then, not small ones all the time, so they rarely wait for each other.
constexpr int kArenas = 2;
// A layer at the smallest texture size; the bakes' maps and the pictures of textures and photos
// are as large or larger. Smaller blocks, which come and go often, stay in the arenas.
constexpr int kMappedOnTheirOwn = 1 << 20;
}  // namespace

void BoundMallocAddressSpace() noexcept {
  mallopt(M_ARENA_MAX, kArenas);
  // Without a limit the allocator's own choice is faster: blocks that are reused often (the 3D
  // view's pictures) then stay in the arenas instead of being mapped anew each time.
  rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    mallopt(M_MMAP_THRESHOLD, kMappedOnTheirOwn);
}
