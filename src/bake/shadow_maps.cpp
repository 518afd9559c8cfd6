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

namespace {

// A texel's cast shadow before the blur, one byte: bit 0 set when a face wrote it, bit 1 when lit.
constexpr std::uint8_t kUnwritten = 0, kShadowed = 1, kLit = 3;

// The cast-shadow walk of group g, whose first face has running number first: each texel of a
// face turned towards the light becomes kLit or kShadowed in Light (TxWidth x TxWidth, kUnwritten
// on entry; rows one after another). False when a stop ended it.
bool CastShadows(const TOBJState& group, int g, std::int32_t first, const TLightView& view,
                 std::ptrdiff_t N, TTexelMask& Light, BakeContext* ctx) {
  const long long M = N - 1;
  const double bias = 0.1;  // depth units: keeps a surface from shadowing itself
  // Nearest cell, clamped to the map (a point that is not a number lands on cell 0).
  auto cell = [M](double q) {
    long long r;
    if (!RoundHalfAway(q, r)) return std::ptrdiff_t(q > 0 ? M : 0);
    return std::ptrdiff_t(r >= 0 ? (r <= M ? r : M) : 0);
  };
  const TDepthCell* depth = DepthMap.data();
  const TTexelBands bands(group, [&](int j) { return !(DepthNormals[std::size_t(first + j)] < 0); });
  TStagePass pass(ctx, nullptr, g, bands.Units());
  return pass.Run(bands.Count(), [&](std::size_t b) {
    WalkInLightView(bands, b, pass, view, group, [&](int j, int tu, int tv, const TDbl3D& q) {
      const std::int32_t k = first + j;
      const TDepthCell& c = depth[cell(q[1]) * N + cell(q[0])];
      const bool lit = c.ID == k || c.Dp == DepthEmpty || q[2] - c.Dp + bias >= 0;
      Light[std::size_t(tv)][std::size_t(tu)] = lit ? kLit : kShadowed;
      return true;
    });
  }, group.c > 0);
}

// Rows y0 .. y1 - 1 of what TxShadowMapBlurAll(Map, Fill) makes of the map holding ShadowMapEmpty,
// 0.0 and 1.0 where Light holds kUnwritten, kShadowed and kLit: row(y, values) with values[x] for
// every column x. The blur's weights are the outer product of (1, 2, 4, 2, 1) with itself and the
// values 0 or 1, so its two sums are whole numbers up to 100, which doubles add exactly in any
// order: sums taken down the columns, then along the row, in small integers give the same sums,
// and the same quotients.
template <class Row>
void BlurLightRows(const TTexelMask& Light, int y0, int y1, double Fill, Row&& row) {
  const int W = int(Light.size());
  auto wrap = [W](int i) { return ((i % W) + W) % W; };
  // Per column, the weighted count of written and of lit cells down the five rows around y (all5,
  // lit5) and down the middle three (all3, lit3), with the two wrapped columns on either side.
  std::vector<std::uint8_t> sums(std::size_t(W + 4) * 4);
  std::uint8_t* const all5 = sums.data();
  std::uint8_t* const lit5 = all5 + (W + 4);
  std::uint8_t* const all3 = lit5 + (W + 4);
  std::uint8_t* const lit3 = all3 + (W + 4);
  std::vector<double> values(static_cast<std::size_t>(W));
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* r[5];
    for (int j = 0; j < 5; ++j) r[j] = Light[std::size_t(wrap(y + j - 2))].data();
    for (int x = 0; x < W; ++x) {
      const int a = r[0][x], b = r[1][x], c = r[2][x], d = r[3][x], e = r[4][x];
      const int mid = 2 * (b & 1) + 4 * (c & 1) + 2 * (d & 1);
      const int midLit = 2 * (b >> 1) + 4 * (c >> 1) + 2 * (d >> 1);
      all3[x + 2] = std::uint8_t(mid);
      lit3[x + 2] = std::uint8_t(midLit);
      all5[x + 2] = std::uint8_t((a & 1) + mid + (e & 1));
      lit5[x + 2] = std::uint8_t((a >> 1) + midLit + (e >> 1));
    }
    for (const int at : {0, 1, W + 2, W + 3}) {
      const int from = wrap(at - 2) + 2;
      all5[at] = all5[from], lit5[at] = lit5[from], all3[at] = all3[from], lit3[at] = lit3[from];
    }
    for (int x = 0; x < W; ++x) {
      // A written cell takes the 5 x 5 window, an empty one the 3 x 3 window around it.
      if (r[2][x] & 1) {
        const int all = all5[x] + 2 * all5[x + 1] + 4 * all5[x + 2] + 2 * all5[x + 3] + all5[x + 4];
        const int lit = lit5[x] + 2 * lit5[x + 1] + 4 * lit5[x + 2] + 2 * lit5[x + 3] + lit5[x + 4];
        values[std::size_t(x)] = double(lit) / double(all);
      } else {
        const int all = 2 * all3[x + 1] + 4 * all3[x + 2] + 2 * all3[x + 3];
        const int lit = 2 * lit3[x + 1] + 4 * lit3[x + 2] + 2 * lit3[x + 3];
        values[std::size_t(x)] = all != 0 ? double(lit) / double(all) : Fill;
      }
    }
    row(y, values.data());
  }
}

