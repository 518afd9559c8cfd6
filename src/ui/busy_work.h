#pragma once
// Long work (writing or reading large files) off the user-interface thread while the windows stay
// drawn. The work runs on a thread of its own; meanwhile the calling thread, under a wait cursor,
// runs an event loop that repaints, runs timers and posted calls and the idle pass, but lets no
// user input in: a click or key that comes meanwhile waits for the end.
//
// So the work must not touch widgets, nor anything that painting or the idle pass reads while the
// work could change it, or changes while the work reads it: it fills variables of its own, which
// the caller publishes on the user-interface thread once RunBusy has returned.
#include <atomic>
#include <functional>

#include "platform/ui_hooks.h"

// Runs work on its own thread and returns when it has returned; an exception of work is rethrown
// here. While waiting, tick (when given) runs on this thread about every tick_ms milliseconds.
// User-interface thread only.
void RunBusy(const std::function<void()>& work, const std::function<void()>& tick = {}, int tick_ms = 50);

// True while a RunBusy waits for its work (a window that must not close under the work asks).
bool BusyWorkRunning();

// A progress display that the work sets from its thread and the user-interface thread reads with
// Fraction (Max and Value of the base class are not kept).
class TSharedProgress : public ProgressBar {
 public:
  void SetMax(double max) override { max_.store(max); }
  void SetValue(double value) override { value_.store(value); }
  // Value / maximum within 0 to 1; 0 while the maximum is not above 0.
  double Fraction() const;

 private:
  std::atomic<double> max_{0};
  std::atomic<double> value_{0};
};
