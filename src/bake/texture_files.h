#pragma once
// The texture set's files: every group's texture saved under one name, one layer loaded.
#include <string>

// Saves the texture set: one group under FileName itself (which returns the name written), several
// groups under FileName's base with "-00", "-01", ... before its extension (FileName unchanged).
// Each file gets a free name and its format from the extension (TTxClass::TxToFile). An exception
// of a save ends the loop: the groups saved before stay written.
void TxSaveToFile(std::string& FileName);

// Loads an image file into layer Layer of group ObjNum's texture; nothing for a group outside the
// set (-1 included). True when the layer was loaded; a failed load leaves the layer as it was and
// gives error (when given) the load error's text (TTxClass::TxFromFile).
bool TxLoadFromFile(const std::string& FileName, int ObjNum, int Layer, std::string* error = nullptr);
