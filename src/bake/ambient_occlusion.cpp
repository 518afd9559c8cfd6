/*
 * Bakes ambient occlusion into per-group texel maps from the light-view depth map.
 * CSToAmbientOcclusions walks each group's texels in bands on the pool threads. For each texel it
 * seeds a generator of its own with AOTexelSeed from the stage draw, the face's running number and
 * the texel. FCSAmbientOcclusions then scatters samples around the projected point and counts
 * those lying above the stored depth. After each complete group the map is blurred, and the
 * running face number moves on by the group's face count.
 */
#include "bake/ambient_occlusion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <stdexcept>

#include "bake/depth_map.h"
#include "bake/stage_pass.h"
#include "bake/texel_bands.h"
#include "settings/settings.h"

double FCSAmbientOcclusions(const TDbl3D& Q, int M, int N, int Scale, RandomGenerator& Rng) {
  // With AOParticle 50 this gives 150 samples: four batches of 32, then one of 22.
  const double count = std::round(double(AOParticle * 300) / 100);
  // No samples find no occluder (only reachable with AOParticle outside its range).
  if (!(count >= 1)) return 1.0;
  const double R = AOWidth * 0.5 / 100;
  const long long top = M;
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
      // The absolute value keeps every sample at or above Q's depth, so only the half-ball towards
      // the light is sampled.
      const double pz = Q[2] + std::fabs(rad * c);
      long long ix, iy;
      // The first and last column never count; every row in range does.
      if (RoundHalfAway(px, ix) && RoundHalfAway(py, iy) && ix > 0 && ix < top && iy >= 0 && iy <= top) {
        cells[counting] = std::ptrdiff_t(iy) * N + std::ptrdiff_t(ix);
        depths[counting] = pz;
        ++counting;
      }
    }
    for (int i = 0; i < counting; ++i) open += depths[i] - map[cells[i]].Dp > 0 ? 1 : 0;
  }
  // Dividing by all samples rather than by those that counted lets samples off the map lower the
  // open share, as occluded ones do.
  return open / count;
}

std::uint64_t AOTexelSeed(std::uint64_t stage, std::int32_t k, int tu, int tv) {
  std::uint64_t h = stage ^ (std::uint64_t(std::uint32_t(k)) * 0x9E3779B97F4A7C15u);
  h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9u;
  h ^= (std::uint64_t(std::uint32_t(tv)) << 32) | std::uint32_t(tu);
  h = (h ^ (h >> 29)) * 0x94D049BB133111EBu;
  return h ^ (h >> 32);
}

std::uint64_t AmbientOcclusionDraw() { return std::uint64_t(RandomDouble() * 0x1p53); }

void CSToAmbientOcclusions(const TOBJStates& model, int Scale, double A, double B, int DW,
                           TTxShadowMaps& AOMaps, BakeContext& ctx) {
  const std::ptrdiff_t N = BuiltDepthMapSide(DW);
  TxShadowMapsCheck(AOMaps, model.Count);

  const std::uint64_t stage = AmbientOcclusionDraw();
  StageProgress progress(ctx);
  const TLightView view(Scale, DW, A, B);
  const int M = int(N - 1);
  std::int32_t first = 0;  // running number of the group's first face
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    TTxShadowMap& Map = AOMaps[g];
    const TTexelBands bands(group);
    TStagePass pass(&ctx, &progress, g, bands.Units());
    const bool complete = pass.Run(bands.Count(), [&](std::size_t b) {
      WalkInLightView(bands, b, pass, view, group, [&](int j, int tu, int tv, const TDbl3D& q) {
        // A generator per texel visit makes the samples independent of which thread visits the
        // texel and in what order.
        RandomGenerator rng(AOTexelSeed(stage, first + j, tu, tv));
        Map[std::size_t(tu)][std::size_t(tv)] = FCSAmbientOcclusions(q, M, int(N), Scale, rng);
        return true;
      });
    }, group.c > 0);
    if (!complete) return;
    progress.GroupDone(g);
    TxShadowMapBlurAll(Map, 1.0);
    // Clamping negative c to zero keeps the running numbers in step with the depth map's, which
    // clamps the same way.
    first += std::int32_t(std::max(group.c, 0));
  }
}
