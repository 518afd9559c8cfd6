#include "bake/texture_bake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "bake/depth_map.h"
#include "bake/stage_pass.h"
#include "bake/texel_bands.h"
#include "bake/texture_set.h"
#include "imaging/pixel_helpers.h"
#include "platform/background_release.h"
#include "platform/thread_pool.h"
#include "settings/settings.h"

void VELUNEBmpCreate(TVELUNEBmp& Buf) { Buf.Assign(std::size_t(std::max(TxWidth, 0)), 0); }

void VELUNEBmpFree(TVELUNEBmp& Buf) { Buf.Release(); }

void VELUNEBmpToBitmap(const TVELUNEBmp& Buf, Bitmap& Bmp) {
  const int w = int(Buf.size());
  if (Bmp.Width() != w || Bmp.Height() != w)
    throw std::invalid_argument("layer bitmap does not match the bake buffer");
  BitmapData data = Bmp.Map(MapAccess::Write);
  ParallelFor(std::size_t(w), [&](std::size_t r) {
    const std::span<const TAlphaColor> row = Buf[r];
    for (int c = 0; c < w; ++c) data.SetPixel(c, int(r), row[std::size_t(c)]);
  });
}

TAlphaColor TxGetPixel(const BitmapData& Src, const TSourcePlacement& P, double u, double v) {
  const int W = Src.Width();
  const int H = Src.Height();
  // Nothing to sample: no image, or a placement squeezed to nothing.
  if (W == 0 || H == 0 || P.XSize == 0 || P.YSize == 0) return 0;
  const double fx = (u - P.XOffset) / P.XSize * (W - 1);
  if (!(fx >= 0 && fx <= W - 1)) return 0;
  const double fy = (v - P.YOffset) / P.YSize * (H - 1);
  if (!(fy >= 0 && fy <= H - 1)) return 0;
  const int ix = int(fx);
  const double ax = fx - ix;
  const int iy = int(fy);
  const double ay = fy - iy;

  // A zero fraction never reads the neighbour, so the last column and row stay inside the image.
  const std::uint8_t* p00 = Src.PixelAt(ix, iy);
  const std::uint8_t* p10 = ax != 0 ? Src.PixelAt(ix + 1, iy) : p00;
  const std::uint8_t* p01 = ay != 0 ? Src.PixelAt(ix, iy + 1) : p00;
  const std::uint8_t* p11 = ax != 0 && ay != 0 ? Src.PixelAt(ix + 1, iy + 1) : p00;
  // The bilinear mix of value(pixel) over the pixels read.
  const auto mix = [&](auto&& value) -> double {
    if (ax == 0 && ay == 0) return value(p00);
    if (ax == 0) return (1 - ay) * value(p00) + ay * value(p01);
    if (ay == 0) return (1 - ax) * value(p00) + ax * value(p10);
    return (1 - ax) * (1 - ay) * value(p00) + ax * (1 - ay) * value(p10) + (1 - ax) * ay * value(p01) +
           ax * ay * value(p11);
  };
  const auto half_up = [](double v) { return std::uint8_t(std::trunc(v + 0.5)); };  // v stays within 0..255
  const double alpha = mix([](const std::uint8_t* p) { return p[3]; });
  // Pixels of differing alpha mix their colours weighted by alpha, so that a transparent pixel's
  // colour does not show at a soft edge; where the alphas agree the weights cancel.
  const bool weighted = p00[3] != p10[3] || p00[3] != p01[3] || p00[3] != p11[3];
  std::uint8_t out[4];
  for (int ch = 0; ch < 3; ++ch) {
    if (!weighted)
      out[ch] = half_up(mix([ch](const std::uint8_t* p) { return p[ch]; }));
    else
      out[ch] = alpha > 0 ? half_up(mix([ch](const std::uint8_t* p) { return p[ch] * p[3]; }) / alpha) : 0;
  }
  out[3] = half_up(alpha);
  return RGBAToColor32(out[0], out[1], out[2], out[3]);
}

