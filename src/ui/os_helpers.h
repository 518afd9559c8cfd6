#pragma once
// Small services of the operating system for the windows.
#include <string>

#include <QPointF>

// Opens the address with the user's default handler (as a rule the web browser); whether that
// worked is not reported.
void AppURLShow(const std::string& address);
// The program's version as the build declares it, one trailing "." removed; empty when none.
std::string AppVersion();
// The version text with one trailing "." removed (empty stays empty).
std::string VersionWithoutTrailingDot(std::string version);
// True while the key with that macOS virtual key code (key_codes.h) is held down. Keys are
// tracked from the application's own key events once InstallKeyStateTracker has run, so only
// keys pressed while one of the program's windows has the focus count.
bool FMXGetKeyState(int mac_key_code);
void InstallKeyStateTracker();
// The mouse position in screen coordinates.
QPointF GetMousePos();
