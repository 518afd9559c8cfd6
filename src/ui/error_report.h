#pragma once
// Where an error that reaches the user interface ends: in one modal box with its message, over the
// active window, and the program goes on. Every handler the windows run for an event, a signal or
// the idle pass runs through ReportErrors, so nothing is thrown into the toolkit's event loop.
#include <functional>

#include "platform/error_text.h"  // the message texts (ErrorText, FileErrorText)

// Runs f; an exception it throws is shown (ShowMessageBox, with ErrorText) and swallowed.
void ReportErrors(const std::function<void()>& f);
