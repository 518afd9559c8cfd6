#pragma once
// A request to end the program as File > Exit would (the desktop session ends, the user presses
// Ctrl+C in the terminal). Set from a signal handler or any thread; long work (a bake, a save of
// several files) looks at it between its steps and ends early, leaving every file whole.
#include <atomic>

namespace quit_request_detail {
inline std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace quit_request_detail

// Async-signal-safe.
inline void RequestQuit() noexcept { quit_request_detail::requested.store(true); }
inline bool QuitRequested() noexcept { return quit_request_detail::requested.load(); }
// Forgets the request (tests that ask for one give the next test a program that runs on).
inline void ClearQuitRequest() noexcept { quit_request_detail::requested.store(false); }
