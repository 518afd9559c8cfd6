#pragma once
// Wavefront OBJ files with their MTL material libraries.
//
// Every distinct texture file of a material's "map_Kd " line (or the material name, for a material
// without one) becomes one texture group; every face line with at least three corners is cut into a
// fan of triangles around its first corner. Positions and texture coordinates (v stored as 1 - v)
// are kept; the file's normals only serve to turn triangles whose corner order disagrees with them.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/model.h"

// Material name -> texture file name of its "map_Kd " line; names compared without regard to
// (ASCII) case.
class TMaterials {
 public:
  void Clear() { values_.clear(); }
  // A second value for the same material replaces the first.
  void SetValue(std::string_view material, std::string_view texture);
  // The value held for the material; empty when it holds none.
  std::string Value(std::string_view material) const;

 private:
  std::unordered_map<std::string, std::string> values_;  // key: lower-case material name
};

// Reads FileName into S. 2 on success (positions and texture coordinates filled; normals, fitting
// and UVProf are left to the caller). -1 on failure, after a warning that names the line being
// read; S may then hold a partial model (always one that CSFree can empty).
int CSLoadObj(TOBJStates& S, const std::string& FileName);

// Empties Materials, then fills it from the MTL file. Raises FileError when the file cannot be
// read.
void CSLoadMtl(const std::string& FileName, TMaterials& Materials);

// The texture file name that Materials holds for Mat, or Mat itself when it holds none.
std::string groupname(std::string_view Mat, const TMaterials& Materials);

// An OBJ index against the entries read so far (count = list.size()): idx > 0 is entry idx - 1,
// idx <= 0 is entry count + idx (-1 the last entry read, 0 the zero entry just after it). An index
// that names no entry read so far also gives the zero entry.
TDbl3D fvIndex(const std::vector<TDbl3D>& ObjVertexList, int idx);
TDbl2D ftIndex(const std::vector<TDbl2D>& ObjTexCoordList, int idx);
TDbl3D fnIndex(const std::vector<TDbl3D>& ObjNormalList, int idx);
