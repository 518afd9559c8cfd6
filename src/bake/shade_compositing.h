#pragma once
// The shade bake's writing stage for the lit styles: the shadow layer (6) of every group's texture
// from the normals, the cast-shadow and ambient factors and the light terms.
#include "bake/bake_context.h"
#include "bake/lighting.h"
#include "bake/shadow_maps.h"
#include "model/model.h"

// For every group g in order: layer 6 of Textures[g] is emptied and marked in use; each covered
// texel gets from the light terms (S the smaller of the SelfShadow- and AOValue-weighted factors of
// ShadowMaps[g] and AOMaps[g]) a grey sp / (d + sp) and an opacity (1 - sp) d + sp, with
// d = 1 - Diff and sp = Spec limited to [0, 1]; both grids are blurred (fill 1.0) and become the
// layer's pixels $AARRGGBB, grey straight (not premultiplied). Light and Eye are unit vectors.
//
// A map set may be empty when its weight is 0 (the bake did not make it): the factor is then 1.0.
//
// Runs on the pool threads; the layers do not depend on their number. The stop request is tested
// before each group's faces and inside the walk: the call then returns soon with the current
// group's layer empty but in use and later groups untouched. Progress moves while a group is
// walked and reaches base + (g + 1) * 100 when group g's faces are done. Throws
// std::invalid_argument when Textures, their layers or the maps do not fit the model and TxWidth.
void TxDrawShadowPhong(const TDbl3D& Light, const TDbl3D& Eye, const TOBJStates& model,
                       TNormalFunc NormalFunc, TLightingFunc LightFunc,
                       const TTxShadowMaps& ShadowMaps, const TTxShadowMaps& AOMaps,
                       BakeContext& ctx);

// Throws std::invalid_argument unless Textures holds a texture for every group of the model whose
// shadow layer is TxWidth x TxWidth.
void ShadowLayersCheck(const TOBJStates& model);
