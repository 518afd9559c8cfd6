#pragma once
// SIGTERM (the desktop session ends) and SIGINT (Ctrl+C in a terminal) as requests to quit rather
// than an end on the spot: the handlers set the quit request (quit_request.h) and wake whoever
// watches QuitSignalFd(), so that the user interface can end the program in order (bake cancelled,
// files finished, settings written). Further signals only repeat the request.

// How long the program may show no sign of serving a quit request before it ends all the same,
// and how long it may take to end at all.
constexpr unsigned kQuitGraceSeconds = 5;
constexpr unsigned kQuitLimitSeconds = 60;

// Installs the handlers for both signals (again when called again). False when the wake-up pipe
// cannot be made, and the signals then keep their default action, or a handler cannot be set.
//
// The first signal also sets a deadline of grace_seconds (at least 1), which PostponeQuitDeadline pushes on
// while the user interface serves the request, up to limit_seconds after the signal: a program
// whose user-interface thread is stuck, or that never gets to its end, still ends, then as that
// signal's default action ends it. Files under their final names stay whole either way: every
// file is written under a temporary name first.
bool InstallQuitSignalHandlers(unsigned grace_seconds = kQuitGraceSeconds,
                               unsigned limit_seconds = kQuitLimitSeconds) noexcept;
// After a quit signal: the deadline is grace_seconds from now, but no later than limit_seconds
// after the signal. Before one: nothing. The user interface calls it while it is alive.
void PostponeQuitDeadline() noexcept;
// Takes the deadline back, for tests that send their own process a signal and go on.
void CancelQuitDeadlineForTesting() noexcept;

// The read end of the wake-up pipe, which becomes readable at each signal handled and never
// blocks a reader; made at the first call; -1 when it cannot be made.
int QuitSignalFd() noexcept;
// Reads what the signals have written so far, so that the descriptor is quiet until the next one.
void DrainQuitSignals() noexcept;