// f(y0, y1) for blocks of eight rows of a W-row grid on the pool threads.
template <class F>
void ForEachRowBlock(int W, F&& f) {
  constexpr int kRows = 8;
  ParallelFor(std::size_t((W + kRows - 1) / kRows), [&](std::size_t block) {
    const int y0 = int(block) * kRows;
    f(y0, std::min(W, y0 + kRows));
  });
}

// Map := what TxShadowMapBlurAll(Map, Fill) makes of the cast shadows in Light. Map is indexed
// [column][row]: each block of rows is written column by column, a few neighbouring cells at a
// time.
void BlurLightInto(const TTexelMask& Light, double Fill, TTxShadowMap& Map) {
  const int W = int(Light.size());
  ForEachRowBlock(W, [&](int y0, int y1) {
    std::vector<double> block(std::size_t(y1 - y0) * std::size_t(W));
    BlurLightRows(Light, y0, y1, Fill, [&](int y, const double* values) {
      std::copy(values, values + W, block.begin() + std::ptrdiff_t(y - y0) * W);
    });
    for (int x = 0; x < W; ++x) {
      double* column = Map[std::size_t(x)].data();
      for (int y = y0; y < y1; ++y) column[y] = block[std::size_t(y - y0) * std::size_t(W) + std::size_t(x)];
    }
  });
}

// The written cells of Light into Map as 1.0 (lit) or 0.0; the others stay.
void WriteLightInto(const TTexelMask& Light, TTxShadowMap& Map) {
  const int W = int(Light.size());
  ForEachRowBlock(W, [&](int y0, int y1) {
    for (int x = 0; x < W; ++x) {
      double* column = Map[std::size_t(x)].data();
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t state = Light[std::size_t(y)][std::size_t(x)];
        if (state != kUnwritten) column[y] = state == kLit ? 1.0 : 0.0;
      }
    }
  });
}

}  // namespace

void TxDepthMapToSelfShadow(const TOBJStates& model, int Scale, int DW, double A, double B,
                            TTxShadowMaps& Maps, BakeContext* ctx) {
  const std::ptrdiff_t N = BuiltDepthMapSide(DW);
  CheckDepthNormalsFit(model);
  TxShadowMapsCheck(Maps, model.Count);
  const TLightView view(Scale, DW, A, B);
  // The walk stores a byte per texel, rows one after another, which the blur then turns into the
  // map's values.
  TTexelMask Light;
  std::int32_t first = 0;  // running number of the group's first face
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    if (g == 0)
      Light.Assign(std::size_t(std::max(TxWidth, 0)), kUnwritten);
    else
      Light.Fill(kUnwritten);
    if (!CastShadows(group, g, first, view, N, Light, ctx)) return WriteLightInto(Light, Maps[g]);
    BlurLightInto(Light, 0.0, Maps[g]);
    first += std::int32_t(std::max(group.c, 0));
  }
}

void TxDepthMapToLitTexels(const TOBJStates& model, int Scale, int DW, double A, double B, double Above,
                           std::vector<TTexelMask>& Lit, BakeContext* ctx) {
  const std::ptrdiff_t N = BuiltDepthMapSide(DW);
  CheckDepthNormalsFit(model);
  const std::size_t W = std::size_t(std::max(TxWidth, 0));
  std::vector<TTexelMask> masks(std::size_t(std::max(model.Count, 0)));
  for (TTexelMask& mask : masks) mask.Assign(W, 0);
  TTexelMask Light;
  Light.Assign(W, kUnwritten);
  Lit = std::move(masks);
  const TLightView view(Scale, DW, A, B);
  std::int32_t first = 0;
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    if (g > 0) Light.Fill(kUnwritten);
    if (!CastShadows(group, g, first, view, N, Light, ctx)) return;
    TTexelMask& mask = Lit[std::size_t(g)];
    ForEachRowBlock(int(W), [&](int y0, int y1) {
      BlurLightRows(Light, y0, y1, 0.0, [&](int y, const double* values) {
        std::uint8_t* out = mask[std::size_t(y)].data();
        for (std::size_t x = 0; x < W; ++x) out[x] = values[x] > Above;
      });
    });
    first += std::int32_t(std::max(group.c, 0));
  }
}
