#pragma once
// SIGTERM (the desktop session ends) and SIGINT (Ctrl+C in a terminal) as requests to quit rather
// than an end on the spot: the handlers set the quit request (quit_request.h) and wake whoever
// watches QuitSignalFd(), so that the user interface can end the program in order (bake cancelled,
// files finished, settings written). Further signals only repeat the request.

// Installs the handlers for both signals (again when called again). False when the wake-up pipe
// cannot be made, and the signals then keep their default action, or a handler cannot be set.
bool InstallQuitSignalHandlers() noexcept;

// The read end of the wake-up pipe, which becomes readable at each signal handled and never
// blocks a reader; made at the first call; -1 when it cannot be made.
int QuitSignalFd() noexcept;
// Reads what the signals have written so far, so that the descriptor is quiet until the next one.
void DrainQuitSignals() noexcept;
