#include "ui/os_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>
#include <set>

#include "ui/key_codes.h"

#ifndef VELUNE_VERSION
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

// Sees every key event of the application before its target does.
class KeyStateTracker : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      const int code = MacVirtualKeyCode(key->key(), key->modifiers());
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
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

bool FMXGetKeyState(int mac_key_code) { return HeldKeys().count(mac_key_code) != 0; }

void InstallKeyStateTracker() {
  static KeyStateTracker* tracker = nullptr;
  if (tracker || !qApp) return;
  tracker = new KeyStateTracker;
  tracker->setParent(qApp);
  qApp->installEventFilter(tracker);
}

QPointF GetMousePos() { return QCursor::pos(); }
