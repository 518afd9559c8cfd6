#pragma once
// A full disk, as far as this process sees it, for whatever user runs the tests: while a
// FileSizeLimit lives, every write that would make a file longer than the limit fails (EFBIG,
// "File too large"), after the bytes below the limit were written, as on a disk that fills up.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit_), 0);
    rlimit small = old_limit_;
    small.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int) = nullptr;
};
