// OBJ reader on arbitrary bytes. The same bytes also serve as the material library "f.mtl" beside
// it, so that an input with "mtllib f.mtl" reaches the MTL reader and the material table too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/obj_reader.h"
#include "platform/ui_hooks.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder folder("obj");
  static const std::string obj = folder.File("f.obj");
  static const std::string mtl = folder.File("f.mtl");
  SetWarningHandler([](const std::string&) {});
  WriteScratch(obj, data, size);
  WriteScratch(mtl, data, size);
  TOBJStates S;
  const int r = CSLoadObj(S, obj);
  if (r != 2 && r != -1) __builtin_trap();
  if (S.Count > int(S.CS.size())) __builtin_trap();
  if (r == 2) {
    for (const TOBJState& o : S.CS) {
      if (int(o.f.size()) != o.c) __builtin_trap();
    }
  }
  ClearWarnings();
  return 0;
}
