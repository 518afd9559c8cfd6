#include "platform/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

int HardwareThreads() { return std::max(1, int(std::thread::hardware_concurrency())); }

// Waking a sleeping thread costs a few hundred microseconds on some machines (virtual ones above
// all), while the loops of one task follow each other within microseconds: a thread that waits
// first checks for a while, giving up its processor between checks, before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(200);

template <class Ready>
bool SpinUntil(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::yield();
  }
  return true;
}

class Pool {
 public:
  ~Pool() {
    std::lock_guard<std::mutex> run(run_mutex_);
    StopThreads();
  }

  int Size() {
    std::lock_guard<std::mutex> lock(m_);
    return wanted_;
  }

  int Started() const { return started_.load(std::memory_order_relaxed); }

  void Resize(int count) {
    std::lock_guard<std::mutex> run(run_mutex_);
    StopThreads();
    std::lock_guard<std::mutex> lock(m_);
    wanted_ = count < 1 ? HardwareThreads() : count;
  }

  // False when another loop holds the pool (or it has no thread): the caller runs the loop itself.
  bool Run(std::size_t count, const std::function<void(std::size_t)>& body,
           const std::function<void()>& poll, int poll_ms) {
    std::unique_lock<std::mutex> run(run_mutex_, std::try_to_lock);
    if (!run.owns_lock() || !StartThreads()) return false;
    {
      std::lock_guard<std::mutex> lock(m_);
      body_ = &body;
      count_ = count;
      next_.store(0, std::memory_order_relaxed);
      abort_.store(false, std::memory_order_relaxed);
      error_ = nullptr;
      active_.store(int(threads_.size()), std::memory_order_relaxed);
      // Publishes the loop to the threads that spin as well as to those that sleep.
      generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    wake_.notify_all();
    std::exception_ptr poll_error;
    auto call_poll = [&] {
      if (!poll || poll_error) return;
      try {
        poll();
      } catch (...) {
        poll_error = std::current_exception();
        abort_.store(true, std::memory_order_relaxed);
      }
    };
    if (!SpinUntil([this] { return active_.load(std::memory_order_acquire) == 0; })) {
      std::unique_lock<std::mutex> lock(m_);
      const auto interval = std::chrono::milliseconds(std::max(poll_ms, 1));
      const auto finished = [this] { return active_.load(std::memory_order_acquire) == 0; };
      while (!finished()) {
        if (done_.wait_for(lock, interval, finished)) break;
        lock.unlock();
        call_poll();
        lock.lock();
      }
    }
    call_poll();
    std::exception_ptr error;
    {
      std::lock_guard<std::mutex> lock(m_);
      error = error_ ? error_ : poll_error;
      error_ = nullptr;
      body_ = nullptr;
    }
    if (error) std::rethrow_exception(error);
    return true;
  }

 private:
  // Under run_mutex_. True when at least one thread runs.
  bool StartThreads() {
    if (!threads_.empty()) return true;
    int wanted;
    {
      std::lock_guard<std::mutex> lock(m_);
      if (wanted_ == 0) wanted_ = HardwareThreads();
      wanted = wanted_;
      quit_.store(false, std::memory_order_relaxed);
    }
    threads_.reserve(std::size_t(wanted));
    try {
      for (int i = 0; i < wanted; ++i) {
        // Each thread first catches up with the generation so far, so it waits for the next loop.
        const std::uint64_t start = generation_.load(std::memory_order_relaxed);
        threads_.emplace_back([this, start] { Work(start); });
      }
    } catch (const std::system_error&) {
      // The system gives no more threads: the loops make do with those it gave.
    }
    started_.store(int(threads_.size()), std::memory_order_relaxed);
    return !threads_.empty();
  }

  // Under run_mutex_.
  void StopThreads() {
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    started_.store(0, std::memory_order_relaxed);
  }

  void Work(std::uint64_t seen) {
    for (;;) {
      const auto woken = [&] {
        return quit_.load(std::memory_order_acquire) || generation_.load(std::memory_order_acquire) != seen;
      };
      if (!SpinUntil(woken)) {
        std::unique_lock<std::mutex> lock(m_);
        wake_.wait(lock, woken);
      }
      if (quit_.load(std::memory_order_acquire)) return;
      seen = generation_.load(std::memory_order_acquire);
      while (!abort_.load(std::memory_order_relaxed)) {
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) break;
        try {
          (*body_)(i);
        } catch (...) {
          std::lock_guard<std::mutex> lock(m_);
          if (!error_) error_ = std::current_exception();
          abort_.store(true, std::memory_order_relaxed);
        }
      }
      if (active_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Under the lock, so that a caller about to sleep sees the count or gets the notice.
        std::lock_guard<std::mutex> lock(m_);
        done_.notify_all();
      }
    }
  }

  std::mutex run_mutex_;  // held by the loop that owns the pool
  std::mutex m_;          // guards everything below; the atomics are also read without it
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  std::atomic<int> started_{0};  // threads_.size(), for readers that do not own the pool
  int wanted_ = 0;  // 0: not chosen yet
  // Written under m_, read by spinning threads without it.
  std::atomic<bool> quit_{false};
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> active_{0};  // threads still in the current loop
  const std::function<void(std::size_t)>* body_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> abort_{false};
  std::exception_ptr error_;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

int ThreadCount() {
  const int n = ThePool().Size();
  return n > 0 ? n : HardwareThreads();
}

void SetThreadCount(int count) { ThePool().Resize(count); }

int PoolThreadsToStart() { return std::max(ThreadCount() - ThePool().Started(), 0); }

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const std::function<void()>& poll, int poll_ms) {
  if (count == 0) {
    if (poll) poll();
    return;
  }
  if ((count > 1 || poll) && ThePool().Run(count, body, poll, poll_ms)) return;
  // The pool is busy: the same bodies, one after another here.
  for (std::size_t i = 0; i < count; ++i) {
    body(i);
    if (poll) poll();
  }
}
