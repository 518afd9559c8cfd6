#pragma once
// Per-texel grids of doubles, one per texture group, with the edge-filling blur, and the
// cast-shadow stage that fills them from the depth map.
#include <cstdint>
#include <vector>

#include "bake/flat_grid.h"
#include "model/model.h"
#include "platform/background_release.h"

class BakeContext;

// TxWidth x TxWidth values indexed [column][row], in one block: Map[x] is column x.
using TTxShadowMap = TFlatGrid<double>;
// One map per texture group, in group order.
using TTxShadowMaps = std::vector<TTxShadowMap>;

// A cell holding exactly this has not been written. Written shadow and ambient values run from
// 0.0 (dark) to 1.0 (lit).
inline constexpr double ShadowMapEmpty = -2.0;

// Weights of the blur, [i + 2][j + 2] for column offset i and row offset j: the outer product of
// (1, 2, 4, 2, 1) with itself.
extern const double BlurKernel[5][5];

// TxWidth columns of TxWidth cells, all 0.0. Throws std::bad_alloc when the memory cannot be had.
void TxShadowMapCreate(TTxShadowMap& Map);
void TxShadowMapFree(TTxShadowMap& Map);
void TxShadowMapInit(TTxShadowMap& Map, double Value);
// Count maps, each created as above but holding Value, once the map sets handed to the background
// release before (TxShadowMapsReleaseAtEnd) have been given back.
void TxShadowMapsCreate(TTxShadowMaps& Maps, int Count, double Value = 0.0);
void TxShadowMapsFree(TTxShadowMaps& Maps);
// Empties a bake's map set when the bake leaves its scope, however it leaves, and gives the memory
// back on the background release thread (platform/background_release.h): a bake, cancelled or not,
// ends without waiting for gigabytes to be released.
using TxShadowMapsReleaseAtEnd = ReleaseInBackgroundAtEnd<TTxShadowMaps>;
void TxShadowMapsInit(TTxShadowMaps& Maps, double Value);

// Reading the map as it was before the call: a written cell becomes the weighted mean of the
// written cells of its 5 x 5 neighbourhood (itself included), an empty cell the mean of the
// written cells among its eight neighbours, or Fill when there is none. Neighbours wrap around
// every edge. Works on any square map; runs in place (no second map) on the pool threads.
void TxShadowMapBlurAll(TTxShadowMap& Map, double Fill);

// The cast-shadow stage. Needs DepthNormals and DepthMap built just before for this model with the
// same Scale, DW, A and B, and Maps holding one TxWidth x TxWidth map per group initialised to
// ShadowMapEmpty. For each face turned towards the light, each of its texels becomes 1.0 (lit)
// where the face owns the depth cell under the texel's point, the cell is empty, or the point lies
// less than 0.1 depth units below it, else 0.0; points beyond the map use the nearest border cell.
// Each group's map is then blurred with fill 0.0. Throws std::invalid_argument when the depth map,
// the normals or the maps do not fit the model (nothing is written then).
//
// Runs on the pool threads (the maps do not depend on their number). Without ctx it runs to its
// end; a bake worker passes its ctx so that a stop request ends it soon (tested before each group
// and inside the walk), the current group's map then filled in part and not blurred. It moves no
// progress counter.
void TxDepthMapToSelfShadow(const TOBJStates& model, int Scale, int DW, double A, double B,
                            TTxShadowMaps& Maps, BakeContext* ctx = nullptr);

// One byte per texel of a group's texture, rows one after another: Grid[tv][tu] (the other way
// round from TTxShadowMap).
using TTexelMask = TFlatGrid<std::uint8_t>;

// The cast-shadow stage reduced to one test per texel, for a bake that only asks whether a texel
// is lit enough: Lit[g][tv][tu] := 1 where the value that TxDepthMapToSelfShadow leaves at texel
// (tu, tv) of group g's map (after the blur) is above Above, else 0. No map of doubles is made:
// the blur is worked out from the walk's three states per texel, giving the same values. Lit
// becomes one TxWidth x TxWidth mask per group (std::bad_alloc when the memory cannot be had).
// Needs, checks and stops as TxDepthMapToSelfShadow; after a stop the masks of the groups not
// finished hold 0.
void TxDepthMapToLitTexels(const TOBJStates& model, int Scale, int DW, double A, double B, double Above,
                           std::vector<TTexelMask>& Lit, BakeContext* ctx = nullptr);

// Throws std::invalid_argument unless Maps holds at least Count maps of TxWidth x TxWidth cells.
void TxShadowMapsCheck(const TTxShadowMaps& Maps, int Count);
