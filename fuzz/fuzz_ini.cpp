// The settings file reader on arbitrary bytes: the bytes become "Setup.ini" in a private settings
// folder, RegLoad reads every key from it (and writes it back), and the clamped settings must be
// in range.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui_hooks.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace {

// A memory-backed folder when there is one: the reader is handed a file each run.
std::filesystem::path ScratchBase() {
  return ::access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
}

// The settings folder of this process, removed at exit.
struct ScratchConfig {
  ScratchConfig()
      : dir(std::filesystem::temp_directory_path() /
            ("velune-fuzz-ini-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  ~ScratchConfig() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchConfig config;
  static const std::string path = [] {
    std::filesystem::create_directories(GetApplicationPath());
    return GetApplicationPath() + "Setup.ini";
  }();
  SetWarningHandler([](const std::string&) {});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  ResetSettingsToDefaults();
  RegLoad();
  if (TxWidth != 512 && TxWidth != 1024 && TxWidth != 2048) __builtin_trap();
  if (!(RotateX >= -180 && RotateX <= 180) || !(SumiLine >= 1 && SumiLine <= 10)) __builtin_trap();
  if (VeDir < 0 || VeDir > 5 || AOWidth < 1 || AOWidth > 100) __builtin_trap();
  ClearWarnings();
  return 0;
}
