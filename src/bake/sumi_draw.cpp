/*
 * Bakes the sumi layer (Tx[6]) of each texture group. Marked edges are drawn into a line map, each
 * region's texels get their scaled distance from those lines, and the blurred result is written as
 * grey. Lines are then stroked on the layer, read back as values from -1 to 1, and turned into
 * white or black with that strength as alpha, only on texels the group's faces cover. A stop
 * request ends the stage inside the cover walk of the current group.
 */
#include "bake/sumi_draw.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bake/shade_compositing.h"
#include "bake/stage_pass.h"
#include "bake/texel_bands.h"
#include "bake/texel_order.h"
#include "bake/texel_walk.h"
#include "bake/texture_set.h"
#include "imaging/pixel_helpers.h"
#include "platform/canvas.h"
#include "settings/settings.h"

namespace {

// Handed to the wrapping-face walk, which therefore always runs to its end.
const std::atomic<bool> kNeverCancelled{false};

// The texel position of texture coordinate x, TxWidth - 1 per unit.
double TexelPos(double x) { return (TxWidth - 1) * x; }

// A line end the drawings can handle: finite and not absurdly far outside the texture.
bool Drawable(double x) { return std::isfinite(x) && std::fabs(x) <= TxWalkMaxSpan; }

// Both ends, u and v each, must be drawable before an edge is drawn or stroked.
bool EdgeDrawable(const TObjFace& F, int i, int j) {
  return Drawable(TexelPos(F.t[i][0])) && Drawable(TexelPos(F.t[i][1])) &&
         Drawable(TexelPos(F.t[j][0])) && Drawable(TexelPos(F.t[j][1]));
}

// Bresenham line including both ends, each point wrapped into the map.
void DrawLine(TTxShadowMap& Map, int x0, int y0, int x1, int y1) {
  // Steps along the longer axis, dx + 1 points in all. From (0, 0) to (3, 1): err starts at -1,
  // giving (0, 0), (1, 0), (2, 1), (3, 1).
  int dx = std::abs(x1 - x0);
  const int sx = x1 < x0 ? -1 : 1;
  int dy = std::abs(y1 - y0);
  const int sy = y1 < y0 ? -1 : 1;
  int stepX = sx, stepY = 0;
  if (dx < dy) {
    std::swap(dx, dy);
    stepX = 0;
    stepY = sy;
  }
  int err = 2 * dy - dx;
  int x = x0, y = y0;
  for (int n = 0; n <= dx; ++n) {
    // Lines are marked 0.0: SumiFaceDraw seeds its sweeps from cells holding exactly 0.0.
    Map[TxWidthI(x)][TxWidthI(y)] = 0.0;  // DrawPixel
    if (err < 0) {
      x += stepX;
      y += stepY;
      err += 2 * dy;
    } else {
      x += sx;
      y += sy;
      err += 2 * dy - 2 * dx;
    }
  }
}

// The grey of the line stroked along an edge of weight w (0: none).
std::uint8_t LineGrey(float w, double K) {
  // A positive weight gives a share of 255 * SumiWhite; otherwise the grey falls below 127 by an
  // amount scaled with K.
  if (w > 0) return std::uint8_t(std::round(255 * double(SumiWhite) * w));
  return std::uint8_t(std::round(127 - ((1 - double(SumiBlack)) * 2 * w + 2 - double(SumiBlack)) * K));
}

}  // namespace

void SumiEdgeDraw(int g, const TOBJState& State, const TSumi& Sumi, TTxShadowMap& Map) {
  // All cells start empty, so afterwards only line cells hold 0.0.
  TxShadowMapInit(Map, ShadowMapEmpty);
  for (int k = 0; k < State.c; ++k) {
    const TObjFace& F = State.f[k];
    for (int i = 0; i < 3; ++i) {
      const int j = NextCorner[i];
      if (Sumi[g][k].e[i] == 0 || !EdgeDrawable(F, i, j)) continue;
      DrawLine(Map, int(std::round(TexelPos(F.t[i][0]))), int(std::round(TexelPos(F.t[i][1]))),
               int(std::round(TexelPos(F.t[j][0]))), int(std::round(TexelPos(F.t[j][1]))));
    }
  }
}

