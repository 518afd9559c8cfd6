#include "platform/background_release.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using background_release_detail::Held;

class Releaser {
 public:
  ~Releaser() {
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
    }
    queued_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Hand(std::unique_ptr<Held>& held) noexcept {
    std::unique_lock<std::mutex> lock(m_);
    if (!StartThread()) return;
    try {
      queue_.push_back(std::move(held));
    } catch (...) {
      return;  // held still owns the object: the caller destroys it
    }
    ++handed_;
    queued_.notify_all();
  }

  void Wait() {
    std::unique_lock<std::mutex> lock(m_);
    const std::uint64_t target = handed_;
    released_cv_.wait(lock, [&] { return released_ >= target; });
  }

 private:
  // Under m_. True when the thread runs.
  bool StartThread() noexcept {
    if (thread_.joinable()) return true;
    if (quit_) return false;
    try {
      thread_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  void Work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      queued_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      if (queue_.empty()) return;  // asked to quit, everything released
      std::unique_ptr<Held> held = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      held.reset();
      lock.lock();
      ++released_;
      released_cv_.notify_all();
    }
  }

  std::mutex m_;  // guards everything below
  std::condition_variable queued_, released_cv_;
  std::deque<std::unique_ptr<Held>> queue_;
  std::uint64_t handed_ = 0, released_ = 0;
  bool quit_ = false;
  std::thread thread_;
};

Releaser& TheReleaser() {
  static Releaser releaser;
  return releaser;
}

}  // namespace

void background_release_detail::Hand(std::unique_ptr<Held> held) noexcept {
  TheReleaser().Hand(held);
  held.reset();  // still held when it could not be queued: released here
}

void WaitForBackgroundReleases() { TheReleaser().Wait(); }
