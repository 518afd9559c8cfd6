#pragma once
// A machine with the memory a test gives it, as the program reads the kernel's reports: a folder
// holding proc/... and sys/... files in place of the system's own, in use while it lives.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/machine_memory.h"
#include "support/temp_dir.h"

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

class FakeMachine {
 public:
  // available: the kernel's estimate (MemAvailable); swapFree: free swap. No control group and no
  // address-space limit.
  FakeMachine(std::uint64_t available, std::uint64_t swapFree) : available_(available), swapFree_(swapFree) {
    WriteMemoryReport(true);
    Write("proc/self/cgroup", "0::/\n");
    Write("proc/self/limits", "Limit                     Soft Limit           Hard Limit           Units     \n"
                              "Max address space         unlimited            unlimited            bytes     \n");
    Write("proc/self/status", "Name:\tvelune4\nVmSize:\t  500000 kB\n");
    SetMachineFilesRoot(root_.Path());
  }
  // The machine before comes back (the system's, or another test machine's).
  ~FakeMachine() { SetMachineFilesRoot(before_); }
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  // The process runs in the unified hierarchy's group path, which may use `limit` ("max": none)
  // and uses `use`, `inactiveFile` of it file cache that can be dropped.
  void InControlGroup(const std::string& path, const std::string& limit, std::uint64_t use,
                      std::uint64_t inactiveFile = 0) {
    Write("proc/self/cgroup", "0::" + path + "\n");
    Group("sys/fs/cgroup" + path, "memory.max", limit, "memory.current", use, "inactive_file", inactiveFile);
  }
  // A group of the unified hierarchy above (or at) the process's: its limit and use.
  void GroupAbove(const std::string& path, const std::string& limit, std::uint64_t use) {
    Group("sys/fs/cgroup" + path, "memory.max", limit, "memory.current", use, "inactive_file", 0);
  }
  // The process in the older hierarchy's memory group path (listed after other controllers).
  void InMemoryGroup(const std::string& path, std::uint64_t limit, std::uint64_t use,
                     std::uint64_t inactiveFile = 0) {
    Write("proc/self/cgroup", "5:cpu,cpuacct:/other\n4:memory:" + path + "\n0::/\n");
    Group("sys/fs/cgroup/memory" + path, "memory.limit_in_bytes", std::to_string(limit),
          "memory.usage_in_bytes", use, "total_inactive_file", inactiveFile);
  }
  // An address-space limit (ulimit -v) of `limit` bytes, of which `mapped` are mapped.
  void LimitAddressSpace(std::uint64_t limit, std::uint64_t mapped) {
    Write("proc/self/limits", "Limit                     Soft Limit           Hard Limit           Units     \n"
                              "Max open files            1024                 4096                 files     \n"
                              "Max address space         " +
                                  std::to_string(limit) + "           unlimited            bytes     \n");
    Write("proc/self/status", "Name:\tvelune4\nVmPeak:\t 9999999 kB\nVmSize:\t" + Kilobytes(mapped));
  }
  // The process has count threads of the toolkit's thread pool ("Thread (pooled)") beside its own.
  void ToolkitThreads(int count) {
    std::filesystem::remove_all(root_.File("proc/self/task"));
    Write("proc/self/task/1/comm", "velune4\n");
    for (int i = 0; i < count; ++i) Write("proc/self/task/" + std::to_string(100 + i) + "/comm", "Thread (pooled)\n");
  }
  // A kernel too old to estimate the available memory: it reports MemFree (half of it) and Cached
  // (a quarter of it) only.
  void WithoutEstimate() { WriteMemoryReport(false); }
  // Takes a file of the machine away.
  void Remove(const std::string& file) { std::filesystem::remove(root_.File(file)); }

 private:
  static std::string Kilobytes(std::uint64_t bytes) { return std::to_string(bytes / 1024) + " kB\n"; }
  void WriteMemoryReport(bool estimate) {
    Write("proc/meminfo", "MemTotal:       " + Kilobytes(64 * kGiB) + "MemFree:        " + Kilobytes(available_ / 2) +
                              (estimate ? "MemAvailable:   " + Kilobytes(available_) : "") + "Buffers:        " +
                              Kilobytes(kMiB) + "Cached:         " + Kilobytes(available_ / 4) +
                              "SwapCached:     " + Kilobytes(kMiB) + "SwapTotal:      " + Kilobytes(swapFree_) +
                              "SwapFree:       " + Kilobytes(swapFree_));
  }
  void Write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(root_.File(file)).parent_path());
    WriteTextFile(root_.File(file), text);
  }
  void Group(const std::string& folder, const char* limitFile, const std::string& limit, const char* useFile,
             std::uint64_t use, const std::string& inactiveKey, std::uint64_t inactive) {
    Write(folder + "/" + limitFile, limit + "\n");
    Write(folder + "/" + useFile, std::to_string(use) + "\n");
    Write(folder + "/memory.stat", "anon 1000\nactive_file 7\n" + inactiveKey + " " + std::to_string(inactive) + "\n");
  }
  std::string before_ = MachineFilesRoot();
  std::uint64_t available_, swapFree_;
  TempDir root_;
};
