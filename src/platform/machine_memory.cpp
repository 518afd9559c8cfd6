#include "platform/machine_memory.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <string_view>

#include "platform/thread_pool.h"

namespace {

std::string files_root;  // "" = the system's /proc and /sys
std::optional<std::uint64_t> mapped_at_start;  // at the first reading with an address-space limit

// The first line of path that starts with key, the rest of it after the key; false when there is
// none or the file cannot be read. Lines are short in every file read here.
bool FindLine(const std::string& path, std::string_view key, std::string& rest) {
  std::FILE* f = std::fopen((files_root + path).c_str(), "r");
  if (!f) return false;
  char line[512];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f)) {
    if (std::string_view(line).substr(0, key.size()) != key) continue;
    rest.assign(line + key.size());
    found = true;
  }
  std::fclose(f);
  return found;
}

// The decimal number that text starts with (after blanks), times unit; none when it starts with
// no digit (such as "max" or "unlimited").
std::optional<std::uint64_t> NumberAt(const std::string& text, std::uint64_t unit = 1) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return std::nullopt;
  const unsigned long long value = std::strtoull(p, nullptr, 10);
  if (value > UINT64_MAX / unit) return UINT64_MAX;
  return std::uint64_t(value) * unit;
}

// A line "key value [kB]" of a /proc status file, in bytes.
std::optional<std::uint64_t> KilobytesLine(const std::string& path, std::string_view key) {
  std::string rest;
  if (!FindLine(path, key, rest)) return std::nullopt;
  return NumberAt(rest, 1024);
}

// The whole of a one-number file, such as a control group's limit.
std::optional<std::uint64_t> NumberFile(const std::string& path) {
  std::string text;
  if (!FindLine(path, "", text)) return std::nullopt;
  return NumberAt(text);
}

// The kernel's estimate of memory that can be had without swapping, plus free swap.
std::uint64_t SystemRoom() {
  std::optional<std::uint64_t> available = KilobytesLine("/proc/meminfo", "MemAvailable:");
  if (!available) {
    // Kernels before 3.14 give no estimate: free memory and the caches it could reclaim.
    const auto free = KilobytesLine("/proc/meminfo", "MemFree:");
    const auto cached = KilobytesLine("/proc/meminfo", "Cached:");
    if (!free) return TMachineMemory::kUnbounded;
    available = SaturatingAdd(*free, cached.value_or(0));
  }
  return SaturatingAdd(*available, KilobytesLine("/proc/meminfo", "SwapFree:").value_or(0));
}

// The room under the memory limits of the group at path (below the controller's mount folder)
// and of each group above it, the smallest; a group without a limit bounds nothing.
std::uint64_t GroupRoom(const std::string& mount, std::string path, const char* limit_file, const char* use_file,
                        std::string_view inactive_key) {
  std::uint64_t room = TMachineMemory::kUnbounded;
  for (;;) {
    const std::string folder = mount + (path == "/" ? "" : path) + "/";
    const auto limit = NumberFile(folder + limit_file);
    const auto use = NumberFile(folder + use_file);
    if (limit && use) {
      std::string rest;
      const std::uint64_t inactive =
          FindLine(folder + "memory.stat", inactive_key, rest) ? NumberAt(rest).value_or(0) : 0;
      room = std::min(room, SaturatingSub(*limit, SaturatingSub(*use, inactive)));
    }
    if (path.empty() || path == "/") break;
    const std::size_t slash = path.rfind('/');
    path.resize(slash == 0 ? 1 : slash);
  }
  return room;
}

// Whether a comma-separated controller list ("cpu,cpuacct") holds the memory controller.
bool ListsMemory(std::string_view controllers) {
  while (!controllers.empty()) {
    const std::size_t comma = controllers.find(',');
    if (controllers.substr(0, comma) == "memory") return true;
    if (comma == std::string_view::npos) break;
    controllers.remove_prefix(comma + 1);
  }
  return false;
}

