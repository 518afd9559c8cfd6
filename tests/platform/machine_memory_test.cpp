// What memory the machine can still give, read from the kernel's reports of a machine the test
// makes up: available memory and swap, control groups of both hierarchies, an address-space limit.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <thread>

#include "platform/machine_memory.h"
#include "support/fake_machine.h"

TEST(MachineMemory, AvailableMemoryAndFreeSwapCount) {
  const FakeMachine machine(3 * kGiB, 8 * kGiB);
  const TMachineMemory memory = MachineMemoryNow();
  EXPECT_EQ(memory.Resident, 11 * kGiB);
  EXPECT_EQ(memory.AddressSpace, TMachineMemory::kUnbounded);
}

TEST(MachineMemory, AKernelWithoutAnEstimateCountsFreeMemoryAndItsCache) {
  FakeMachine machine(4 * kGiB, kGiB);
  machine.WithoutEstimate();  // MemFree 2 GiB, Cached 1 GiB (not SwapCached)
  EXPECT_EQ(MachineMemoryNow().Resident, 4 * kGiB);
}

// The smallest room wins, whichever reports it; a figure that cannot be read bounds nothing.
TEST(MachineMemory, TheTightestLimitWins) {
  struct Case {
    const char* what;
    void (*make)(FakeMachine&);
    std::uint64_t resident, addressSpace;
  };
  const Case cases[] = {
      {"a group limit below the available memory",
       [](FakeMachine& m) { m.InControlGroup("/user/app", "2147483648", kGiB); }, kGiB, TMachineMemory::kUnbounded},
      {"its dropped file cache counts as free",
       [](FakeMachine& m) { m.InControlGroup("/user/app", "2147483648", kGiB, 256 * kMiB); }, kGiB + 256 * kMiB,
       TMachineMemory::kUnbounded},
      {"a group without a limit", [](FakeMachine& m) { m.InControlGroup("/user/app", "max", 5 * kGiB); }, 11 * kGiB,
       TMachineMemory::kUnbounded},
      {"a tighter group above it",
       [](FakeMachine& m) {
         m.InControlGroup("/user/app", "max", kGiB);
         m.GroupAbove("/user", "1610612736", kGiB);
       },
       512 * kMiB, TMachineMemory::kUnbounded},
      {"a group using more than its limit", [](FakeMachine& m) { m.InControlGroup("/app", "1073741824", 2 * kGiB); }, 0,
       TMachineMemory::kUnbounded},
      {"the older hierarchy's memory group",
       [](FakeMachine& m) { m.InMemoryGroup("/process/abc", 3 * kGiB, 2 * kGiB, kGiB / 2); }, kGiB + kGiB / 2,
       TMachineMemory::kUnbounded},
      {"the older hierarchy's group without a limit",
       [](FakeMachine& m) { m.InMemoryGroup("/process/abc", 9223372036854771712ull, 2 * kGiB); }, 11 * kGiB,
       TMachineMemory::kUnbounded},
      {"an address-space limit", [](FakeMachine& m) { m.LimitAddressSpace(1536 * kMiB, 600 * kMiB); }, 11 * kGiB,
       936 * kMiB},
      {"more mapped than the limit", [](FakeMachine& m) { m.LimitAddressSpace(kGiB, 2 * kGiB); }, 11 * kGiB, 0},
      {"no memory report", [](FakeMachine& m) { m.Remove("proc/meminfo"); }, TMachineMemory::kUnbounded,
       TMachineMemory::kUnbounded},
      {"no control group list", [](FakeMachine& m) { m.Remove("proc/self/cgroup"); }, 11 * kGiB,
       TMachineMemory::kUnbounded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine(3 * kGiB, 8 * kGiB);
    c.make(machine);
    const TMachineMemory memory = MachineMemoryNow();
    EXPECT_EQ(memory.Resident, c.resident);
    EXPECT_EQ(memory.AddressSpace, c.addressSpace);
  }
}

// Under an address-space limit the stacks of the threads still to start are kept free. The
// toolkit's thread pool has up to one thread per processor; those there now have their stacks
// mapped already, so they are not counted again.
TEST(MachineMemory, OnlyTheToolkitsThreadsStillToStartCountForTheirStacks) {
  std::size_t stack = 0;
  pthread_attr_t defaults;
  ASSERT_EQ(pthread_getattr_default_np(&defaults), 0);
  pthread_attr_getstacksize(&defaults, &stack);
  pthread_attr_destroy(&defaults);
  const std::uint64_t processors = std::max(1u, std::thread::hardware_concurrency());
  FakeMachine machine(3 * kGiB, 0);
  EXPECT_EQ(MachineMemoryNow().ThreadStacks, 0u) << "without an address-space limit";
  machine.LimitAddressSpace(2 * kGiB, 600 * kMiB);
  const std::uint64_t none = MachineMemoryNow().ThreadStacks;
  EXPECT_GE(none, processors * stack);
  machine.ToolkitThreads(1);
  EXPECT_EQ(MachineMemoryNow().ThreadStacks, none - stack);
  machine.ToolkitThreads(int(processors) + 3);
  EXPECT_EQ(MachineMemoryNow().ThreadStacks, none - processors * stack);
}

// This machine's own reports are read: there is memory, and no more than the process could map.
TEST(MachineMemory, ThisMachinesReportsAreRead) {
  const TMachineMemory memory = MachineMemoryNow();
  EXPECT_GT(memory.Resident, 0u);
  EXPECT_LT(memory.Resident, TMachineMemory::kUnbounded);
}
