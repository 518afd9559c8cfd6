#include "bake/shadow_maps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <utility>

#include "bake/depth_map.h"
#include "bake/stage_pass.h"
#include "bake/texel_bands.h"
#include "platform/background_release.h"
#include "platform/thread_pool.h"
#include "settings/settings.h"

const double BlurKernel[5][5] = {{1, 2, 4, 2, 1},
                                 {2, 4, 8, 4, 2},
                                 {4, 8, 16, 8, 4},
                                 {2, 4, 8, 4, 2},
                                 {1, 2, 4, 2, 1}};

void TxShadowMapCreate(TTxShadowMap& Map) { Map.Assign(std::size_t(std::max(TxWidth, 0)), 0.0); }

void TxShadowMapFree(TTxShadowMap& Map) { Map.Release(); }

void TxShadowMapInit(TTxShadowMap& Map, double Value) { Map.Fill(Value); }

void TxShadowMapsCreate(TTxShadowMaps& Maps, int Count, double Value) {
  WaitForBackgroundReleases();
  TTxShadowMaps created(std::size_t(std::max(Count, 0)));
  for (TTxShadowMap& Map : created) Map.Assign(std::size_t(std::max(TxWidth, 0)), Value);
  Maps = std::move(created);
}

void TxShadowMapsFree(TTxShadowMaps& Maps) { TTxShadowMaps().swap(Maps); }

TxShadowMapsReleaseAtEnd::~TxShadowMapsReleaseAtEnd() { ReleaseInBackground(Maps); }

void TxShadowMapsInit(TTxShadowMaps& Maps, double Value) {
  for (TTxShadowMap& Map : Maps) TxShadowMapInit(Map, Value);
}

void TxShadowMapsCheck(const TTxShadowMaps& Maps, int Count) {
  const std::size_t w = std::size_t(std::max(TxWidth, 0));
  bool fits = Count <= 0 || Maps.size() >= std::size_t(Count);
  for (int g = 0; fits && g < Count; ++g) fits = Maps[g].size() == w;
  if (!fits) throw std::invalid_argument("texel maps do not fit the model and TxWidth");
}

namespace {

// Column of the blurred map from the five columns in[0 .. 4] around it (as the map was before).
// rows holds, per row, its five wrapped neighbour rows.
void BlurColumn(const double* const in[5], const int* rows_of, int W, double Fill, double* out) {
  // One cell: its own sums, added in the order of the kernel.
  auto cell = [&](int y) {
    const int* rows = &rows_of[std::size_t(y) * 5];
    const int r = in[2][y] == ShadowMapEmpty ? 1 : 2;
    double sum = 0;
    double wsum = 0;
    for (int i = -r; i <= r; ++i) {
      const double* col = in[i + 2];
      for (int j = -r; j <= r; ++j) {
        const double c = col[rows[j + 2]];
        if (c != ShadowMapEmpty) {
          const double w = BlurKernel[i + 2][j + 2];
          sum = sum + c * w;
          wsum = wsum + w;
        }
      }
    }
    out[y] = wsum != 0 ? sum / wsum : Fill;
  };
  int y = 0;
  // Four written cells at a time: the same sums in the same order, four of them side by side,
  // so that the processor overlaps their chains of additions.
  for (; y + 4 <= W; y += 4) {
    if (in[2][y] == ShadowMapEmpty || in[2][y + 1] == ShadowMapEmpty || in[2][y + 2] == ShadowMapEmpty ||
        in[2][y + 3] == ShadowMapEmpty) {
      for (int q = 0; q < 4; ++q) cell(y + q);
      continue;
    }
    const int* rows = &rows_of[std::size_t(y) * 5];
    double sum[4] = {0, 0, 0, 0};
    double wsum[4] = {0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
      const double* col = in[i];
      for (int j = 0; j < 5; ++j) {
        const double w = BlurKernel[i][j];
        for (int q = 0; q < 4; ++q) {
          const double c = col[rows[q * 5 + j]];
          if (c != ShadowMapEmpty) {
            sum[q] = sum[q] + c * w;
            wsum[q] = wsum[q] + w;
          }
        }
      }
    }
    for (int q = 0; q < 4; ++q) out[y + q] = wsum[q] != 0 ? sum[q] / wsum[q] : Fill;
  }
  for (; y < W; ++y) cell(y);
}

}  // namespace

