#include "platform/quit_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/quit_request.h"

namespace {

// The write end as the handlers see it: -1 while there is no pipe.
std::atomic<int> wake_write_end{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

// The read end, the pipe made at the first call (it lives as long as the process).
int WakeReadEnd() {
  static const int read_end = [] {
    int ends[2];
    // Non-blocking on both ends: a handler never waits for a full pipe, a reader never for an
    // empty one.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    wake_write_end.store(ends[1]);
    return ends[0];
  }();
  return read_end;
}

// The signal that asked first (0: none yet), when it came (monotonic seconds), and the
// deadline's length and limit.
std::atomic<int> first_signal{0};
std::atomic<long long> first_signal_time{0};
std::atomic<unsigned> grace{kQuitGraceSeconds}, limit{kQuitLimitSeconds};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<long long>::is_always_lock_free,
              "read from a signal handler");

long long MonotonicSeconds() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return now.tv_sec;
}

// The deadline passed: the program ends as the signal that asked would have ended it unhandled.
void OnQuitDeadline(int) {
  const int signal = first_signal.load();
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(signal);
}

void OnQuitSignal(int signal) {
  const int saved = errno;
  RequestQuit();
  int none = 0;
  if (first_signal.compare_exchange_strong(none, signal)) {
    first_signal_time.store(MonotonicSeconds());
    ::alarm(grace.load());
  }
  const int fd = wake_write_end.load();
  if (fd >= 0) {
    // A full pipe already wakes the reader: a byte that does not fit is not needed.
    const char byte = 1;
    const ssize_t written = ::write(fd, &byte, 1);
    static_cast<void>(written);
  }
  errno = saved;
}

}  // namespace

bool InstallQuitSignalHandlers(unsigned grace_seconds, unsigned limit_seconds) noexcept {
  if (WakeReadEnd() < 0) return false;
  grace.store(std::max(1u, grace_seconds));
  limit.store(limit_seconds);
  struct sigaction deadline{};
  deadline.sa_handler = OnQuitDeadline;
  sigemptyset(&deadline.sa_mask);
  if (::sigaction(SIGALRM, &deadline, nullptr) != 0) return false;
  struct sigaction action{};
  action.sa_handler = OnQuitSignal;
  // One handler at a time, whichever of the two signals came.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGINT);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

void PostponeQuitDeadline() noexcept {
  if (first_signal.load() == 0) return;
  const long long left = (first_signal_time.load() + limit.load()) - MonotonicSeconds();
  // At the limit the deadline set last stands (alarm(0) would cancel it).
  if (left > 0) ::alarm(unsigned(std::min<long long>(left, grace.load())));
}

void CancelQuitDeadlineForTesting() noexcept {
  ::alarm(0);
  first_signal.store(0);
}

int QuitSignalFd() noexcept { return WakeReadEnd(); }

void DrainQuitSignals() noexcept {
  const int fd = WakeReadEnd();
  char buffer[64];
  while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
  }
}
