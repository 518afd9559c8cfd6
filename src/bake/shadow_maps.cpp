#include "bake/shadow_maps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "bake/depth_map.h"
#include "bake/texel_walk.h"
#include "settings/settings.h"

const double BlurKernel[5][5] = {{1, 2, 4, 2, 1},
                                 {2, 4, 8, 4, 2},
                                 {4, 8, 16, 8, 4},
                                 {2, 4, 8, 4, 2},
                                 {1, 2, 4, 2, 1}};

void TxShadowMapCreate(TTxShadowMap& Map) {
  const std::size_t w = std::size_t(std::max(TxWidth, 0));
  Map.assign(w, std::vector<double>(w, 0.0));
}

void TxShadowMapFree(TTxShadowMap& Map) { TTxShadowMap().swap(Map); }

void TxShadowMapInit(TTxShadowMap& Map, double Value) {
  for (std::vector<double>& column : Map) std::fill(column.begin(), column.end(), Value);
}

void TxShadowMapsCreate(TTxShadowMaps& Maps, int Count) {
  TTxShadowMaps created(std::size_t(std::max(Count, 0)));
  for (TTxShadowMap& Map : created) TxShadowMapCreate(Map);
  Maps = std::move(created);
}

void TxShadowMapsFree(TTxShadowMaps& Maps) { TTxShadowMaps().swap(Maps); }

void TxShadowMapsInit(TTxShadowMaps& Maps, double Value) {
  for (TTxShadowMap& Map : Maps) TxShadowMapInit(Map, Value);
}

void TxShadowMapsCheck(const TTxShadowMaps& Maps, int Count) {
  const std::size_t w = std::size_t(std::max(TxWidth, 0));
  bool fits = Count <= 0 || Maps.size() >= std::size_t(Count);
  for (int g = 0; fits && g < Count; ++g) {
    fits = Maps[g].size() == w;
    for (std::size_t x = 0; fits && x < w; ++x) fits = Maps[g][x].size() == w;
  }
  if (!fits) throw std::invalid_argument("texel maps do not fit the model and TxWidth");
}

void TxShadowMapBlurAll(TTxShadowMap& Map, double Fill) {
  const int W = int(Map.size());
  if (W == 0) return;
  TTxShadowMap T(std::size_t(W), std::vector<double>(std::size_t(W), Fill));
  auto wrap = [W](int i) { return ((i % W) + W) % W; };
  for (int x = 0; x < W; ++x) {
    int cols[5];
    for (int i = -2; i <= 2; ++i) cols[i + 2] = wrap(x + i);
    for (int y = 0; y < W; ++y) {
      int rows[5];
      for (int j = -2; j <= 2; ++j) rows[j + 2] = wrap(y + j);
      const int r = Map[x][y] == ShadowMapEmpty ? 1 : 2;
      double sum = 0;
      double wsum = 0;
      for (int i = -r; i <= r; ++i) {
        const std::vector<double>& column = Map[cols[i + 2]];
        for (int j = -r; j <= r; ++j) {
          const double c = column[rows[j + 2]];
          if (c != ShadowMapEmpty) {
            const double w = BlurKernel[i + 2][j + 2];
            sum = sum + c * w;
            wsum = wsum + w;
          }
        }
      }
      if (wsum != 0) T[x][y] = sum / wsum;
    }
  }
  Map = std::move(T);
}

void TxDepthMapToSelfShadow(const TOBJStates& model, int Scale, int DW, double A, double B,
                            TTxShadowMaps& Maps) {
  const std::ptrdiff_t N = BuiltDepthMapSide(DW);
  CheckDepthNormalsFit(model);
  TxShadowMapsCheck(Maps, model.Count);

  const double M = double(N - 1);
  const double bias = 0.1;  // depth units: keeps a surface from shadowing itself
  // Nearest cell, clamped to the map (a point that is not a number lands on cell 0).
  auto cell = [M](double q) {
    const double r = std::round(q);
    return std::ptrdiff_t(r >= 0 ? (r <= M ? r : M) : 0.0);
  };
  std::int32_t k = 0;
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    TTxShadowMap& Map = Maps[g];
    for (int j = 0; j < group.c; ++j, ++k) {
      if (DepthNormals[k] < 0) continue;
      const TObjFace& face = group.f[j];
      T3Dbl3D P;
      FaceToView(face.v, Scale, DW, A, B, P);
      TxWalkFace(face.t, group.UVProf, [&](int tu, int tv, double s, double t) {
        const TDbl3D q = ViewPointAt(P, s, t);
        const TDepthCell& c = DepthMap[std::size_t(cell(q[1]) * N + cell(q[0]))];
        const bool lit = c.ID == k || c.Dp == DepthEmpty || q[2] - c.Dp + bias >= 0;
        Map[tu][tv] = lit ? 1.0 : 0.0;
      });
    }
    TxShadowMapBlurAll(Map, 0.0);
  }
}
