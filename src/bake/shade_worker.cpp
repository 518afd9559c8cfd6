#include "bake/shade_worker.h"

#include <cmath>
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

TTxCSShadeWorker::TTxCSShadeWorker(TOBJStates* PCS, const TDbl3D& Light, const TDbl3D& Eye,
                                   int dpWidth)
    : TWorkerThread(ShadowBakeMaxStatus(PCS->Count)), PCS(PCS), Light(Light), Eye(Eye), dpWidth(dpWidth) {}

void TTxCSShadeWorker::Execute() {
  const TOBJStates& model = *PCS;
  if (!KeepLayer(6, model.Count)) return;
  BakeContext& ctx = Context();
  Dbl3DNormalize(Light, Light);
  Dbl3DNormalize(Eye, Eye);
  // Each map set made with the value its stage starts from (or keeps when it does not run): the
  // cells the stage fills are empty, a map not built counts as fully lit, and without the depth
  // map both stay 0.0 (shading gives them no weight).
  const bool depth = SelfShadow > 0 || AOValue > 0;
  TTxShadowMaps ShadowMaps, AOMaps;
  const TxShadowMapsReleaseAtEnd releaseShadowMaps{ShadowMaps}, releaseAOMaps{AOMaps};
  NamedAllocation("the shadow maps", [&] {
    TxShadowMapsCreate(ShadowMaps, model.Count, !depth ? 0.0 : SelfShadow > 0 ? ShadowMapEmpty : 1.0);
  });
  NamedAllocation("the ambient-occlusion maps", [&] {
    TxShadowMapsCreate(AOMaps, model.Count, !depth ? 0.0 : AOValue > 0 ? ShadowMapEmpty : 1.0);
  });
  CSToDepthNormals(model, Light);
  double A, B;
  DecToRad(Light, A, B);
  if (depth) {
    // The process-wide map is emptied however the stages end (an exception included); its hundreds
    // of megabytes go back on the background release thread, so a cancel does not wait for them.
    struct DepthMapRelease {
      ~DepthMapRelease() { DepthMapReleaseInBackground(); }
    } releaseDepthMap;
    const double dw = std::round(1.5 * dpWidth);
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
