#pragma once
// What memory the machine can still give this process, as the kernel reports it.
//
// On Linux a large allocation rarely fails: the kernel hands out address space and, when the
// pages are written and memory runs out, its out-of-memory killer ends the program. Work that
// needs gigabytes therefore asks here first and is refused while it still can be.
//
// Every figure is read from files below /proc and /sys, at the moment of the call. A figure that
// cannot be read (a file missing or unreadable) sets no bound.
#include <cstdint>
#include <string>

// Byte counts that stop at the ends of their range instead of wrapping round: a + b, at most
// UINT64_MAX, and a - b, at least 0.
inline std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
inline std::uint64_t SaturatingSub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

struct TMachineMemory {
  // Bytes that may still be written for the first time (become resident): the kernel's estimate
  // of available memory plus free swap (slow beats refused), bounded by the room under the memory
  // limit of the process's control group and of every group above it (the limit less the group's
  // use, its inactive file cache counting as free, as the kernel's estimate counts it).
  std::uint64_t Resident = kUnbounded;
  // Bytes of address space the process may still map: its address-space limit (RLIMIT_AS) less
  // what it has mapped.
  std::uint64_t AddressSpace = kUnbounded;
  // Of that, what threads the program may still start take for their stacks (counted only under
  // an address-space limit; 0 otherwise).
  std::uint64_t ThreadStacks = 0;
  // Under an address-space limit (0 otherwise): the bytes the process has mapped now, and had
  // mapped at the first reading of this machine, which is the program's start.
  std::uint64_t Mapped = 0;
  std::uint64_t MappedAtStart = 0;

  static constexpr std::uint64_t kUnbounded = UINT64_MAX;
};

// The figures now; when not even they can be had, no bound.
TMachineMemory MachineMemoryNow() noexcept;

// Reads proc/... and sys/... below root instead of the system's, so that tests can stand in for
// another machine, whose first reading is then its start; "" (the default) is the system's own.
// Call it while nothing else asks.
void SetMachineFilesRoot(const std::string& root);
const std::string& MachineFilesRoot();
