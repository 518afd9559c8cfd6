#pragma once
// A machine with less memory, for the checked allocations (bitmaps, depth maps, shadow maps).
#include <cstddef>

#include "platform/background_release.h"
#include "platform/checked_alloc.h"

// While it lives, the checked allocations may take `room` bytes more than they hold when it is made
// (once the memory handed to the background release has gone back); then no limit again.
class MemoryLimit {
 public:
  explicit MemoryLimit(std::size_t room) {
    WaitForBackgroundReleases();
    SetCheckedBytesLimit(CheckedBytesHeld() + room);
  }
  ~MemoryLimit() { SetCheckedBytesLimit(std::size_t(-1)); }
  MemoryLimit(const MemoryLimit&) = delete;
  MemoryLimit& operator=(const MemoryLimit&) = delete;
};
