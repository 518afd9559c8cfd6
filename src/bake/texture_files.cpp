#include "bake/texture_files.h"

#include <cstdio>

#include "bake/texture_set.h"
#include "platform/path_text.h"

void TxSaveToFile(std::string& FileName) {
  if (TxCount == 0) return;
  if (TxCount == 1) {
    Textures[0]->TxToFile(FileName);
    return;
  }
  const std::string ext = ExtractFileExt(FileName);
  const std::string base = FileName.substr(0, FileName.size() - ext.size());
  for (int g = 0; g < TxCount; ++g) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", g);
    std::string name = base + "-" + number + ext;
    Textures[g]->TxToFile(name);
  }
}

bool TxLoadFromFile(const std::string& FileName, int ObjNum, int Layer, std::string* error) {
  if (ObjNum < 0 || ObjNum >= TxCount) return false;
  return Textures[ObjNum]->TxFromFile(FileName, Layer, error);
}
