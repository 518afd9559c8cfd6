#pragma once
// Loading a model file by its extension.
#include <string>

#include "model/model.h"
#include "platform/ui_hooks.h"

// Loads FileName into S: sculpt maps (".tga", ".png", ".bmp") into one group, not fitted; OBJ and
// Collada files fitted into the cube from -1 to 1. Afterwards S has face and corner normals (a
// Collada file's corner normals are kept, the others computed with progress on PB, which may be
// null), every UVProf is (1, 1, 0, 0) and ObjKind tells the kind: 0 or 1 for an accepted sculpt map,
// 2 otherwise; the result is true. A file that gives no model, an unknown extension included, gives
// false after one warning (ShowWarning) that names the file and says why: the OBJ and Collada
// readers show their own, the others "The file is not a model this program reads: " + the file +
// ": " + why, or "The model could not be loaded: " + the error when the file cannot be opened or
// there is not the memory to read a sculpt map ("\"<file>\": Not enough memory for the sculpt map
// (N bytes)."); S is then empty and ObjKind 2. Errors of the normal computation and of the
// platform pass on.
bool CSTryLoad(TOBJStates& S, const std::string& FileName, ProgressBar* PB);

// CSTryLoad, with the default sphere (and its normals) standing in for a file that gives no model:
// S is always a usable model. True when the file's model was loaded.
bool CSLoad(TOBJStates& S, const std::string& FileName, ProgressBar* PB);

// The reader for ".xml" files: reads nothing, leaves S unchanged and returns -1.
int CSLoadXml(TOBJStates& S, const std::string& FileName);
