#pragma once
// The texel walk of a whole texture group on several threads, for the stages that store one value
// per texel. The texture is cut into bands of rows, and each band takes only the visits in its own
// rows. It takes them backwards, last face first and each face from its last row and column, and
// settles a texel at its first visit that stores: that is the last storing visit of the plain walk
// (faces in order, rows and columns ascending), so a later face still overwrites an earlier one,
// whatever the number of threads or bands. Overlapping faces cost one storing action per texel.
//
// Faces whose texel box wraps around the texture many times (texture coordinates far outside 0 to
// 1) visit each texel many times. They are walked row by row from each texel's last visit,
// jumping over settled texels, at a cost of about one visit per texel instead of thousands.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "bake/band_lists.h"
#include "bake/depth_map.h"
#include "bake/stage_pass.h"
#include "bake/texel_walk.h"
#include "model/model.h"
#include "platform/checked_alloc.h"
#include "settings/settings.h"

// A visit of the walk: wrapped column tu, wrapped row tv, weights s and t of the second and third
// corner. The result tells whether the texel is settled: the visit stored its value, or no visit
// of the texel can store one.
using TTexelVisit = std::function<bool(int tu, int tv, double s, double t)>;

// The texels of a band of rows whose last storing visit has been found, one bit each; rows are
// counted from the band's first row.
class TSettledTexels {
 public:
  TSettledTexels(int rows, int W);
  bool Test(int tu, int row) const { return (bits_[Word(tu, row)] >> (tu & 63)) & 1; }
  void Set(int tu, int row) { bits_[Word(tu, row)] |= std::uint64_t(1) << (tu & 63); }
  // The number of settled texels of the row.
  int Count(int row) const;

 private:
  std::size_t Word(int tu, int row) const { return std::size_t(row) * words_ + std::size_t(tu >> 6); }
  std::size_t words_;
  std::vector<std::uint64_t> bits_;
};

// The visits of the face set up as S (det = UVProc's result, not 0, box not empty) in the rows
// whose wrapped row lies in [row0, row1), taken backwards: for each texel not yet settled, from its
// last visit in walk order to its first, until visit returns true; the texel is then marked in
// settled (which covers the rows row0 .. row1 - 1). Returns false when it stopped because cancel
// was set (tested once per row and every few hundred visits).
bool TxWalkFaceLastVisits(const TUVSetup& S, double det, int row0, int row1, TSettledTexels& settled,
                          const std::atomic<bool>& cancel, const TTexelVisit& visit);

// True when the face's texel box is so much larger than the texture that the backward walk pays.
bool TxWalkIsWrapping(const TUVSetup& S);

// The rows of one band when a grid of side W (a texture, a depth map) is cut into bands.
int TxBandHeight(int W);

class TTexelBands {
 public:
  // The faces j of the group (in order) for which include(j) holds, or all when include is empty;
  // faces with det = 0 or an empty box are left out. Uses TxWidth, which must stay as it is.
  explicit TTexelBands(const TOBJState& group, const std::function<bool(int)>& include = {});

  std::size_t Count() const { return bands_.Count(); }
  // (band, face) pairs: the work units a pass over all bands reports.
  std::size_t Units() const { return bands_.Total(); }

  // Walks band b for the pass, for a stage whose action(j, tu, tv, s, t) stores a value at texel
  // (tu, tv) for face j, or declines: it returns true when the texel is settled (the visit stored,
  // or no visit of this texel could), as TTexelVisit. The walk runs backwards, last face first and
  // each face from its last row and column, and skips settled texels, so each texel's value comes
  // from its last storing visit in walk order, as in the plain walk, but overlapping faces and
  // faces wrapping around the texture cost one action per texel. Tests pass.Stopped() inside the
  // walk and, when it is set, calls pass.GaveUp() and returns; otherwise reports one unit per
  // face.
  template <class Action>
  void Walk(std::size_t b, TStagePass& pass, Action&& action) const;

 private:
  struct Face {
    TUVSetup S;
    double det;
    int band0, band1;  // the bands of its rows: band0 .. band1, or both ends when band0 > band1
    bool walked;       // included, with an area and a box
    bool wrapping;
  };
  CheckedUninitVector<Face> faces_;  // per face of the group (each written by the constructor)
  TBandLists bands_;                 // the faces of each band, in order
  int height_;
};

// Walks band b as TTexelBands::Walk, for stages that look into the light's view: action(j, tu, tv,
// q) gets the point q of face j under texel (tu, tv) as the light sees it (each face's corners
// projected once per run of its texels).
template <class Action>
void WalkInLightView(const TTexelBands& bands, std::size_t b, TStagePass& pass, const TLightView& view,
                     const TOBJState& group, Action&& action) {
  int faceOf = -1;
  T3Dbl3D P;
  bands.Walk(b, pass, [&](int j, int tu, int tv, double s, double t) {
    if (j != faceOf) {
      faceOf = j;
      view.Face(group.f[std::size_t(j)].v, P);
    }
    return action(j, tu, tv, ViewPointAt(P, s, t));
  });
}

template <class Action>
void TTexelBands::Walk(std::size_t b, TStagePass& pass, Action&& action) const {
  const int W = TxWidth;
  const int row0 = int(b) * height_;
  const int row1 = row0 + height_ < W ? row0 + height_ : W;
  TSettledTexels settled(row1 - row0, W);
  std::size_t walked = 0;  // faces not reported yet (reported in batches: the counter is shared)
  const std::span<const int> list = bands_.Band(b);
  for (std::size_t at = list.size(); at-- > 0;) {
    if (pass.Stopped()) return pass.GaveUp();
    if (walked == 64) pass.Advance(std::exchange(walked, 0));
    const int j = list[at];
    const Face& F = faces_[std::size_t(j)];
    const TUVSetup& S = F.S;
    const double det = F.det;
    if (F.wrapping) {
      const TTexelVisit visit = [&](int tu, int tv, double s, double t) {
        return bool(action(j, tu, tv, s, t));
      };
      if (!TxWalkFaceLastVisits(S, det, row0, row1, settled, pass.StopFlag(), visit))
        return pass.GaveUp();
      ++walked;
      continue;
    }
    const int tuEnd = TxWidthI(S.x1);
    // The rows v of the box whose wrapped row lies in the band, lap by lap around the texture,
    // from the last row; each row from its last column.
    for (long long lap = (long long)S.y1 - TxWidthI(S.y1); lap + row1 - 1 >= S.y0; lap -= W) {
      const long long from = lap + row1 - 1 < S.y1 ? lap + row1 - 1 : S.y1;
      const long long to = lap + row0 > S.y0 ? lap + row0 : S.y0;
      for (long long vv = from; vv >= to; --vv) {
        if (pass.Stopped()) return pass.GaveUp();
        const int v = int(vv);
        const int tv = int(vv - lap);
        const double dv = v - S.V0;
        int tu = tuEnd;
        for (int u = S.x1; u >= S.x0; --u) {
          if (!settled.Test(tu, tv - row0)) {
            const double du = u - S.U0;
            const double s = (du * S.e2v - dv * S.e2u) / det;
            const double w = (dv * S.e1u - du * S.e1v) / det;
            if (s >= 0 && w >= 0 && s + w <= 1 && action(j, tu, tv, s, w)) settled.Set(tu, tv - row0);
          }
          if (--tu < 0) tu = W - 1;
          if (((S.x1 - u) & 4095) == 4095 && pass.Stopped()) return pass.GaveUp();
        }
      }
    }
    ++walked;
  }
  pass.Advance(walked);
}
