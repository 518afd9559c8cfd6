#pragma once
// Watching another object's events without subclassing it: the handler sees each event before
// the object does and returns true to consume it. The watcher lives as long as the watched object.
#include <QObject>
#include <functional>
#include <utility>

class QEvent;

class TEventWatcher : public QObject {
 public:
  TEventWatcher(QObject* watched, std::function<bool(QEvent*)> handler)
      : QObject(watched), handler_(std::move(handler)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return handler_(event) || QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(QEvent*)> handler_;
};
