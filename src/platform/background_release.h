#pragma once
// Large memory given back on a thread of its own.
//
// Giving back gigabytes to the system takes a tenth of a second or more; a bake that ends (or is
// cancelled) hands its maps over here instead, so that it ends at once. A caller about to take
// that much memory again first waits for the releases handed over before it, so that no more
// memory is held at once than when everything was released on the spot.
#include <memory>
#include <type_traits>
#include <utility>

namespace background_release_detail {

struct Held {
  virtual ~Held() = default;
};

template <class T>
struct HeldValue final : Held {
  explicit HeldValue(T&& v) : value(std::move(v)) {}
  T value;
};

// Queues the object for destruction on the release thread (started at the first call, joined when
// the program ends, after it has released everything queued); destroys it here when that thread
// or the queue's memory cannot be had.
void Hand(std::unique_ptr<Held> held) noexcept;

}  // namespace background_release_detail

// Moves value into a holder that the release thread destroys soon, and leaves value empty (as a
// default-made T). When not even the holder can be had, value is left as it is, for its owner to
// release as before.
template <class T>
void ReleaseInBackground(T& value) noexcept {
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_default_constructible_v<T>);
  std::unique_ptr<background_release_detail::Held> held;
  try {
    held = std::make_unique<background_release_detail::HeldValue<T>>(std::move(value));
  } catch (...) {
    return;
  }
  value = T();
  background_release_detail::Hand(std::move(held));
}

// Hands value to ReleaseInBackground when the scope ends, however it ends.
template <class T>
struct ReleaseInBackgroundAtEnd {
  explicit ReleaseInBackgroundAtEnd(T& v) : value(v) {}
  ReleaseInBackgroundAtEnd(const ReleaseInBackgroundAtEnd&) = delete;
  ReleaseInBackgroundAtEnd& operator=(const ReleaseInBackgroundAtEnd&) = delete;
  ~ReleaseInBackgroundAtEnd() { ReleaseInBackground(value); }
  T& value;
};

// Memory freed in bulk stays with the process for its next allocations; the release thread gives
// it back to the system once freeing has been quiet for a quarter of a second after each release,
// and after this call for what was freed elsewhere.
void ReturnFreedMemorySoon() noexcept;
// Returns when everything handed over before the call has been destroyed.
void WaitForBackgroundReleases();
// WaitForBackgroundReleases, then what was freed goes back to the system at once, on the calling
// thread, so that the system's figures count it as free.
void ReturnReleasedMemoryNow();
