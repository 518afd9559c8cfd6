/*
 * Finds the user's configuration folder from the environment and the running program's name from
 * the /proc link to its own executable; when the link cannot be read, or names nothing once folder
 * and extension go, the name is "velune4".
 */
#include "platform/os_paths.h"

#include <unistd.h>

#include <cstdlib>

std::string UserConfigDirectory() {
  std::string dir;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && xdg[0] == '/') {
    dir = xdg;
  } else if (home && home[0] != '\0') {
    dir = std::string(home) + "/.config";
  } else {
    return {};
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string ExecutableBaseName() {
  char buf[4096];
  // readlink writes no terminating zero, so the text is built from its byte count n; a failure
  // gives n of -1 and the fallback name.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "velune4";
  std::string name(buf, std::size_t(n));
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // A leading dot belongs to the name ("hidden" files), not an extension.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name.empty() ? "velune4" : name;
}
