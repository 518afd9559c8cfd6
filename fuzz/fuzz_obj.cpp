// OBJ reader on arbitrary bytes. The same bytes also serve as the material library "f.mtl" beside
// it, so that an input with "mtllib f.mtl" reaches the MTL reader and the material table too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/obj_reader.h"
#include "platform/ui_hooks.h"

namespace {

// A memory-backed folder when there is one: the reader is handed a file each run.
std::filesystem::path ScratchBase() {
  return ::access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
}

// A folder of this process for the two files, removed at exit.
struct ScratchFolder {
  ScratchFolder()
      : dir(ScratchBase() / ("velune-fuzz-obj-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
  }
  void Write(const std::string& path, const std::uint8_t* data, std::size_t size) const {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder folder;
  static const std::string obj = (folder.dir / "f.obj").string();
  static const std::string mtl = (folder.dir / "f.mtl").string();
  SetWarningHandler([](const std::string&) {});
  folder.Write(obj, data, size);
  folder.Write(mtl, data, size);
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
