#pragma once
// Ending the program from outside as File > Exit ends it: the desktop session ends (SIGTERM) or
// Ctrl+C is pressed in the terminal (SIGINT).
class TMainFrm;

// From now on a quit signal (platform/quit_signals.h) ends the program on the user-interface
// thread as File > Exit does: a running bake is cancelled (its dialog closes as for Cancel, the
// layers as before), menus, message boxes and modal dialogs (file dialogs included) give way as if
// cancelled, and once none is left, no bake runs and what was waiting on them has returned, the
// main window closes; the event loop then ends normally and the window's destruction writes the
// settings. Boxes that come up later, until the main window is gone (a warning while the settings
// are written), give way as well. Further signals change nothing. Called once, for the main window.
void EndOnQuitSignals(TMainFrm& main_window);
