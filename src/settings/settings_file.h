#pragma once
// The settings file "Setup.ini" in the per-user settings folder.
#include <string>

// The per-user base folder without trailing separator (here the XDG configuration folder, in place
// of the Application Support folder); empty when it cannot be found.
std::string GetApplicationDirectry();
// GetApplicationDirectry() + "/ZAREN PROJECT/" + the executable's name + "/".
std::string GetApplicationPath();

// Reads the settings file into the variables (an absent key keeps the current value), writes the
// file back and clamps. When the folder or file cannot be created, read or written, the variables
// are still clamped and usable; the failure is reported through ShowWarning, as what it is: a file
// read but not written back as such (its values are in use), and without a file yet (first run)
// a folder or file that cannot be created as settings that could not be written.
void RegLoad();
// Clamps, then writes every setting, with Maximized as "Maximized Window". Failures are reported
// through ShowWarning; the settings in memory stay as they are.
void RegSave(bool Maximized);
