#pragma once
// The program's windows, each created once and reached through its variable. The main window is
// created first, then the dialogs in this order; all are freed when the program ends.
class TMainFrm;
class TAboutDlg;
class TDrawDlg;
class TPropertyDlg;
class TTextureDlg;
class TSumiDlg;

extern TMainFrm* MainFrm;
extern TAboutDlg* AboutDlg;
extern TDrawDlg* DrawDlg;
extern TPropertyDlg* PropertyDlg;
extern TTextureDlg* TextureDlg;
extern TSumiDlg* SumiDlg;

// Creates the six windows in their order (the main window with the command line's first argument
// as its model when it names a file) and lets the quit signals end the program as File > Exit
// does (quit_on_signal.h); returns the main window.
TMainFrm* CreateAppWindows(const char* first_argument);
// Frees the six windows (the main window saves the settings first).
void FreeAppWindows();