namespace {

// A texel passes "Sunrays" when its blurred visibility is above this.
constexpr double kVisible = 0.9;

void CheckViewDirection() {
  if (VeDir < 0 || VeDir > 5) throw std::invalid_argument("VeDir must be 0 to 5");
}

// The projection stage (VeSrcToTxBasePBmp) with the visibility test passes(g, tu, tv): whether
// texel (tu, tv) of group g may take a colour.
template <class Passes>
void Project(const TOBJStates& model, Passes&& passes, BakeContext& ctx) {
  StageProgress progress(ctx);
  const BitmapData Src = SourceBitmaps[VeDir].Map();
  const TSourcePlacement P = SourcePlacements[VeDir];
  const TViewDirection view = CurrentViewDirection;
  TVELUNEBmp Buf;
  VELUNEBmpCreate(Buf);
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    TTxLayer& layer = Textures[g]->Tx[VeDir];
    Buf.Fill(0);
    layer.b = true;
    const TTexelBands bands(group);
    TStagePass pass(&ctx, &progress, g, bands.Units());
    const bool complete = pass.Run(bands.Count(), [&](std::size_t b) {
      int faceOf = -1;
      double su[3], sv[3];
      bands.Walk(b, pass, [&](int j, int tu, int tv, double s, double t) {
        // A texel the view does not reach takes nothing from any visit.
        if (!passes(g, tu, tv)) return true;
        if (j != faceOf) {
          faceOf = j;
          const TObjFace& face = group.f[std::size_t(j)];
          for (int k = 0; k < 3; ++k) {
            su[k] = face.v[k][view.Axis[0]] * view.Sign[0];
            sv[k] = face.v[k][view.Axis[1]] * view.Sign[1];
          }
        }
        const double w0 = 1 - s - t;
        const TAlphaColor c = TxGetPixel(Src, P, w0 * su[0] + s * su[1] + t * su[2],
                                         w0 * sv[0] + s * sv[1] + t * sv[2]);
        if (ColorA(c) == 0) return false;
        Buf[std::size_t(tv)][std::size_t(tu)] = c;  // a later face overwrites an earlier one
        return true;
      });
    }, group.c > 0);
    if (!complete) {
      // The layer as the group's start leaves it (the buffer replaces it when the group is done).
      Bitmap32AInit(layer.bmp, 0);
      return;
    }
    progress.GroupDone(g);
    VELUNEBmpToBitmap(Buf, layer.bmp);
    // The buffer, copied into the layer, is free until the next group: the padding works in it.
    Bitmap32BlurTwice(layer.bmp, reinterpret_cast<std::uint8_t*>(Buf.data()));
  }
}

// Throws std::invalid_argument unless the textures fit the model and TxWidth.
void CheckTextures(const TOBJStates& model) {
  if (TxCount < model.Count) throw std::invalid_argument("Textures do not fit the model");
  for (int g = 0; g < model.Count; ++g) {
    const Bitmap& bmp = Textures[g]->Tx[VeDir].bmp;
    if (bmp.Width() != TxWidth || bmp.Height() != TxWidth)
      throw std::invalid_argument("texture layers do not have the size TxWidth");
  }
}

bool Everywhere(int, int, int) { return true; }

}  // namespace

void VeSrcToTxBasePBmp(const TOBJStates& model, const TTxShadowMaps& Maps, BakeContext& ctx) {
  CheckViewDirection();
  CheckTextures(model);
  TxShadowMapsCheck(Maps, model.Count);
  if (BakeType == 1) return Project(model, Everywhere, ctx);
  Project(model, [&Maps](int g, int tu, int tv) { return Maps[std::size_t(g)][std::size_t(tu)][std::size_t(tv)] > kVisible; }, ctx);
}

void VELUNEAeraBake(const TOBJStates& model, int dpWidth, BakeContext& ctx) {
  CheckViewDirection();
  if (BakeType == 1) {
    CheckTextures(model);
    return Project(model, Everywhere, ctx);
  }
  double A, B;
  DecToRad2(A, B);
  // What the visibility maps would say at each texel: blurred visibility above kVisible. The masks
  // and the depth map are given back on the background release thread.
  std::vector<TTexelMask> Visible;
  const ReleaseInBackgroundAtEnd releaseVisible{Visible};
  {
    struct DepthMapRelease {
      ~DepthMapRelease() { DepthMapReleaseInBackground(); }
    } releaseDepthMap;
    const TViewDirection& row = ViewDirectionTable[VeDir];
    TDbl3D L = {0, 0, 0};
    L[row.Axis[2]] = -row.Sign[2];
    Dbl3DNormalize(L, L);
    CSToDepthNormals(model, L);
    TxCSToDepthMap(model, dpWidth, A, B, dpWidth, &ctx);
    TxDepthMapToLitTexels(model, dpWidth, dpWidth, A, B, kVisible, Visible, &ctx);
  }
  // A bake stopped by now is not finished: its worker puts its layers back, so the projection
  // would only cost time.
  if (ctx.StopRequested()) return;
  CheckTextures(model);
  Project(model, [&Visible](int g, int tu, int tv) { return Visible[std::size_t(g)][std::size_t(tv)][std::size_t(tu)] != 0; }, ctx);
}
