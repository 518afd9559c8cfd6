#pragma once
// Where an error that reaches the user interface ends: in one modal box with its message, over the
// active window, and the program goes on. Every handler the windows run for an event, a signal or
// the idle pass runs through ReportErrors, so nothing is thrown into the toolkit's event loop.
#include <exception>
#include <functional>
#include <string>

// Runs f; an exception it throws is shown (ShowMessageBox) and swallowed.
void ReportErrors(const std::function<void()>& f);
// The message a person reads for an error. Memory that could not be had says what needed it and
// how much, when known: "Not enough memory for the depth map (452,837,388 bytes)." (the number
// grouped as the user's locale groups digits).
std::string ErrorText(const std::exception& e);
// The same for an error held (not null), such as one that ended a worker thread.
std::string ErrorText(const std::exception_ptr& e);
// The message a person reads for an error about the file path: ErrorText, led by the path in
// quotes when the text does not name it already (running out of memory, for one).
std::string FileErrorText(const std::exception& e, const std::string& path);
