#include <gtest/gtest.h>

#include "platform/ui_hooks.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Warnings go to the record that the tests inspect, not to a dialog.
  SetWarningHandler(nullptr);
  return RUN_ALL_TESTS();
}
