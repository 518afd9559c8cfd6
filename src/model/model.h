#pragma once
// The model: texture groups of triangles with positions, texture coordinates and normals, and the
// operations on a whole model (default sphere, normals, fitting, rotation, copy).
//
// Invariants after every operation here and every successful reader: CS.size() == Count and, in
// every group, f.size() == c. Loops run over Count and c.
#include <string>
#include <vector>

#include "model/dbl3d.h"
#include "platform/ui_hooks.h"

using T3Dbl3D = std::array<TDbl3D, 3>;  // one per triangle corner
using T3Dbl2D = std::array<TDbl2D, 3>;

// One triangle. Texture coordinates run with v downwards (readers store 1 - v).
struct TObjFace {
  T3Dbl3D v;   // corner positions
  T3Dbl2D t;   // corner texture coordinates
  T3Dbl3D n;   // corner normals
  TDbl3D np;   // face normal: Normalize(Normalize(v2 - v0) x Normalize(v1 - v0))
};

// Scale and offset of one group's texture coordinates; (1, 1, 0, 0) after every load.
struct TUVProf {
  double ScaleX = 1;
  double ScaleY = 1;
  double OffsetX = 0;
  double OffsetY = 0;
};
using TUVProfs = std::vector<TUVProf>;

// One texture group.
struct TOBJState {
  std::string name;  // texture file or material name; "Sphere"; "Sculpted Prim"
  int c = 0;         // face count
  std::vector<TObjFace> f;
  TUVProf UVProf;
};

// The whole model.
struct TOBJStates {
  std::vector<TOBJState> CS;
  int Count = 0;
};

// The default sphere's grid point of column i and row j (32 x 32 cells).
void CSvt(int i, int j, TDbl3D& p, TDbl2D& uv);
// Makes O the default sphere: "Sphere", 2048 faces, positions and texture coordinates only.
void CSInitOne(TOBJState& O);
// Makes S one group holding the default sphere, without normals. Its name has no leading
// underscore: C++ reserves names that begin with an underscore and a capital letter.
void CSResetBare(TOBJStates& S);
// ObjKind := 2, CSResetBare, CSFNSetAll.
void CSReset(TOBJStates& S, ProgressBar* PB);
// Empties the model.
void CSFree(TOBJStates& S);
// Face normals of every face.
void CSFNSet0(TOBJStates& S);
// Degenerate faces get a face normal made from their corner normals.
void CSFNSet2(TOBJStates& S);
// CSFNSet0 then CSFNSet2; corner normals stay (a reader supplied them).
void CSFNSet(TOBJStates& S);
// CSFNSet0, smoothed corner normals (per group, corners at the same position within 1e-5), with
// progress on PB (may be null) and pending events processed, then CSFNSet2.
void CSFNSetAll(TOBJStates& S, ProgressBar* PB);
// Fits the model into the cube from -1 to 1; a model without faces or with every corner at one
// point is left unchanged.
void CSMaximize(TOBJStates& S);
// True when some face of S covers an area of its texture: its three texture coordinates span a
// triangle of finite, non-zero area. Without one (an OBJ file without "vt" lines gives every
// corner (0, 0)) a bake has no texel to write into.
bool CSHasTextureArea(const TOBJStates& S);
// Copies Src's faces into Dst (which has Src's shape) and rotates them by RotateX, RotateY, RotateZ.
void CSRotate(const TOBJStates& Src, TOBJStates& Dst);
// Makes Dst a rotated copy of Src.
void CSCopy(const TOBJStates& Src, TOBJStates& Dst);