void SumiFaceDraw(int g, int RegionCount, const TOBJState& State, TTxShadowMap& Map,
                  const TSumi& Sumi) {
  const int W = TxWidth;
  // Caps the number of sweeps per region.
  const int maxSweep = W / 2;
  // The group's faces by region, in face order.
  std::vector<std::vector<int>> facesOf(std::size_t(RegionCount > 0 ? RegionCount : 0));
  // Faces whose region lies outside 0 to RegionCount - 1 take part in no region.
  for (int k = 0; k < State.c; ++k) {
    const int r = Sumi[g][k].g;
    if (r >= 0 && r < RegionCount) facesOf[r].push_back(k);
  }
  // Cells of the current region (column * W + row), each once, stamped with the region.
  std::vector<int> stamp(std::size_t(W) * W, -1);
  std::vector<int> cells, layer, nextLayer;
  auto inRegion = [&](int x, int y, int r) { return stamp[std::size_t(x) * W + y] == r; };
  // x + 1 or x - 1 wrapped into the texture.
  auto step = [W](int x, int i) { return i == 0 ? x : i < 0 ? (x == 0 ? W - 1 : x - 1) : (x == W - 1 ? 0 : x + 1); };
  for (int r = 0; r < RegionCount; ++r) {
    if (facesOf[r].empty()) continue;
    cells.clear();
    auto take = [&](int tu, int tv, double, double) {
      const std::size_t id = std::size_t(tu) * W + tv;
      if (stamp[id] != r) {
        stamp[id] = r;
        cells.push_back(int(id));
      }
      return true;
    };
    // Which cells, not in what order: a face wrapping around the texture many times is walked
    // once per texel.
    for (int k : facesOf[r]) {
      TUVSetup S;
      const double det = UVProc(State.f[k].t, State.UVProf, S);
      // A wrapping face is walked with a fresh set of settled texels per face, so each texel is
      // taken once.
      if (det != 0 && S.x0 <= S.x1 && S.y0 <= S.y1 && TxWalkIsWrapping(S)) {
        TSettledTexels settled(W, W);
        TxWalkFaceLastVisits(S, det, 0, W, settled, kNeverCancelled, take);
      } else {
        TxWalkFace(State.f[k].t, State.UVProf, take);
      }
    }
    // Sweeps d = 0, 1, ...: an empty region cell next to (eight neighbours, wrapping) a cell
    // holding d gets d + 1. A breadth-first walk from the line cells gives the same values with
    // one visit per cell: layer d holds the cells set in sweep d - 1.
    int D = 0;
    layer.clear();
    for (int id : cells) {
      const int x = id / W, y = id % W;
      // Line cells and cells already set by an earlier region are not seeds.
      if (Map[x][y] != ShadowMapEmpty) continue;
      bool seeded = false;
      for (int i = -1; i <= 1 && !seeded; ++i)
        for (int j = -1; j <= 1 && !seeded; ++j)
          if ((i != 0 || j != 0) && Map[step(x, i)][step(y, j)] == 0.0) seeded = true;
      if (seeded) layer.push_back(id);
    }
    // Seeds are at distance 1.
    for (int id : layer) Map[id / W][id % W] = 1;
    for (int d = 1; !layer.empty(); ++d) {
      if (d > maxSweep) {
        // The last allowed sweep still set cells.
        D = maxSweep + 1;
        break;
      }
      nextLayer.clear();
      for (int id : layer) {
        const int x = id / W, y = id % W;
        for (int i = -1; i <= 1; ++i)
          for (int j = -1; j <= 1; ++j) {
            const int nx = step(x, i), ny = step(y, j);
            // Spreads only through empty cells of this region; cells of other regions wait for
            // their own region.
            if (inRegion(nx, ny, r) && Map[nx][ny] == ShadowMapEmpty) {
              Map[nx][ny] = d + 1;
              nextLayer.push_back(nx * W + ny);
            }
          }
      }
      layer.swap(nextLayer);
      // D becomes the largest distance written.
      if (layer.empty()) D = d;
    }
    if (D > 0)
      for (int id : cells) {
        double& v = Map[id / W][id % W];
        // Scales distances 1 .. D to 1/(2D) .. 0.5: with D = 4, 1 becomes 0.125 and 4 becomes 0.5.
        // Lines (0.0), empty cells and earlier regions' values (at most 0.5) are left alone.
        if (v > 0.5) v = v / (2 * D);
      }
  }
}

