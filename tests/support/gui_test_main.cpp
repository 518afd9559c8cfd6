#include <gtest/gtest.h>


#include "platform/malloc_arenas.h"
#include "platform/ui_hooks.h"
#include "ui/application.h"

// As in test_main.cpp: failed huge allocations throw, leak checking is off (Qt's caches).
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:detect_leaks=0";
}
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

// Window tests: one application object for the program, on the X server that `make test` starts.
// Listing the tests (at build time, without a display) needs no application object.
int main(int argc, char** argv) {
  BoundMallocAddressSpace();  // as the program (no effect under a sanitizer's own allocator)
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  TApplication app(argc, argv);  // the program's own
  SetWarningHandler(nullptr);
  return RUN_ALL_TESTS();
}
