#include <gtest/gtest.h>

#include "platform/malloc_arenas.h"
#include "platform/ui_hooks.h"

// Sanitizer defaults for every test program: a failed huge allocation throws std::bad_alloc (as in
// a normal build) instead of aborting, so out-of-memory paths can be tested. Leak checking is off
// because Qt keeps process-lifetime caches.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:detect_leaks=0";
}
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

int main(int argc, char** argv) {
  BoundMallocAddressSpace();  // as the program (no effect under a sanitizer's own allocator)
  ::testing::InitGoogleTest(&argc, argv);
  // Warnings go to the record that the tests inspect, not to a dialog.
  SetWarningHandler(nullptr);
  return RUN_ALL_TESTS();
}
