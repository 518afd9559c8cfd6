#pragma once
// Where an error that reaches the user interface ends: in one modal box with its message, over the
// active window, and the program goes on. Every handler the windows run for an event, a signal or
// the idle pass runs through ReportErrors, so nothing is thrown into the toolkit's event loop.
#include <exception>
#include <functional>

#include "platform/error_text.h"  // the message texts (ErrorText, FileErrorText)

// Runs f; whatever it throws is reported (ReportError) and swallowed.
void ReportErrors(const std::function<void()>& f) noexcept;
// Shows the held error e (not null) in a message box (ShowMessageBox, with ErrorText); when not
// even the box can be had for lack of memory, or another error's box is being shown, writes its
// text to the standard error instead.
void ReportError(const std::exception_ptr& e) noexcept;