void TxDrawShadowSumi(const TOBJStates& model, BakeContext& ctx) {
  ShadowLayersCheck(model);
  StageProgress progress(ctx);
  const double K = 127 * double(SumiStrength);
  TSumi Sumi;
  SumiInit(model, Sumi);
  SumiEdgeGet(model, Sumi);
  const int R = SumiGroupGet(model, Sumi);
  TTxShadowMap EdgeMap, CoverMap;
  TxShadowMapCreate(EdgeMap);
  TxShadowMapCreate(CoverMap);
  const int W = TxWidth;
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    // Layer 6 of the group's texture receives the sumi bake.
    TTxLayer& layer = Textures[g]->Tx[6];
    layer.b = true;
    SumiEdgeDraw(g, group, Sumi, EdgeMap);
    SumiFaceDraw(g, R, group, EdgeMap, Sumi);
    // A cell empty in every one of its eight neighbours becomes 1.0.
    TxShadowMapBlurAll(EdgeMap, 1.0);
    const double A = double(SumiArea) * 0.5;
    {
      BitmapData data = layer.bmp.Map(MapAccess::Write);
      ForEachTexel(W, [&](int x, int y) {
        const double B = EdgeMap[x][y];
        std::uint8_t grey = 127;
        // Cells at or above A (or 0.5) stay mid grey 127; below, grey = 127 - K * q^2 with q = (A
        // - B) / A. With A = 0.25 and B = 0, q = 1 and grey = 127 - K.
        if (!(B >= 0.5 || B >= A)) {
          const double q = (A - B) / A;
          grey = std::uint8_t(127 - std::round(K * (q * q)));
        }
        data.SetPixel(x, y, RGBAToColor32(grey, grey, grey, 255));
      });
    }
    {
      Canvas canvas(layer.bmp);
      // If BeginScene fails, no lines are stroked and the grey image alone is read back.
      if (canvas.BeginScene()) {
        canvas.SetStrokeThickness(SumiLine);
        for (int k = 0; k < group.c; ++k) {
          const TObjFace& F = group.f[k];
          for (int i = 0; i < 3; ++i) {
            const int j = NextCorner[i];
            const float w = Sumi[g][k].e[i];
            if (w == 0 || !EdgeDrawable(F, i, j)) continue;
            const std::uint8_t grey = LineGrey(w, K);
            canvas.SetStrokeColor(RGBAToColor32(grey, grey, grey, 255));
            canvas.DrawLine({TexelPos(F.t[i][0]), TexelPos(F.t[i][1])},
                            {TexelPos(F.t[j][0]), TexelPos(F.t[j][1])}, 1);
          }
        }
        canvas.EndScene();
      }
    }
    {
      const BitmapData data = std::as_const(layer.bmp).Map();
      // Maps the red channel to about -1 .. 1: 0 gives -1, 127 gives 0, 255 gives 128/127.
      ForEachTexel(W, [&](int x, int y) { EdgeMap[x][y] = (double(data.PixelAt(x, y)[0]) - 127) / 127; });
    }
    TxShadowMapInit(CoverMap, ShadowMapEmpty);
    const TTexelBands bands(group);
    TStagePass pass(&ctx, &progress, g, bands.Units());
    // The stop is tested before the first band only when the group has faces.
    const bool complete = pass.Run(bands.Count(), [&](std::size_t b) {
      bands.Walk(b, pass, [&](int, int tu, int tv, double, double) {
        CoverMap[tu][tv] = 0.0;
        return true;
      });
    }, group.c > 0);
    // On a stop the stage returns at once, leaving this group's layer as written so far and later
    // groups untouched.
    if (!complete) return;
    progress.GroupDone(g);
    // Grows the cover by one texel: an empty cell beside covered ones takes the mean of its
    // written neighbours, all 0.0, and the rest get 1.0.
    TxShadowMapBlurAll(CoverMap, 1.0);
    BitmapData data = layer.bmp.Map(MapAccess::Write);
    ForEachTexel(W, [&](int x, int y) {
      // Texels the faces do not cover become transparent white.
      TAlphaColor pixel = 0x00FFFFFFu;
      if (CoverMap[x][y] == 0.0) {
        const double B = EdgeMap[x][y];
        const std::uint8_t colour = B >= 0 ? 255 : 0;
        const double a = std::round(std::fabs(B) * 255);
        // 255 * 128/127 rounds to 257, hence the clamp.
        const std::uint8_t alpha = a > 255 ? 255 : std::uint8_t(a);
        pixel = RGBAToColor32(colour, colour, colour, alpha);
      }
      data.SetPixel(x, y, pixel);
    });
  }
}
