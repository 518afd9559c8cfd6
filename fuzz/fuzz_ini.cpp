// The settings file reader on arbitrary bytes: the bytes become "Setup.ini" in a private settings
// folder, RegLoad reads every key from it (and writes it back), and the clamped settings must be
// in range.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ui_hooks.h"
#include "scratch_file.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder config("ini");
  static const std::string path = [] {
    ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    std::filesystem::create_directories(GetApplicationPath());
    return GetApplicationPath() + "Setup.ini";
  }();
  SetWarningHandler([](const std::string&) {});
  WriteScratch(path, data, size);
  ResetSettingsToDefaults();
  RegLoad();
  if (TxWidth != 512 && TxWidth != 1024 && TxWidth != 2048) __builtin_trap();
  if (!(RotateX >= -180 && RotateX <= 180) || !(SumiLine >= 1 && SumiLine <= 10)) __builtin_trap();
  if (VeDir < 0 || VeDir > 5 || AOWidth < 1 || AOWidth > 100) __builtin_trap();
  ClearWarnings();
  return 0;
}
