#include "bake/ambient_occlusion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <stdexcept>

#include "bake/depth_map.h"
#include "bake/texel_walk.h"
#include "settings/settings.h"

double FCSAmbientOcclusions(const TDbl3D& Q, int M, int N, int Scale, RandomGenerator& Rng) {
  const double count = std::round(double(AOParticle * 300) / 100);
  // No samples find no occluder (only reachable with AOParticle outside its range).
  if (!(count >= 1)) return 1.0;
  const double R = AOWidth * 0.5 / 100;
  const double top = double(M);
  const TDepthCell* map = DepthMap.data();
  // Samples go in batches: first every position of the batch (the draws in their order), then the
  // lookups, which then overlap in memory instead of waiting one after another.
  constexpr int kBatch = 32;
  std::ptrdiff_t cells[kBatch];
  double depths[kBatch];
  double open = 0;
  for (int first = 0; first < int(count); first += kBatch) {
    const int n = std::min(kBatch, int(count) - first);
    int counting = 0;
    for (int i = 0; i < n; ++i) {
      const double a = Rng.Next();
      const double c = 2 * Rng.Next() - 1;
      const double r = Rng.Next();
      const double rad = std::sqrt(1 - c * c) * r * R * Scale;
      const double angle = 2 * std::numbers::pi * a;
      const double px = Q[0] + std::cos(angle) * rad;
      const double py = Q[1] + std::sin(angle) * rad;
      const double pz = Q[2] + std::fabs(rad * c);
      const double ix = std::round(px);
      const double iy = std::round(py);
      // The first and last column never count; every row in range does.
      if (ix > 0 && ix < top && iy >= 0 && iy <= top) {
        cells[counting] = std::ptrdiff_t(iy) * N + std::ptrdiff_t(ix);
        depths[counting] = pz;
        ++counting;
      }
    }
    for (int i = 0; i < counting; ++i) open += depths[i] - map[cells[i]].Dp > 0 ? 1 : 0;
  }
  return open / count;
}

void CSToAmbientOcclusions(const TOBJStates& model, int Scale, double A, double B, int DW,
                           TTxShadowMaps& AOMaps, BakeContext& ctx) {
  const std::ptrdiff_t N = BuiltDepthMapSide(DW);
  TxShadowMapsCheck(AOMaps, model.Count);

  // One draw from the process-wide generator seeds this stage's own, so the stage takes no lock
  // per sample and never reseeds the shared sequence.
  RandomGenerator rng(std::uint64_t(RandomDouble() * 0x1p53));
  StageProgress progress(ctx);
  const int M = int(N - 1);
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    TTxShadowMap& Map = AOMaps[g];
    for (int j = 0; j < group.c; ++j) {
      if (ctx.StopRequested()) return;
      const TObjFace& face = group.f[j];
      T3Dbl3D P;
      FaceToView(face.v, Scale, DW, A, B, P);
      TxWalkFace(face.t, group.UVProf, [&](int tu, int tv, double s, double t) {
        Map[tu][tv] = FCSAmbientOcclusions(ViewPointAt(P, s, t), M, int(N), Scale, rng);
      });
      progress.FaceDone(g, j, group.c);
    }
    TxShadowMapBlurAll(Map, 1.0);
  }
}
