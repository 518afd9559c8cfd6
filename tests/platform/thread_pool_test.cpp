// The pool of worker threads: every index once, the calling thread polls, failures come back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/thread_pool.h"

namespace {

// Restores the default thread count after each test.
class ThreadPoolTest : public ::testing::Test {
 protected:
  // SetThreadCount(0) restores the default count, the hardware concurrency but at least 1, so no
  // test inherits another's thread count.
  void TearDown() override { SetThreadCount(0); }
};

TEST_F(ThreadPoolTest, EveryIndexRunsOnceWhateverTheThreadCount) {
  for (int threads : {1, 2, 8}) {
    SetThreadCount(threads);
    EXPECT_EQ(ThreadCount(), threads);
    // A count of 0 runs no body, 7 is below the largest thread count, and 1000 gives every thread
    // many indices.
    for (std::size_t count : {0u, 1u, 7u, 1000u}) {
      std::vector<std::atomic<int>> runs(count);
      // Atomic counters are needed because bodies run on several threads at once; a plain int
      // could lose increments and hide a duplicate run.
      ParallelFor(count, [&](std::size_t i) { runs[i].fetch_add(1); });
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << threads << " " << i;
    }
  }
  SetThreadCount(0);
  EXPECT_EQ(ThreadCount(), std::max(1, int(std::thread::hardware_concurrency())));
}

TEST_F(ThreadPoolTest, PollRunsOnTheCallingThreadWhileTheBodiesRun) {
  SetThreadCount(4);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> release{false};
  std::atomic<int> polls{0};
  std::atomic<bool> bodyOnCaller{false};
  // The bodies spin until the poll has run three times. The loop can therefore finish only if
  // ParallelFor keeps calling the poll on the calling thread while all four bodies are busy
  // elsewhere. Any body run on the caller is flagged.
  ParallelFor(
      4,
      [&](std::size_t) {
        if (std::this_thread::get_id() == caller) bodyOnCaller = true;
        while (!release.load()) std::this_thread::yield();
      },
      [&] {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        if (++polls >= 3) release = true;
      },
      1);
  EXPECT_FALSE(bodyOnCaller.load());
  EXPECT_GE(polls.load(), 3);
}

TEST_F(ThreadPoolTest, TheFirstFailureComesBackAndLaterBodiesAreSkipped) {
  SetThreadCount(2);
  std::atomic<int> ran{0};
  EXPECT_THROW(ParallelFor(1000,
                           [&](std::size_t i) {
                             // ran counts every body that starts. Index 3 throws, and the 200 µs
                             // sleep in the others keeps the loop from finishing before the
                             // failure is seen, so fewer than 1000 bodies may start.
                             ++ran;
                             if (i == 3) throw std::runtime_error("body");
                             std::this_thread::sleep_for(std::chrono::microseconds(200));
                           }),
               std::runtime_error);
  EXPECT_LT(ran.load(), 1000);
  // A failing poll stops the loop too, and the pool stays usable.
  EXPECT_THROW(ParallelFor(
                   8, [](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); },
                   [] { throw std::logic_error("poll"); }),
               std::logic_error);
  // A full loop after both failures shows that the pool still runs every index.
  std::atomic<int> after{0};
  ParallelFor(10, [&](std::size_t) { ++after; });
  EXPECT_EQ(after.load(), 10);
}

TEST_F(ThreadPoolTest, LoopsInsideBodiesAndFromOtherThreadsRunInPlace) {
  SetThreadCount(3);
  std::vector<std::atomic<int>> cells(6 * 5);
  // Each (i, j) pair owns cell i*5+j, so a count of 1 in every cell shows the inner loops neither
  // skipped nor repeated an index.
  ParallelFor(6, [&](std::size_t i) {
    ParallelFor(5, [&](std::size_t j) { cells[i * 5 + j].fetch_add(1); });
  });
  for (const auto& c : cells) EXPECT_EQ(c.load(), 1);
  // Two threads starting loops at once: both complete, each index once.
  std::vector<std::atomic<int>> a(500), b(500);
  std::thread other([&] { ParallelFor(500, [&](std::size_t i) { a[i].fetch_add(1); }); });
  ParallelFor(500, [&](std::size_t i) { b[i].fetch_add(1); });
  other.join();
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(a[i] == 1 && b[i] == 1);
}

TEST_F(ThreadPoolTest, ParallelFillWritesEveryValue) {
  SetThreadCount(4);
  // 2^18 + 3 elements, a size that does not divide evenly among 4 threads.
  std::vector<double> v((std::size_t(1) << 18) + 3, 0.0);
  ParallelFill(v.data(), v.size(), -2.0);
  for (double x : v) ASSERT_EQ(x, -2.0);
  // PartBegin(10, 3, k) splits 10 items into parts of 4, 3 and 3: the leftover item goes to the
  // first part, and k = 3 gives the end, 10.
  EXPECT_EQ(PartBegin(10, 3, 0), 0u);
  EXPECT_EQ(PartBegin(10, 3, 1), 4u);
  EXPECT_EQ(PartBegin(10, 3, 2), 7u);
  EXPECT_EQ(PartBegin(10, 3, 3), 10u);
}

TEST_F(ThreadPoolTest, ParallelCopyCopiesEveryValue) {
  SetThreadCount(4);
  for (std::size_t n : {std::size_t(0), std::size_t(5), (std::size_t(1) << 18) + 3}) {
    // dst has one extra slot holding -1, which must survive to show nothing is written past n. n =
    // 0 checks the empty copy.
    std::vector<int> src(n), dst(n + 1, -1);
    for (std::size_t i = 0; i < n; ++i) src[i] = int(i * 7 + 1);
    ParallelCopy(src.data(), n, dst.data());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(dst[i], src[i]) << i;
    EXPECT_EQ(dst[n], -1);  // nothing beyond the range
  }
}

}  // namespace
