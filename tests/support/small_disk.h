#pragma once
// A really full disk: a test runs once more in a child process with a mount namespace of its own
// (unshare), where a file system of a given size (tmpfs) is mounted on a fresh folder that nothing
// outside the child sees. Where no such file system can be had (no unshare, no right to mount), the
// test is skipped.
//
//   TEST_F(Suite, Name) {
//     std::string disk;
//     if (!OnSmallDisk(24 << 20, disk)) return;  // here the child has run the test
//     ... the test, with disk the folder of the small file system ...
//   }
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace small_disk_detail {

// The exit status of the program args[0] (looked up in PATH), or -1 when it did not run or end.
inline int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// command, run in a mount namespace of its own with a tmpfs of `bytes` on folder.
inline std::vector<std::string> OnTmpfs(std::uint64_t bytes, const std::string& folder,
                                        const std::vector<std::string>& command) {
  std::vector<std::string> args = {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                   "mount -t tmpfs -o size=\"$1\" velune-small-disk \"$2\" || exit 125\n"
                                   "shift 2\nexec \"$@\"",
                                   "sh", std::to_string(bytes), folder};
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

}  // namespace small_disk_detail

// In the child: true, with disk the folder of the small file system. In the test's own process:
// false once the child has run the test (its failures are this test's) or the test was skipped.
inline bool OnSmallDisk(std::uint64_t bytes, std::string& disk) {
  using namespace small_disk_detail;
  if (const char* folder = std::getenv("VELUNE_SMALL_DISK")) {
    disk = folder;
    return true;
  }
  const TempDir mountPoint;
  if (Run(OnTmpfs(bytes, mountPoint.Path(), {"true"})) != 0) {
    [] { GTEST_SKIP() << "no small file system to be had here (unshare and mount -t tmpfs)"; }();
    return false;
  }
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const int status = Run(OnTmpfs(bytes, mountPoint.Path(),
                                 {"env", "VELUNE_SMALL_DISK=" + mountPoint.Path(), self,
                                  std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()}));
  EXPECT_EQ(status, 0) << "the test failed on the small disk (its output is above)";
  return false;
}
