#include "platform/background_release.h"

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator holds freed memory in its quarantine and its own caches.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

using background_release_detail::Held;

// The C library keeps freed memory for the process's next allocations; after gigabytes of
// textures or maps went, the system should have them back.
void ReturnFreedMemoryNow() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();
#else
  malloc_trim(0);
#endif
}

// Freeing comes in bursts (a texture set, then its preview, then the maps of a bake): memory goes
// back once the burst has been quiet this long, not after every piece.
constexpr auto kQuietBeforeReturn = std::chrono::milliseconds(250);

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

  void ReturnSoon() noexcept {
    std::lock_guard<std::mutex> lock(m_);
    if (!StartThread()) return;
    returnAt_ = std::chrono::steady_clock::now() + kQuietBeforeReturn;
    returnDue_ = true;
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
      const auto woken = [&] { return quit_ || !queue_.empty(); };
      if (returnDue_) {
        if (!queued_.wait_until(lock, returnAt_, woken) && std::chrono::steady_clock::now() >= returnAt_) {
          returnDue_ = false;
          lock.unlock();
          ReturnFreedMemoryNow();
          lock.lock();
          continue;
        }
      } else {
        queued_.wait(lock, woken);
      }
      if (queue_.empty()) {
        if (quit_) return;  // everything released
        continue;           // woken early: the return is still due
      }
      std::unique_ptr<Held> held = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      held.reset();
      lock.lock();
      ++released_;
      returnAt_ = std::chrono::steady_clock::now() + kQuietBeforeReturn;
      returnDue_ = true;
      released_cv_.notify_all();
    }
  }

  std::mutex m_;  // guards everything below
  std::condition_variable queued_, released_cv_;
  std::deque<std::unique_ptr<Held>> queue_;
  std::uint64_t handed_ = 0, released_ = 0;
  bool quit_ = false;
  bool returnDue_ = false;  // freed memory goes back to the system at returnAt_
  std::chrono::steady_clock::time_point returnAt_;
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

void ReturnFreedMemorySoon() noexcept { TheReleaser().ReturnSoon(); }

void ReturnReleasedMemoryNow() {
  WaitForBackgroundReleases();
  ReturnFreedMemoryNow();
}
