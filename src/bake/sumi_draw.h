#pragma once
// The shade bake's writing stage for the Sumi style: per group a black-and-white shadow layer
// whose opacity carries white lines along borders and creases folding towards the normals, dark
// lines along creases folding away, and a dark shade inside each region fading with the distance
// from the lines.
#include "bake/bake_context.h"
#include "bake/shadow_maps.h"
#include "bake/sumi_edges.h"
#include "model/model.h"

// Map (TxWidth x TxWidth) := -2.0 everywhere, then 0.0 along every edge of group g with a weight
// other than 0, a Bresenham line between the corners' texture coordinates scaled by TxWidth - 1
// (the group's UVProf is not applied). Points beyond the map wrap around it like the texel walk;
// a line with an end that is not finite or lies more than TxWalkMaxSpan texels out is not drawn.
void SumiEdgeDraw(int g, const TOBJState& State, const TSumi& Sumi, TTxShadowMap& Map);

// For each region r < RegionCount, over the texels the region's faces of group g cover: the
// distance in texel steps (diagonals included, wrapping) from the cells holding 0.0, up to
// TxWidth div 2 + 1, normalised by twice the region's largest distance so the farthest texels get
// 0.5. Texels no distance reaches stay -2.0.
void SumiFaceDraw(int g, int RegionCount, const TOBJState& State, TTxShadowMap& Map,
                  const TSumi& Sumi);

// The stage: edges and regions of the whole model, then per group its shadow layer (6) marked in
// use and written as a grey image with the shade, the lines stroked on it with thickness SumiLine,
// and, inside the group's coverage widened by one texel, white (above neutral grey) or black
// pixels whose opacity is the distance from neutral; transparent white elsewhere.
//
// The stop request is tested once per face in the coverage step only, which also advances the
// progress: a stop leaves the current group's layer opaque grey with its lines and later groups
// untouched. Throws std::invalid_argument when Textures or their layers do not fit the model and
// TxWidth.
void TxDrawShadowSumi(const TOBJStates& model, BakeContext& ctx);