void TxShadowMapBlurAll(TTxShadowMap& Map, double Fill) {
  const int W = int(Map.size());
  if (W == 0) return;
  auto wrap = [W](long long i) { return int(((i % W) + W) % W); };
  std::vector<int> rows(std::size_t(W) * 5);  // per row, its five neighbour rows
  for (int p = 0; p < W; ++p)
    for (int i = -2; i <= 2; ++i) rows[std::size_t(p) * 5 + std::size_t(i + 2)] = wrap(p + i);
  // In place, in blocks of columns on the pool threads. Each block walks its columns in order and
  // keeps the two columns before the current one as they were; the two columns on either side of
  // the block, which other blocks rewrite, are copied first.
  const int blocks = std::min(W, 32);
  const std::size_t side = std::size_t(W);
  std::vector<double> edges(std::size_t(blocks) * 4 * side);
  auto block_begin = [&](int b) { return int(PartBegin(side, std::size_t(blocks), std::size_t(b))); };
  for (int b = 0; b < blocks; ++b) {
    const int c0 = block_begin(b), c1 = block_begin(b + 1);
    const int outside[4] = {wrap(c0 - 2), wrap(c0 - 1), wrap(c1), wrap(c1 + 1)};
    for (int e = 0; e < 4; ++e) {
      const std::span<const double> column = std::as_const(Map)[std::size_t(outside[e])];
      std::copy(column.begin(), column.end(), edges.begin() + std::ptrdiff_t((std::size_t(b) * 4 + std::size_t(e)) * side));
    }
  }
  ParallelFor(std::size_t(blocks), [&](std::size_t block) {
    const int c0 = block_begin(int(block)), c1 = block_begin(int(block) + 1);
    const double* edge = &edges[block * 4 * side];
    std::vector<double> kept(2 * side), out(side);  // the two columns before x, as they were
    for (int x = c0; x < c1; ++x) {
      const double* in[5];
      for (int i = -2; i <= 2; ++i) {
        const int at = x + i;  // unwrapped
        if (at < c0) in[i + 2] = edge + std::size_t(at - c0 + 2) * side;       // before the block
        else if (at >= c1) in[i + 2] = edge + std::size_t(at - c1 + 2) * side;  // after it
        else if (at < x) in[i + 2] = &kept[std::size_t(at % 2) * side];         // rewritten already
        else in[i + 2] = Map[std::size_t(at)].data();                          // not yet
      }
      BlurColumn(in, rows.data(), W, Fill, out.data());
      double* column = Map[std::size_t(x)].data();
      std::copy(column, column + W, &kept[std::size_t(x % 2) * side]);
      std::copy(out.begin(), out.end(), column);
    }
  });
}

void TxDepthMapToSelfShadow(const TOBJStates& model, int Scale, int DW, double A, double B,
                            TTxShadowMaps& Maps, BakeContext* ctx) {
  const std::ptrdiff_t N = BuiltDepthMapSide(DW);
  CheckDepthNormalsFit(model);
  TxShadowMapsCheck(Maps, model.Count);

  const long long M = N - 1;
  const double bias = 0.1;  // depth units: keeps a surface from shadowing itself
  // Nearest cell, clamped to the map (a point that is not a number lands on cell 0).
  auto cell = [M](double q) {
    long long r;
    if (!RoundHalfAway(q, r)) return std::ptrdiff_t(q > 0 ? M : 0);
    return std::ptrdiff_t(r >= 0 ? (r <= M ? r : M) : 0);
  };
  const TLightView view(Scale, DW, A, B);
  const TDepthCell* depth = DepthMap.data();
  std::int32_t first = 0;  // running number of the group's first face
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    TTxShadowMap& Map = Maps[g];
    const TTexelBands bands(group, [&](int j) { return !(DepthNormals[std::size_t(first + j)] < 0); });
    TStagePass pass(ctx, nullptr, g, bands.Units());
    const bool complete = pass.Run(bands.Count(), [&](std::size_t b) {
      int faceOf = -1;
      T3Dbl3D P;
      bands.Walk(b, pass, [&](int j, int tu, int tv, double s, double t) {
        if (j != faceOf) {
          faceOf = j;
          view.Face(group.f[std::size_t(j)].v, P);
        }
        const std::int32_t k = first + j;
        const TDbl3D q = ViewPointAt(P, s, t);
        const TDepthCell& c = depth[cell(q[1]) * N + cell(q[0])];
        const bool lit = c.ID == k || c.Dp == DepthEmpty || q[2] - c.Dp + bias >= 0;
        Map[std::size_t(tu)][std::size_t(tv)] = lit ? 1.0 : 0.0;
        return true;
      });
    }, group.c > 0);
    if (!complete) return;
    TxShadowMapBlurAll(Map, 0.0);
    first += std::int32_t(std::max(group.c, 0));
  }
}
