#pragma once
// Operating-system folders and names.
#include <string>

// The user's per-user configuration folder, without a trailing separator: $XDG_CONFIG_HOME when
// set and absolute, else $HOME/.config; empty when neither can be found. Nothing is created.
std::string UserConfigDirectory();

// The running program's executable file name without folder and extension ("velune4").
std::string ExecutableBaseName();
