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
      active_ = int(threads_.size());
      ++generation_;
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
    {
      std::unique_lock<std::mutex> lock(m_);
      const auto interval = std::chrono::milliseconds(std::max(poll_ms, 1));
      while (active_ > 0) {
        if (done_.wait_for(lock, interval, [this] { return active_ == 0; })) break;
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
      quit_ = false;
    }
    threads_.reserve(std::size_t(wanted));
    try {
      for (int i = 0; i < wanted; ++i) {
        // Each thread first catches up with the generation so far, so it waits for the next loop.
        std::uint64_t start;
        {
          std::lock_guard<std::mutex> lock(m_);
          start = generation_;
        }
        threads_.emplace_back([this, start] { Work(start); });
      }
    } catch (const std::system_error&) {
      // The system gives no more threads: the loops make do with those it gave.
    }
    return !threads_.empty();
  }

  // Under run_mutex_.
  void StopThreads() {
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  void Work(std::uint64_t seen) {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m_);
        wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
      }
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
      std::lock_guard<std::mutex> lock(m_);
      if (--active_ == 0) done_.notify_all();
    }
  }

  std::mutex run_mutex_;  // held by the loop that owns the pool
  std::mutex m_;          // guards everything below except the atomics
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  int wanted_ = 0;  // 0: not chosen yet
  bool quit_ = false;
  std::uint64_t generation_ = 0;
  int active_ = 0;  // threads still in the current loop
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
