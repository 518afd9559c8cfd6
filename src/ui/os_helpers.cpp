/*
 * Thin wrappers over Qt for addresses, the build version and the cursor position, plus held-key
 * tracking. Held keys live in a process-wide set that an event watcher fills.
 * InstallKeyStateTracker creates that watcher once, and FMXGetKeyState only reads the set.
 */
#include "ui/os_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>
#include <set>

#include "ui/event_watcher.h"
#include "ui/key_codes.h"

#ifndef VELUNE_VERSION
// Without a build-time definition the version is empty.
#define VELUNE_VERSION ""
#endif

void AppURLShow(const std::string& address) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

std::string VersionWithoutTrailingDot(std::string version) {
  if (!version.empty() && version.back() == '.') version.pop_back();
  return version;
}

std::string AppVersion() { return VersionWithoutTrailingDot(VELUNE_VERSION); }

namespace {

std::set<int>& HeldKeys() {
  static std::set<int> held;
  return held;
}

// Follows the application's key events (seen before their targets see them).
bool TrackHeldKeys(QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = MacVirtualKeyCode(key->key(), key->modifiers());
    // Auto-repeat presses and releases are ignored, so a key held down stays in the set until its
    // real release; keys that map to 0 are never stored.
    if (code != 0 && !key->isAutoRepeat()) {
      if (event->type() == QEvent::KeyPress)
        HeldKeys().insert(code);
      else
        HeldKeys().erase(code);
    }
  } else if (event->type() == QEvent::ApplicationDeactivate) {
    // Releases outside our windows never reach us.
    HeldKeys().clear();
  }
  return false;
}

}  // namespace

bool FMXGetKeyState(int mac_key_code) { return HeldKeys().count(mac_key_code) != 0; }

void InstallKeyStateTracker() {
  static bool installed = false;
  // A call made before the application object exists does nothing, and a later call can still
  // install the watcher.
  if (installed || !qApp) return;
  new TEventWatcher(qApp, TrackHeldKeys);
  installed = true;
}

QPointF GetMousePos() { return QCursor::pos(); }
