// Collada reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/dae_reader.h"
#include "platform/ui_hooks.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("in.dae");
  SetWarningHandler([](const std::string&) {});
  input.Write(data, size);
  TOBJStates S;
  const int r = CSLoadDae(S, input.Path());
  // CSLoadDae may only return 1 (loaded) or -1 (refused); any other result traps as a crash.
  if (r != 1 && r != -1) __builtin_trap();
  // The group count may never exceed the groups actually held in CS.
  if (S.Count > int(S.CS.size())) __builtin_trap();
  if (r == 1) {
    for (const TOBJState& o : S.CS) {
      // After a load, each group's face count must equal its face vector's size and be nonzero.
      if (int(o.f.size()) != o.c || o.c == 0) __builtin_trap();
    }
  }
  ClearWarnings();
  return 0;
}
