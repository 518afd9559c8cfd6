/*
 * Reads and writes the process-wide settings as an INI file in a per-user folder. RegLoad reads
 * each key with the variable's current value as the default and writes the file back at once.
 * Whatever happened, it then clamps everything with RegCheck. RegSave clamps first, then writes
 * every key. Failures to make the folder or to open, read or write the file are caught and shown
 * through ShowWarning rather than thrown.
 */
#include "settings/settings_file.h"

#include <exception>
#include <limits>

#include "platform/error_text.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/os_paths.h"
#include "platform/ui_hooks.h"
#include "settings/settings.h"

namespace {

// A Single read from the file: values beyond its range become infinities, as the IEEE
// narrowing gives, without leaving an out-of-range conversion to the compiler.
float ToSingle(double d) {
  // The midpoint between the largest Single and 2^128 already rounds up to infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  // Example: 1e39 lies above the threshold and becomes +infinity, while 3.4e38 lies below it and
  // narrows to a finite float. A NaN fails both comparisons and stays NaN, which RegCheck's RgR
  // turns into the range's minimum.
  if (d >= kOverflow) return std::numeric_limits<float>::infinity();
  if (d <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// The settings file's full name; empty (after a warning) when the per-user folder is unknown, so
// nothing is ever written at the root of the file system.
std::string SettingsFile() {
  // The folder is checked rather than the full path: with an empty folder, GetApplicationPath
  // would begin with "/" and point under the root. The warning is shown at every RegLoad and
  // RegSave call.
  if (GetApplicationDirectry().empty()) {
    ShowWarning("The settings file cannot be used: the per-user settings folder is unknown "
                "(neither XDG_CONFIG_HOME nor HOME is set).");
    return {};
  }
  return GetApplicationPath() + "Setup.ini";
}

void ReportFailure(const std::string& what, const std::string& path, const std::exception& e) {
  ShowWarning(what + " " + path + ": " + ErrorText(e));
}

}  // namespace

std::string GetApplicationDirectry() { return UserConfigDirectory(); }

// The trailing slash lets a file name be appended directly, as SettingsFile does.
std::string GetApplicationPath() {
  return GetApplicationDirectry() + "/ZAREN PROJECT/" + ExecutableBaseName() + "/";
}

void RegLoad() {
  const std::string path = SettingsFile();
  // Without a file there is nothing to read: what can fail then is creating it.
  const bool exists = !path.empty() && FileExists(path);
  try {
    if (!path.empty()) {
      ForceDirectories(GetApplicationPath());
      IniFile ini(path);
      TxWidth = ini.ReadInteger("Setup", "TxWidth", TxWidth);
      MeshTexure = ini.ReadBool("Setup", "MeshTexure", MeshTexure);
      FullBright = ini.ReadBool("Setup", "FullBright", FullBright);
      RotateX = ini.ReadFloat("Setup", "RotateX", RotateX);
      RotateY = ini.ReadFloat("Setup", "RotateY", RotateY);
      RotateZ = ini.ReadFloat("Setup", "RotateZ", RotateZ);
      PreViewZoom = ini.ReadFloat("Setup", "PreViewZoom", PreViewZoom);
      VeDir = ini.ReadInteger("Setup", "VeDir", VeDir);
      Ka = ini.ReadFloat("Shading", "Ka", Ka);
      Kd = ini.ReadFloat("Shading", "Kd", Kd);
      Ks = ini.ReadFloat("Shading", "Ks", Ks);
      Kp = ini.ReadFloat("Shading", "Kp", Kp);
      ShadingType = ini.ReadInteger("Shading", "ShadingType", ShadingType);
      LightingType = ini.ReadInteger("Shading", "LightingType", LightingType);
      SelfShadow = ini.ReadInteger("Shading", "SelfShadow", SelfShadow);
      BakeType = ini.ReadInteger("Bake", "Type", BakeType);
      FileOverWrite = ini.ReadBool("Setup", "File OverWrite", FileOverWrite);
      useDirect2D = ini.ReadBool("Setup", "useDirect2D", useDirect2D);
      EditScaleFactor = ini.ReadFloat("Setup", "Edit Scale Factor", EditScaleFactor);
      EditScaleMax = ini.ReadFloat("Setup", "Edit Scale Max", EditScaleMax);
      EditScaleMin = ini.ReadFloat("Setup", "Edit Scale Min", EditScaleMin);
      VeObjWidth = ini.ReadInteger("Setup", "VeObjWidth", VeObjWidth);
      DepthMapWidth = ini.ReadInteger("Setup", "DepthMapWidth", DepthMapWidth);
      isLensLight = ini.ReadBool("Setup", "isLensLight", isLensLight);
      // Oversized values in the file become infinities here, which RegCheck then clamps to the
      // range's maximum: Line=1e40 gives +inf, then 10.0.
      SumiLine = ToSingle(ini.ReadFloat("Sumi", "Line", SumiLine));
      SumiArea = ToSingle(ini.ReadFloat("Sumi", "Area", SumiArea));
      SumiStrength = ToSingle(ini.ReadFloat("Sumi", "Strength", SumiStrength));
      SumiEdge = ToSingle(ini.ReadFloat("Sumi", "Edge", SumiEdge));
      SumiBlack = ToSingle(ini.ReadFloat("Sumi", "Black", SumiBlack));
      SumiWhite = ToSingle(ini.ReadFloat("Sumi", "White", SumiWhite));
      AOValue = ini.ReadInteger("AmbientOcclusions", "Value", AOValue);
      AOWidth = ini.ReadInteger("AmbientOcclusions", "Width", AOWidth);
      AOParticle = ini.ReadInteger("AmbientOcclusions", "Particle", AOParticle);
      MaximizedWindow = ini.ReadBool("Setup", "Maximized Window", MaximizedWindow);
      // Written back now rather than on release, so that a failure can be reported as what it is:
      // every value has been read.
      try {
        ini.UpdateFile();
      } catch (const std::exception& e) {
        // A file that did not exist and could not be created counts as a write failure, reported
        // by the outer catch. An existing file whose values were all read gets only this warning.
        if (!exists) throw;
        ShowWarning("The settings were read from " + path + " but could not be written back: " + ErrorText(e));
      }
    }
  } catch (const std::exception& e) {
    // exists was taken before the folder was made, so it tells whether the failure hit the reading
    // of an existing file or the creation of a new one.
    ReportFailure(exists ? "The settings could not be loaded from" : "The settings could not be written to",
                  path, e);
  }
  // Runs even with no path or after a failure, so partly read values are still forced into range
  // and CurrentViewDirection is set from VeDir.
  RegCheck();
}

// Maximized is stored in place of MaximizedWindow, so the caller passes the window's state at the
// time of saving.
void RegSave(bool Maximized) {
  // Clamps the variables themselves before writing, so the file never receives an out-of-range
  // value.
  RegCheck();
  const std::string path = SettingsFile();
  if (path.empty()) return;
  try {
    ForceDirectories(GetApplicationPath());
    IniFile ini(path);
    ini.WriteInteger("Setup", "TxWidth", TxWidth);
    ini.WriteBool("Setup", "MeshTexure", MeshTexure);
    ini.WriteBool("Setup", "FullBright", FullBright);
    ini.WriteFloat("Setup", "RotateX", RotateX);
    ini.WriteFloat("Setup", "RotateY", RotateY);
    ini.WriteFloat("Setup", "RotateZ", RotateZ);
    ini.WriteFloat("Setup", "PreViewZoom", PreViewZoom);
    ini.WriteInteger("Setup", "VeDir", VeDir);
    ini.WriteFloat("Shading", "Ka", Ka);
    ini.WriteFloat("Shading", "Kd", Kd);
    ini.WriteFloat("Shading", "Ks", Ks);
    ini.WriteFloat("Shading", "Kp", Kp);
    ini.WriteInteger("Shading", "ShadingType", ShadingType);
    ini.WriteInteger("Shading", "LightingType", LightingType);
    ini.WriteInteger("Shading", "SelfShadow", SelfShadow);
    ini.WriteInteger("Bake", "Type", BakeType);
    ini.WriteBool("Setup", "File OverWrite", FileOverWrite);
    ini.WriteBool("Setup", "useDirect2D", useDirect2D);
    ini.WriteFloat("Setup", "Edit Scale Factor", EditScaleFactor);
    ini.WriteFloat("Setup", "Edit Scale Max", EditScaleMax);
    ini.WriteFloat("Setup", "Edit Scale Min", EditScaleMin);
    ini.WriteInteger("Setup", "VeObjWidth", VeObjWidth);
    ini.WriteInteger("Setup", "DepthMapWidth", DepthMapWidth);
    ini.WriteBool("Setup", "isLensLight", isLensLight);
    // Singles are widened first, so 0.8 is stored as 0.800000011920929.
    ini.WriteFloat("Sumi", "Line", SumiLine);
    ini.WriteFloat("Sumi", "Area", SumiArea);
    ini.WriteFloat("Sumi", "Strength", SumiStrength);
    ini.WriteFloat("Sumi", "Edge", SumiEdge);
    ini.WriteFloat("Sumi", "Black", SumiBlack);
    ini.WriteFloat("Sumi", "White", SumiWhite);
    ini.WriteInteger("AmbientOcclusions", "Value", AOValue);
    ini.WriteInteger("AmbientOcclusions", "Width", AOWidth);
    ini.WriteInteger("AmbientOcclusions", "Particle", AOParticle);
    ini.WriteBool("Setup", "Maximized Window", Maximized);
    ini.UpdateFile();
  } catch (const std::exception& e) {
    ReportFailure("The settings could not be saved to", path, e);
  }
}
