#include "bake/shade_worker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "bake/ambient_occlusion.h"
#include "bake/depth_map.h"
#include "bake/lighting.h"
#include "bake/shade_compositing.h"
#include "bake/shadow_maps.h"
#include "bake/sumi_draw.h"
#include "bake/texture_bake.h"
#include "settings/settings.h"

int ShadowBakeMaxStatus(int GroupCount) {
  int n = 1;
  if (SelfShadow > 0 || AOValue > 0) n += 1;
  if (AOValue > 0) n += 1;
  return GroupCount * n * 100;
}

int TextureBakeMaxStatus(int GroupCount) { return GroupCount * (BakeType != 1 ? 2 : 1) * 100; }

double ShadeDepthMapWidth(int dpWidth) { return std::round(1.5 * dpWidth); }

std::uint64_t ShadeBakeBytes(int Count, int width, int dpWidth) {
  const std::uint64_t count = std::uint64_t(std::max(Count, 0)), cells = std::uint64_t(width) * std::uint64_t(width);
  const double dw = ShadeDepthMapWidth(dpWidth);
  const std::uint64_t depthMap = dw <= std::numeric_limits<int>::max() ? DepthMapBytes(int(dw)) : UINT64_MAX;
  // Per group the copy of its shadow layer, a shadow map and an ambient-occlusion map; the writing
  // stage's two maps (the Sumi style's two as well); the depth map.
  const std::uint64_t bytes = count * cells * (4 + 2 * sizeof(double)) + 2 * cells * sizeof(double);
  return depthMap > UINT64_MAX - bytes ? UINT64_MAX : bytes + depthMap;
}

TTxCSShadeWorker::TTxCSShadeWorker(TOBJStates* PCS, const TDbl3D& Light, const TDbl3D& Eye,
                                   int dpWidth)
    : TWorkerThread(ShadowBakeMaxStatus(PCS->Count)), PCS(PCS), Light(Light), Eye(Eye), dpWidth(dpWidth) {}

void TTxCSShadeWorker::Execute() {
  const TOBJStates& model = *PCS;
  if (!KeepLayer(6, model.Count)) return;
  BakeContext& ctx = Context();
  Dbl3DNormalize(Light, Light);
  Dbl3DNormalize(Eye, Eye);
  // Only the maps that a stage fills are made, empty for it: a factor of weight 0 needs none, and
  // shading takes it as 1.0 (a map per group is twice a layer, so a bake's memory is mostly these).
  const bool depth = SelfShadow > 0 || AOValue > 0;
  TTxShadowMaps ShadowMaps, AOMaps;
  const TxShadowMapsReleaseAtEnd releaseShadowMaps{ShadowMaps}, releaseAOMaps{AOMaps};
  if (SelfShadow > 0)
    NamedAllocation("the shadow maps", [&] { TxShadowMapsCreate(ShadowMaps, model.Count, ShadowMapEmpty); });
  if (AOValue > 0)
    NamedAllocation("the ambient-occlusion maps", [&] { TxShadowMapsCreate(AOMaps, model.Count, ShadowMapEmpty); });
  CSToDepthNormals(model, Light);
  double A, B;
  DecToRad(Light, A, B);
  if (depth) {
    // The process-wide map is emptied however the stages end (an exception included); its hundreds
    // of megabytes go back on the background release thread, so a cancel does not wait for them.
    struct DepthMapRelease {
      ~DepthMapRelease() { DepthMapReleaseInBackground(); }
    } releaseDepthMap;
    const double dw = ShadeDepthMapWidth(dpWidth);
    if (!(dw <= std::numeric_limits<int>::max())) throw std::invalid_argument("depth map width too large");
    const int DW = int(dw);
    TxCSToDepthMap(model, dpWidth, A, B, DW, &ctx);
    if (SelfShadow > 0)
      NamedAllocation("the cast shadows",
                      [&] { TxDepthMapToSelfShadow(model, dpWidth, DW, A, B, ShadowMaps, &ctx); });
    if (AOValue > 0)
      NamedAllocation("the ambient occlusion",
                      [&] { CSToAmbientOcclusions(model, dpWidth, A, B, DW, AOMaps, ctx); });
  }
  // A stopped bake's layers are put back (Conclude): the writing stage would only cost time, and
  // the Sumi style works through the whole model before its first stop test.
  if (ctx.StopRequested()) return;
  NamedAllocation("the shading", [&] {
    if (ShadingType == 3)
      TxDrawShadowSumi(model, ctx);
    else
      TxDrawShadowPhong(Light, Eye, model, NormalFuncFor(ShadingType), LightingFuncFor(LightingType),
                        ShadowMaps, AOMaps, ctx);
  });
}

TVELUNEAeraWorker::TVELUNEAeraWorker(TOBJStates* PCS, int dpWidth)
    : TWorkerThread(TextureBakeMaxStatus(PCS->Count)), PCS(PCS), dpWidth(dpWidth) {}

void TVELUNEAeraWorker::Execute() {
  if (!KeepLayer(VeDir, PCS->Count)) return;
  NamedAllocation("the projection of the source image", [&] { VELUNEAeraBake(*PCS, dpWidth, Context()); });
}

void ShadowBakeRun(TOBJStates& CS, const TDbl3D& Light, const TDbl3D& Eye, int dpWidth,
                   const TWorkerPoll& poll, int interval_ms) {
  TTxCSShadeWorker W(&CS, Light, Eye, dpWidth);
  RunWorker(W, poll, interval_ms);
}

void TextureBakeRun(TOBJStates& CS, int dpWidth, const TWorkerPoll& poll, int interval_ms) {
  TVELUNEAeraWorker W(&CS, dpWidth);
  RunWorker(W, poll, interval_ms);
}
