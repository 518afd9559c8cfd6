#include "bake/shade_worker.h"

#include <limits>
#include <stdexcept>

#include "bake/ambient_occlusion.h"
#include "bake/bake_memory.h"
#include "bake/depth_map.h"
#include "bake/lighting.h"
#include "bake/shade_compositing.h"
#include "bake/shadow_maps.h"
#include "bake/sumi_draw.h"
#include "bake/texture_bake.h"
#include "settings/settings.h"

namespace {
// The Sumi style draws from the model alone: it needs no map and no depth map.
bool SumiShading() { return ShadingType == 3; }
}  // namespace

int ShadowBakeMaxStatus(int GroupCount) {
  int n = 1;
  if (!SumiShading() && (SelfShadow > 0 || AOValue > 0)) n += 1;
  if (!SumiShading() && AOValue > 0) n += 1;
  return GroupCount * n * 100;
}

int TextureBakeMaxStatus(int GroupCount) { return GroupCount * (BakeType != 1 ? 2 : 1) * 100; }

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
  const bool shadows = !SumiShading() && SelfShadow > 0, occlusion = !SumiShading() && AOValue > 0;
  const bool depth = shadows || occlusion;
  TTxShadowMaps ShadowMaps, AOMaps;
  const TxShadowMapsReleaseAtEnd releaseShadowMaps{ShadowMaps}, releaseAOMaps{AOMaps};
  if (shadows)
    NamedAllocation("the shadow maps", [&] { TxShadowMapsCreate(ShadowMaps, model.Count, ShadowMapEmpty); });
  if (occlusion)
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
    if (shadows)
      NamedAllocation("the cast shadows",
                      [&] { TxDepthMapToSelfShadow(model, dpWidth, DW, A, B, ShadowMaps, &ctx); });
    if (occlusion)
      NamedAllocation("the ambient occlusion",
                      [&] { CSToAmbientOcclusions(model, dpWidth, A, B, DW, AOMaps, ctx); });
  } else if (SumiShading() && AOValue > 0) {
    AmbientOcclusionDraw();  // the stage's draw, so that later bakes draw as they would have
  }
  // A stopped bake's layers are put back (Conclude): the writing stage would only cost time, and
  // the Sumi style works through the whole model before its first stop test.
  if (ctx.StopRequested()) return;
  NamedAllocation("the shading", [&] {
    if (SumiShading())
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
