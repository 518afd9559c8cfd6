// A quit signal that nothing serves: the program ends all the same, some seconds later, as the
// signal would have ended it unhandled; a program that serves the request is given the time, up
// to a limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/quit_signals.h"

namespace {

class QuitDeadline : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Stands for a user-interface thread that is stuck for good.
[[noreturn]] void Stuck() {
  for (;;) ::pause();
}

// Serves the quit request for `seconds`, as the window's quit sequence does, then ends with 0.
[[noreturn]] void ServeFor(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    PostponeQuitDeadline();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::_Exit(0);
}

TEST_F(QuitDeadline, AStuckProgramEndsAsTheSignalWouldHaveEndedIt) {
  for (const int signal : {SIGTERM, SIGINT}) {
    EXPECT_EXIT(
        {
          InstallQuitSignalHandlers(1);
          ::raise(signal);
          ::raise(SIGTERM);  // a second signal does not put the end off
          Stuck();
        },
        testing::KilledBySignal(signal), "")
        << strsignal(signal);
  }
}

TEST_F(QuitDeadline, AProgramServingTheRequestIsGivenTheTime) {
  EXPECT_EXIT(
      {
        InstallQuitSignalHandlers(1);
        ::raise(SIGTERM);
        ServeFor(3);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(QuitDeadline, AProgramThatNeverGetsToItsEndIsEndedAtTheLimit) {
  EXPECT_EXIT(
      {
        InstallQuitSignalHandlers(1, 2);
        ::raise(SIGTERM);
        ServeFor(30);
      },
      testing::KilledBySignal(SIGTERM), "");
}

TEST_F(QuitDeadline, WithoutASignalThereIsNoDeadline) {
  EXPECT_EXIT(
      {
        InstallQuitSignalHandlers(1);
        PostponeQuitDeadline();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
