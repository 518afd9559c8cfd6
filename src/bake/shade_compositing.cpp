/*
 * Writes the shadow layer (6) of each group's texture for the lit styles. For every texel, a
 * normal and the light terms give a grey and an opacity in two double grids, which are blurred and
 * packed into the layer's pixels. Both grids are allocated at the first group walked and refilled
 * with ShadowMapEmpty for each later group. Texels no face covers therefore stay empty, and the
 * blur fills them from their neighbours or with 1.0.
 */
#include "bake/shade_compositing.h"

#include <cmath>
#include <stdexcept>

#include "bake/stage_pass.h"
#include "bake/texel_bands.h"
#include "bake/texel_order.h"
#include "bake/texture_set.h"
#include "imaging/pixel_helpers.h"
#include "settings/settings.h"

namespace {

// Into [0, 1]; a value that is not a number counts as 0, so no pixel receives one.
double Limit01(double v) {
  if (v >= 1) return 1;
  if (v > 0) return v;
  return 0;
}

// For example, 0.5 gives round(127.5) = 128.
std::uint8_t ToByte(double v) { return std::uint8_t(std::round(255 * Limit01(v))); }

}  // namespace

void ShadowLayersCheck(const TOBJStates& model) {
  // Both the TxCount setting and the actual Textures vector must cover every group.
  if (TxCount < model.Count || int(Textures.size()) < model.Count)
    throw std::invalid_argument("Textures do not fit the model");
  for (int g = 0; g < model.Count; ++g) {
    const Bitmap& bmp = Textures[g]->Tx[6].bmp;
    if (bmp.Width() != TxWidth || bmp.Height() != TxWidth)
      throw std::invalid_argument("shadow layer does not match TxWidth");
  }
}

void TxDrawShadowPhong(const TDbl3D& Light, const TDbl3D& Eye, const TOBJStates& model,
                       TNormalFunc NormalFunc, TLightingFunc LightFunc,
                       const TTxShadowMaps& ShadowMaps, const TTxShadowMaps& AOMaps,
                       BakeContext& ctx) {
  ShadowLayersCheck(model);
  // A factor of weight 0 is 1.0 whatever its map holds, so its map need not have been made.
  if (!ShadowMaps.empty() || SelfShadow != 0) TxShadowMapsCheck(ShadowMaps, model.Count);
  if (!AOMaps.empty() || AOValue != 0) TxShadowMapsCheck(AOMaps, model.Count);
  StageProgress progress(ctx);
  TDbl3D L, V, H;
  Dbl3DNormalize(Light, L);
  Dbl3DNormalize(Eye, V);
  // H is the half vector between the light and eye directions, normalised in place.
  Dbl3DAdd(Eye, L, H);
  Dbl3DNormalize(H, H);
  // Made at the first group that is walked, so that a stop seen before it costs nothing.
  TTxShadowMap GreyMap, AlphaMap;
  const double shadowWeight = SelfShadow;
  // With SelfShadow = 60, shadowRest is 0.4, so a map value of 0.5 gives 60 * 0.5 / 100 + 0.4 =
  // 0.7 and a value of 1.0 gives 1.0.
  const double shadowRest = double(100 - SelfShadow) / 100;
  const double aoWeight = AOValue;
  const double aoRest = double(100 - AOValue) / 100;
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    TTxLayer& layer = Textures[g]->Tx[6];
    Textures[g]->LayerInit(6);
    layer.b = true;
    // Only groups with faces test the stop here; a faceless group goes on to an empty layer.
    if (group.c > 0 && ctx.StopRequested()) return;
    if (GreyMap.empty()) {
      GreyMap.Assign(std::size_t(TxWidth), ShadowMapEmpty);
      AlphaMap.Assign(std::size_t(TxWidth), ShadowMapEmpty);
    } else {
      TxShadowMapInit(GreyMap, ShadowMapEmpty);
      TxShadowMapInit(AlphaMap, ShadowMapEmpty);
    }
    const TTxShadowMap* shadow = ShadowMaps.empty() ? nullptr : &ShadowMaps[g];
    const TTxShadowMap* ao = AOMaps.empty() ? nullptr : &AOMaps[g];
    const TTexelBands bands(group);
    TStagePass pass(&ctx, &progress, g, bands.Units());
    const bool complete = pass.Run(bands.Count(), [&](std::size_t b) {
      bands.Walk(b, pass, [&](int j, int tu, int tv, double s, double t) {
        const TDbl3D N = NormalFunc(group.f[std::size_t(j)], s, t);
        const double sh = shadow ? shadowWeight * (*shadow)[tu][tv] / 100 + shadowRest : shadowRest;
        const double oc = ao ? aoWeight * (*ao)[tu][tv] / 100 + aoRest : aoRest;
        const double S = sh < oc ? sh : oc;
        double Diff, Spec;
        LightFunc(L, N, V, S, H, Diff, Spec);
        const double d = Limit01(1 - Diff);
        const double sp = Limit01(Spec);
        // When d + sp is 0 (fully lit, no highlight), grey and opacity are both 0, a transparent
        // pixel. For Diff = 0.75 and Spec = 0.25: d = 0.25, grey = 0.5, opacity = 0.75 * 0.25 +
        // 0.25 = 0.4375.
        GreyMap[tu][tv] = d + sp == 0 ? 0 : sp / (d + sp);
        AlphaMap[tu][tv] = (1 - sp) * d + sp;
        return true;
      });
    }, false);
    if (!complete) return;
    progress.GroupDone(g);
    // Both grids are blurred only after the walk is complete; a stopped group returns above with
    // its layer still empty.
    TxShadowMapBlurAll(AlphaMap, 1.0);
    TxShadowMapBlurAll(GreyMap, 1.0);
    BitmapData data = layer.bmp.Map(MapAccess::Write);
    ForEachTexel(TxWidth, [&](int x, int y) {
      const std::uint8_t grey = ToByte(GreyMap[x][y]);
      data.SetPixel(x, y, RGBAToColor32(grey, grey, grey, ToByte(AlphaMap[x][y])));
    });
  }
}