// The room under the control groups that /proc/self/cgroup names: the unified hierarchy's
// ("0::path", memory.max) and the memory controller's of the older one ("n:...memory...:path",
// memory.limit_in_bytes), whichever the system has.
std::uint64_t ControlGroupRoom() {
  std::FILE* f = std::fopen((files_root + "/proc/self/cgroup").c_str(), "r");
  if (!f) return TMachineMemory::kUnbounded;
  std::uint64_t room = TMachineMemory::kUnbounded;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const std::size_t first = text.find(':'), second = text.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    const std::string_view controllers = text.substr(first + 1, second - first - 1);
    const std::string path(text.substr(second + 1));
    // A group outside this process's view ("/../..") has no folder below the mount.
    if (path.empty() || path[0] != '/' || path.find("/..") != std::string::npos) continue;
    if (text.substr(0, first) == "0" && controllers.empty()) {
      room = std::min(room, GroupRoom("/sys/fs/cgroup", path, "memory.max", "memory.current",
                                      "inactive_file "));
      continue;
    }
    if (ListsMemory(controllers))
      room = std::min(room, GroupRoom("/sys/fs/cgroup/memory", path, "memory.limit_in_bytes",
                                      "memory.usage_in_bytes", "total_inactive_file "));
  }
  std::fclose(f);
  return room;
}

// The address-space limit (the soft limit; none when "unlimited").
std::optional<std::uint64_t> AddressSpaceLimit() {
  std::string rest;
  if (!FindLine("/proc/self/limits", "Max address space", rest)) return std::nullopt;
  return NumberAt(rest);
}

// How many threads of the toolkit's thread pool the process has now, busy or waiting for work:
// the threads that carry its name, "Thread (pooled)".
unsigned ToolkitThreadsAlive() {
  std::error_code error;
  unsigned running = 0;
  for (std::filesystem::directory_iterator task(files_root + "/proc/self/task", error), end; !error && task != end;
       task.increment(error)) {
    std::string name;
    if (FindLine("/proc/self/task/" + task->path().filename().string() + "/comm", "", name) &&
        name == "Thread (pooled)\n")
      ++running;
  }
  return running;
}

// The address space that the threads the program may still start take for their stacks, at the
// default stack size: the pool's not started yet (once started they stay), and of the toolkit's,
// one per processor, which come and go with its picture work, those not there now. A thread that
// is there has its stack mapped already, so it is counted with what is mapped, not here again.
std::uint64_t ThreadStacks() {
  std::size_t stack = 0;
  pthread_attr_t defaults;
  if (pthread_getattr_default_np(&defaults) == 0) {
    pthread_attr_getstacksize(&defaults, &stack);
    pthread_attr_destroy(&defaults);
  }
  const unsigned toolkit = std::max(1u, std::thread::hardware_concurrency());
  const unsigned toolkitToStart = toolkit - std::min(toolkit, ToolkitThreadsAlive());
  const std::uint64_t threads = std::uint64_t(PoolThreadsToStart()) + toolkitToStart;
  return threads * stack;
}

}  // namespace

TMachineMemory MachineMemoryNow() noexcept {
  TMachineMemory memory;
  try {
    memory.Resident = std::min(SystemRoom(), ControlGroupRoom());
    if (const auto limit = AddressSpaceLimit()) {
      memory.Mapped = KilobytesLine("/proc/self/status", "VmSize:").value_or(0);
      if (!mapped_at_start) mapped_at_start = memory.Mapped;
      memory.MappedAtStart = *mapped_at_start;
      memory.AddressSpace = SaturatingSub(*limit, memory.Mapped);
      memory.ThreadStacks = ThreadStacks();
    }
  } catch (...) {
    // Not even the figures' few bytes: what is then asked for fails on its own, as it would
    // have without them.
  }
  return memory;
}

void SetMachineFilesRoot(const std::string& root) {
  files_root = root;
  mapped_at_start.reset();
}

const std::string& MachineFilesRoot() { return files_root; }
