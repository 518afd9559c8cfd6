#pragma once
// The texture bake: projects the current view direction's source image onto that direction's
// layer of every texture group, under "Sunrays" only where the direction reaches the surface,
// under "X-ray" everywhere.
#include <vector>

#include "bake/bake_context.h"
#include "bake/flat_grid.h"
#include "bake/shadow_maps.h"
#include "bake/sources.h"
#include "model/model.h"
#include "platform/bitmap.h"

// TxWidth rows of TxWidth colours $AARRGGBB, indexed [row][column], in one block; 0 marks a texel
// that received nothing.
using TVELUNEBmp = TFlatGrid<TAlphaColor>;

// TxWidth x TxWidth entries, all 0.
void VELUNEBmpCreate(TVELUNEBmp& Buf);
void VELUNEBmpFree(TVELUNEBmp& Buf);
// Pixel (column c, row r) of the TxWidth x TxWidth bitmap := Buf[r][c], channels unchanged.
void VELUNEBmpToBitmap(const TVELUNEBmp& Buf, Bitmap& Bmp);

// The source colour at view-plane position (u, v) under placement P, bilinear between the four
// nearest pixels (a zero fraction never reads the neighbour), each channel rounded half up; 0
// outside the placement, for an empty source and for a placement of size 0. The colour is
// straight: where the pixels' alphas differ, their colours weigh by alpha as well.
TAlphaColor TxGetPixel(const BitmapData& Src, const TSourcePlacement& P, double u, double v);

// The projection stage: for every group, layer VeDir of Textures[g] is cleared to alpha 0, marked
// in use, and receives the source colour of each covered texel (under "Sunrays" only where
// Maps[g][tu][tv] > 0.9), a later face overwriting an earlier one; then it is padded by two
// Bitmap32Blur passes. Runs on the pool threads; the layers do not depend on their number. The
// stop request is tested before each group's faces and inside the walk (the current group's layer
// then stays at alpha 0, later groups untouched); progress moves while a group is walked and
// reaches base + (g + 1) * 100 when group g's faces are done. Throws
// std::invalid_argument, before touching any layer, when Textures (count, TxWidth) or Maps do not
// fit the model.
void VeSrcToTxBasePBmp(const TOBJStates& model, const TTxShadowMaps& Maps, BakeContext& ctx);

// The whole texture bake as the texture-bake worker runs it: "Sunrays" builds the depth map along
// the view direction (with progress) and the cast shadows, empties DepthMap and projects where the
// blurred visibility is above 0.9 (TxDepthMapToLitTexels: the result of VeSrcToTxBasePBmp with the
// visibility maps, without making them), unless a stop was requested by then; "X-ray" projects
// everywhere. dpWidth is the DepthMapWidth setting at the bake's start. Exceptions (std::bad_alloc
// for the depth map included) reach the caller with DepthMap emptied. The depth map's memory and
// the masks go to the background release.
void VELUNEAeraBake(const TOBJStates& model, int dpWidth, BakeContext& ctx);
