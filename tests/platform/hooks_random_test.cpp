/*
 * Tests the process-wide warning and event hooks, the seeded random source and the
 * environment-based path helpers. The warning record and both handlers are global, so each test
 * clears the record first and sets the handler back to nullptr before it ends, leaving the default
 * that writes to stderr for the tests after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/os_paths.h"
#include "platform/random.h"
#include "platform/ui_hooks.h"

namespace {

TEST(Warnings, AreRecordedWhateverTheHandler) {
  ClearWarnings();
  ShowWarning("first");
  std::vector<std::string> shown;
  // Only warnings raised after this handler is set reach it, while the record also keeps the
  // earlier one.
  SetWarningHandler([&](const std::string& m) { shown.push_back(m); });
  ShowWarning("second");
  SetWarningHandler(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"second"});
  EXPECT_EQ(RecordedWarnings(), (std::vector<std::string>{"first", "second"}));
  ClearWarnings();
  EXPECT_TRUE(RecordedWarnings().empty());
}

TEST(Warnings, DefaultHandlerPrintsToStderr) {
  ClearWarnings();
  testing::internal::CaptureStderr();
  ShowWarning("disk full");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: disk full\n");
  ClearWarnings();
}

TEST(Warnings, MayComeFromSeveralThreads) {
  ClearWarnings();
  // A silent handler keeps the 200 warnings off stderr, and they are still recorded.
  SetWarningHandler([](const std::string&) {});
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) ShowWarning("w");
    });
  for (auto& t : threads) t.join();
  SetWarningHandler(nullptr);
  // Four threads of 50 warnings each make 200 entries, so no warning raised concurrently is lost
  // from the record.
  EXPECT_EQ(RecordedWarnings().size(), 200u);
  ClearWarnings();
}

TEST(ProcessPendingEvents, CallsTheInstalledHandler) {
  ProcessPendingEvents();  // none installed: nothing happens
  int calls = 0;
  SetProcessEventsHandler([&] { ++calls; });
  ProcessPendingEvents();
  ProcessPendingEvents();
  SetProcessEventsHandler(nullptr);
  ProcessPendingEvents();
  EXPECT_EQ(calls, 2);
}

TEST(Random, IsInUnitIntervalAndReproducible) {
  RandomSeed(12345);
  std::vector<double> first;
  for (int i = 0; i < 1000; ++i) {
    const double v = RandomDouble();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    first.push_back(v);
  }
  RandomSeed(12345);
  for (double v : first) ASSERT_EQ(RandomDouble(), v);
  double sum = 0;
  for (double v : first) sum += v;
  // The mean of 1000 uniform draws has a standard deviation of about 0.29 / 31.6, roughly 0.009,
  // so 0.05 leaves a wide margin, and the fixed seed gives the same sum on every run.
  EXPECT_NEAR(sum / 1000, 0.5, 0.05);
}

TEST(Random, SeedRestartsTheSequence) {
  RandomGenerator g(7);
  const std::uint64_t a = g.NextBits();
  const std::uint64_t b = g.NextBits();
  EXPECT_NE(a, b);
  g.Seed(7);
  EXPECT_EQ(g.NextBits(), a);
  RandomGenerator zero(0);  // a zero seed still gives a working generator
  EXPECT_NE(zero.NextBits(), zero.NextBits());
  EXPECT_NE(RandomGenerator(8).NextBits(), a);
}

TEST(OsPaths, ConfigDirectoryFollowsTheEnvironment) {
  // Pointers from getenv may not survive setenv, so their text is copied into strings before the
  // variables change.
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  const char* old_home = std::getenv("HOME");
  const std::string saved_xdg = old_xdg ? old_xdg : "";
  const std::string saved_home = old_home ? old_home : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg/", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(UserConfigDirectory(), "/tmp/cfg");
  setenv("XDG_CONFIG_HOME", "relative", 1);
  // A relative XDG_CONFIG_HOME is ignored and HOME plus /.config is used instead, while the
  // absolute one above came back without its trailing slash.
  EXPECT_EQ(UserConfigDirectory(), "/home/u/.config");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(UserConfigDirectory(), "");
  // Only the variables that existed are restored, and those that were absent stay unset.
  if (old_xdg) setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
}

TEST(OsPaths, ExecutableBaseNameIsThisProgram) { EXPECT_EQ(ExecutableBaseName(), "test_platform"); }

}  // namespace
