#include "platform/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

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

void OnQuitSignal(int) {
  const int saved = errno;
  RequestQuit();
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

bool InstallQuitSignalHandlers() noexcept {
  if (WakeReadEnd() < 0) return false;
  struct sigaction action{};
  action.sa_handler = OnQuitSignal;
  // One handler at a time, whichever of the two signals came.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGINT);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

int QuitSignalFd() noexcept { return WakeReadEnd(); }

void DrainQuitSignals() noexcept {
  const int fd = WakeReadEnd();
  char buffer[64];
  while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
  }
}
