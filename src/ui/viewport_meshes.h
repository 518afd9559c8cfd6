#pragma once
// The model as viewport meshes, and the texture set laid onto them as their textures.
//
// One mesh, one lit and one unlit material source per texture group, created under the model
// holder; the previous ones are freed at every rebuild. A model point or normal (x, y, z) becomes
// the viewport point (x, -z, y), and every triangle's corner order is reversed.
//
// The lists may outlive the objects: when their owner is freed with its viewport, the next
// rebuild only forgets them (it frees only the objects it still finds in Parent's scene).
#include <vector>

#include "model/model.h"
#include "platform/bitmap.h"
#include "ui/scene.h"

// Index = texture group of the model they were built from; all three have the same length.
extern std::vector<TLightMaterialSource*> CSLightMaterials;
extern std::vector<TTextureMaterialSource*> CSTextureMaterials;
extern std::vector<TMesh*> CSMeshes;

// Frees the current meshes and materials and builds new ones for S under Parent (owner and
// parent), each mesh with the unlit material when FullBright is on, the lit one otherwise; the
// materials start with an empty texture. Lit materials: Ambient $FF202020, Diffuse $FFFFFFFF,
// Emissive $00000000, Specular $FF606060, Shininess 30. Meshes are visible, not hit-testable.
void CSToDummyCube(const TOBJStates& S, TDummy& Parent);
// Fills Mesh's vertex and index buffers from group O: three vertices per face, none shared.
// Errors inside are dropped; the mesh keeps what was written before.
void CSToMesh(const TOBJState& O, TMesh& Mesh);

// Profs := the UVProf of every group of CS.
void UVProfsSet(const TOBJStates& CS, TUVProfs& Profs);
// Lays each texture's merged layers (grid included while MeshTexure is on), tiled by the group's
// scale and offset, onto the material in use (FullBright) of its mesh. Expects Profs and the mesh
// and material lists to hold at least TxCount entries; groups beyond them are skipped.
void TxToDummyCube(const TUVProfs& Profs);
// The tiled preview of Bmp (TxWidth square) for texture-coordinate scale and offset Prof, laid onto
// group i's material in use and made that mesh's material. Nothing for i outside the lists.
void TxToMaterialSource(const Bitmap& Bmp, int i, const TUVProf& Prof);

// How the preview tiles a W x H texture for Prof: the texture is scaled to one tile of w x h
// texels; tile (i, j) is drawn with its top left corner at (i * w + ox, j * h + oy), one texel
// wider and taller than w x h, for the columns i0..i1 and rows j0..j1 (none when i0 > i1 or
// j0 > j1). Texture coordinate u then shows the texel at (u - 0.5) * ScaleX + 0.5 - OffsetX,
// modulo 1, as the bakes write them; likewise v. A tile size below one texel or beyond the range
// of int, or an origin that is not finite, gives no tile.
struct TTileLayout {
  int w = 0;
  int h = 0;
  float ox = 0;
  float oy = 0;
  int i0 = 0;
  int i1 = -1;
  int j0 = 0;
  int j1 = -1;
  bool Empty() const { return i0 > i1 || j0 > j1; }
};
TTileLayout TxTileLayout(int W, int H, const TUVProf& Prof);
