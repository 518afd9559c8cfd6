#pragma once
// What the engine asks of the user interface, filled in by the GUI at start-up.
//
// Headless (tests, tools) the defaults apply: warnings are printed to stderr and recorded,
// progress is kept in the ProgressBar object, and processing pending events does nothing.
#include <functional>
#include <string>
#include <vector>

// Shows a modal warning box with the message (GUI) and returns when it is closed.
void ShowWarning(const std::string& message);
// Replaces the warning display; nullptr restores the default (stderr + record). Call from the UI
// thread only.
void SetWarningHandler(std::function<void(const std::string&)> handler);
// Every warning shown since the last ClearWarnings, whatever handler displayed it.
std::vector<std::string> RecordedWarnings();
void ClearWarnings();

// Lets the user interface handle pending events once (Application.ProcessMessages).
void ProcessPendingEvents();
void SetProcessEventsHandler(std::function<void()> handler);

// A progress display with a floating-point maximum and value. The base class only keeps the
// values; the GUI derives from it to show them.
class ProgressBar {
 public:
  virtual ~ProgressBar() = default;
  virtual void SetMax(double max) { max_ = max; }
  virtual void SetValue(double value) { value_ = value; }
  double Max() const { return max_; }
  double Value() const { return value_; }

 private:
  double max_ = 0;
  double value_ = 0;
};
