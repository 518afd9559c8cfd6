#pragma once
// The quit signals (platform/quit_signals.h) delivered to the user-interface thread.
#include <functional>

class QObject;

// Calls on_signal on the user-interface thread (through ReportErrors) after SIGTERM or SIGINT has
// been caught by the installed handlers, also when it came before this call; several signals that
// came close together may make one call. The watch ends with owner.
void WatchQuitSignals(QObject* owner, std::function<void()> on_signal);
