// Memory given back on the release thread: handed objects are destroyed there, the caller's value
// is left empty, and a wait returns only once everything handed before it is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/background_release.h"

namespace {

// Records the thread that destroys it; the destructor may be held back by the test.
struct Probe {
  struct Shared {
    std::atomic<bool> hold{false};
    std::atomic<int> destroyed{0};
    std::atomic<std::thread::id> by{};
  };
  Shared* shared = nullptr;
  Probe() noexcept = default;
  explicit Probe(Shared& s) noexcept : shared(&s) {}
  Probe(Probe&& o) noexcept : shared(o.shared) { o.shared = nullptr; }
  Probe& operator=(Probe&& o) noexcept {
    std::swap(shared, o.shared);
    return *this;
  }
  ~Probe() {
    if (!shared) return;
    while (shared->hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    shared->by.store(std::this_thread::get_id());
    shared->destroyed.fetch_add(1);
  }
};

TEST(BackgroundRelease, ObjectsAreDestroyedOnTheReleaseThreadAndTheValueLeftEmpty) {
  std::vector<double> big(1 << 20, 1.0);
  ReleaseInBackground(big);
  EXPECT_TRUE(big.empty());

  Probe::Shared shared;
  Probe probe(shared);
  ReleaseInBackground(probe);
  EXPECT_EQ(probe.shared, nullptr);
  WaitForBackgroundReleases();
  EXPECT_EQ(shared.destroyed.load(), 1);
  EXPECT_NE(shared.by.load(), std::this_thread::get_id());
}

TEST(BackgroundRelease, WaitReturnsOnlyWhenEverythingHandedBeforeIsGone) {
  Probe::Shared first, second;
  first.hold = true;
  Probe a(first), b(second);
  ReleaseInBackground(a);
  ReleaseInBackground(b);
  std::atomic<bool> waited{false};
  std::thread waiter([&] {
    WaitForBackgroundReleases();
    waited = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(waited.load());
  EXPECT_EQ(first.destroyed.load() + second.destroyed.load(), 0);
  first.hold = false;
  waiter.join();
  EXPECT_EQ(first.destroyed.load(), 1);
  EXPECT_EQ(second.destroyed.load(), 1);
}

}  // namespace
