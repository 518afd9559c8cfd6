#pragma once
// The model as viewport meshes, and the texture set laid onto them as their textures.
//
// One mesh, one lit and one unlit material source per texture group, created under the model
// holder; the previous ones are freed at every rebuild. A model point or normal (x, y, z) becomes
// the viewport point (x, -z, y), and every triangle's corner order is reversed.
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
// materials start with an empty texture.
void CSToDummyCube(const TOBJStates& S, TDummy& Parent);
// Fills Mesh's vertex and index buffers from group O: three vertices per face, none shared.
// Errors inside are dropped; the mesh keeps what was written before.
void CSToMesh(const TOBJState& O, TMesh& Mesh);

// Profs := the UVProf of every group of CS.
void UVProfsSet(const TOBJStates& CS, TUVProfs& Profs);
// Lays each texture's merged layers (grid included while MeshTexure is on), tiled by the group's
// scale and offset, onto the material in use (FullBright) of its mesh. Needs Profs and the mesh
// and material lists to hold at least TxCount entries.
void TxToDummyCube(const TUVProfs& Profs);
// The tiled preview of Bmp (TxWidth square) for texture-coordinate scale and offset Prof, laid onto
// group i's material in use and made that mesh's material.
void TxToMaterialSource(const Bitmap& Bmp, int i, const TUVProf& Prof);
