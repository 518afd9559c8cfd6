#include "platform/ui_hooks.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

// Warnings may come from worker threads, so the handlers and the record share one lock.
struct Hooks {
  std::mutex mutex;
  std::function<void(const std::string&)> warning_handler;
  std::function<void()> events_handler;
  std::vector<std::string> warnings;
};

Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

void PrintWarning(const std::string& message) {
  std::fprintf(stderr, "Warning: %s\n", message.c_str());
}

}  // namespace

void ShowWarning(const std::string& message) {
  Hooks& h = TheHooks();
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    h.warnings.push_back(message);
    handler = h.warning_handler;
  }
  // Called outside the lock: a modal box may run for long and may itself show warnings.
  if (handler) {
    handler(message);
  } else {
    PrintWarning(message);
  }
}

void SetWarningHandler(std::function<void(const std::string&)> handler) {
  Hooks& h = TheHooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.warning_handler = std::move(handler);
}

std::vector<std::string> RecordedWarnings() {
  Hooks& h = TheHooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  return h.warnings;
}

void ClearWarnings() {
  Hooks& h = TheHooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.warnings.clear();
}

void ProcessPendingEvents() {
  Hooks& h = TheHooks();
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    handler = h.events_handler;
  }
  if (handler) handler();
}

void SetProcessEventsHandler(std::function<void()> handler) {
  Hooks& h = TheHooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.events_handler = std::move(handler);
}
