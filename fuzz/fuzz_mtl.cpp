// MTL reader on arbitrary bytes, then the material table's lookups.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/obj_reader.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("in.mtl");
  input.Write(data, size);
  TMaterials materials;
  CSLoadMtl(input.Path(), materials);
  // Look up a name taken from the input itself, and one that no file can define: lines end at a
  // line feed, so no field holds one (a quoted field may hold any other control character).
  groupname(std::string(reinterpret_cast<const char*>(data), size < 16 ? size : 16), materials);
  if (groupname("never\ndefined", materials) != "never\ndefined") __builtin_trap();
  return 0;
}
