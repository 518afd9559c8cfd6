#include "bake/texel_bands.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "platform/thread_pool.h"

namespace {

// The weights of the texels of one row (dv = v - V0), computed exactly as the plain walk does.
struct RowWeights {
  const TUVSetup& S;
  double det;
  double dv;

  void At(long long u, double& s, double& t) const {
    const double du = double(u) - S.U0;
    s = (du * S.e2v - dv * S.e2u) / det;
    t = (dv * S.e1u - du * S.e1v) / det;
  }
  double SAt(long long u) const {
    double s, t;
    At(u, s, t);
    return s;
  }
  double TAt(long long u) const {
    double s, t;
    At(u, s, t);
    return t;
  }
  bool SumAt(long long u) const {
    double s, t;
    At(u, s, t);
    return s + t <= 1;
  }
  bool Inside(long long u, double& s, double& t) const {
    At(u, s, t);
    return s >= 0 && t >= 0 && s + t <= 1;
  }
};

// The first u in [lo, hi] for which holds(u) is true, hi + 1 when none; holds must be false and
// then true along the range.
template <class Pred>
long long FirstTrue(long long lo, long long hi, Pred holds) {
  long long a = lo, b = hi + 1;
  while (a < b) {
    const long long m = a + (b - a) / 2;
    if (holds(m))
      b = m;
    else
      a = m + 1;
  }
  return a;
}

int Sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// Narrows [lo, hi] to the columns where a condition holds that is true on a suffix (dir > 0), on a
// prefix (dir < 0) or everywhere or nowhere (dir = 0).
template <class Pred>
void Narrow(long long& lo, long long& hi, int dir, Pred holds) {
  if (lo > hi) return;
  if (dir > 0) {
    lo = FirstTrue(lo, hi, holds);
  } else if (dir < 0) {
    hi = FirstTrue(lo, hi, [&](long long u) { return !holds(u); }) - 1;
  } else if (!holds(lo)) {
    hi = lo - 1;
  }
}

// Narrows [lo, hi] to a range that holds every inside texel of the row.
//
// In floating point s and t are each monotone along a row (every step of their computation is a
// monotone function of u), so s >= 0 and t >= 0 cut the row exactly where they flip, found by
// bisection. So does s + t <= 1 when s and t move the same way. When they move opposite ways the
// rounded sum may wobble around 1 near the third edge; the range is then cut only beyond a margin
// well above the rounding error there, and the texels inside the margin are tested one by one.
void RowRange(const RowWeights& row, long long& lo, long long& hi) {
  const TUVSetup& S = row.S;
  const double det = row.det;
  const int dirS = Sign(S.e2v) * Sign(det);
  const int dirT = -Sign(S.e1v) * Sign(det);
  Narrow(lo, hi, dirS, [&](long long u) { return row.SAt(u) >= 0; });
  Narrow(lo, hi, dirT, [&](long long u) { return row.TAt(u) >= 0; });
  if (lo > hi) return;
  if (dirS * dirT >= 0) {
    // The sum grows (or falls) with u: s + t <= 1 holds on a prefix (or a suffix).
    const int dirSum = dirS != 0 ? dirS : dirT;
    Narrow(lo, hi, -dirSum, [&](long long u) { return row.SumAt(u); });
    return;
  }
  const double slope = S.e2v - S.e1v;  // s + t changes by slope / det per column
  if (slope == 0) return;
  double sa, ta, sb, tb;
  row.At(lo, sa, ta);
  row.At(hi, sb, tb);
  const double weights = std::max(std::fabs(sa) + std::fabs(ta), std::fabs(sb) + std::fabs(tb)) + 1;
  const double du = std::max(std::fabs(double(lo) - S.U0), std::fabs(double(hi) - S.U0)) + 1;
  // Sixteen times a first-order bound of the rounding errors of s, t and their sum, in columns.
  const double margin =
      16 * 0x1p-52 *
          (du * (std::fabs(S.e2v) + std::fabs(S.e1v)) +
           std::fabs(row.dv) * (std::fabs(S.e2u) + std::fabs(S.e1u)) + 2 * std::fabs(det) * weights) /
          std::fabs(slope) +
      4;
  const double cross = S.U0 + (det - row.dv * (S.e1u - S.e2u)) / slope;  // s + t = 1 there
  if (!std::isfinite(margin) || !std::isfinite(cross)) return;
  if ((slope > 0) == (det > 0)) {
    const double last = std::floor(cross + margin);
    if (last < double(hi)) hi = last < double(lo) ? lo - 1 : (long long)last;
  } else {
    const double first = std::ceil(cross - margin);
    if (first > double(lo)) lo = first > double(hi) ? hi + 1 : (long long)first;
  }
}

}  // namespace

bool TxWalkIsWrapping(const TUVSetup& S) {
  const double W = TxWidth;
  const double width = double(S.x1) - S.x0 + 1;
  const double height = double(S.y1) - S.y0 + 1;
  // Narrow faces are cheaper to walk plainly than row by row with bisections.
  return width >= 64 && width * height > 2 * W * W;
}

int TxBandHeight(int W) { return std::max(1, (W + 255) / 256); }

TSettledTexels::TSettledTexels(int rows, int W)
    : words_(std::size_t(std::max(W, 0) + 63) / 64), bits_(std::size_t(std::max(rows, 0)) * words_) {}

int TSettledTexels::Count(int row) const {
  int n = 0;
  for (std::size_t i = 0; i < words_; ++i) n += std::popcount(bits_[std::size_t(row) * words_ + i]);
  return n;
}

bool TxWalkFaceLastVisits(const TUVSetup& S, double det, int row0, int row1, TSettledTexels& settled,
                          const std::atomic<bool>& cancel, const TTexelVisit& visit) {
  const int W = TxWidth;
  // Per wrapped row, the columns (residues) not settled yet: up[r + 1] leads to the largest such
  // residue <= r (up[0] = 0 stands for none), with path halving.
  std::vector<int> up(std::size_t(W) + 1);
  auto find = [&up](int r) {
    int x = r + 1;
    while (up[std::size_t(x)] != x) {
      up[std::size_t(x)] = up[std::size_t(up[std::size_t(x)])];
      x = up[std::size_t(x)];
    }
    return x - 1;
  };
  int untested = 0;
  for (int tv = row0; tv < row1; ++tv) {
    // The last row of the box whose wrapped row is tv, then the ones a lap before it.
    long long v = (long long)S.y1 - (TxWidthI(S.y1) - tv + W) % W;
    if (v < S.y0) continue;
    const int row = tv - row0;
    int remaining = W - settled.Count(row);
    if (remaining == 0) continue;
    up[0] = 0;
    for (int r = 0; r < W; ++r) up[std::size_t(r) + 1] = settled.Test(r, row) ? r : r + 1;
    for (; v >= S.y0 && remaining > 0; v -= W) {
      if (cancel.load(std::memory_order_relaxed)) return false;
      const RowWeights weights{S, det, double(v) - S.V0};
      long long lo = S.x0, hi = S.x1;
      RowRange(weights, lo, hi);
      // Columns from hi downwards, one lap of W columns at a time; each lap offers every residue
      // still open once.
      for (long long top = hi; top >= lo && remaining > 0;) {
        const int rTop = TxWidthI(int(top));
        const int rBottom = rTop - int(std::min<long long>(top - lo, rTop));
        for (int r = find(rTop); r >= rBottom; r = find(r - 1)) {
          double s, t;
          if (weights.Inside(top - (rTop - r), s, t) && visit(r, tv, s, t)) {
            up[std::size_t(r) + 1] = r;
            settled.Set(r, row);
            if (--remaining == 0) break;
          }
          if (++untested == 256) {
            untested = 0;
            if (cancel.load(std::memory_order_relaxed)) return false;
          }
        }
        top -= rTop + 1;
      }
    }
  }
  return true;
}

TTexelBands::TTexelBands(const TOBJState& group, const std::function<bool(int)>& include) {
  const int W = TxWidth;
  height_ = TxBandHeight(W);
  if (W <= 0) return;
  const int count = (W + height_ - 1) / height_;
  const std::size_t c = std::size_t(std::max(group.c, 0));
  faces_.resize(c);
  // Every face set up, and listed in the bands of its wrapped rows (all of them when its rows go
  // round the texture), on the pool threads.
  auto setup = [&](std::size_t j) {
    Face& F = faces_[j];
    F.walked = false;
    if (include && !include(int(j))) return;
    F.det = UVProc(group.f[j].t, group.UVProf, F.S);
    if (F.det == 0 || F.S.x0 > F.S.x1 || F.S.y0 > F.S.y1) return;
    F.walked = true;
    F.wrapping = TxWalkIsWrapping(F.S);
    F.band0 = 0;
    F.band1 = count - 1;
    if ((long long)F.S.y1 - F.S.y0 + 1 < W) {
      const int v0 = TxWidthI(F.S.y0), v1 = TxWidthI(F.S.y1);
      if (v0 <= v1 || v0 / height_ > v1 / height_) F.band0 = v0 / height_, F.band1 = v1 / height_;
    }
  };
  auto bandsOf = [&](std::size_t j, auto&& add) {
    const Face& F = faces_[j];
    if (!F.walked) return;
    if (F.band0 <= F.band1) {
      for (int b = F.band0; b <= F.band1; ++b) add(std::size_t(b));
    } else {
      for (int b = 0; b <= F.band1; ++b) add(std::size_t(b));
      for (int b = F.band0; b < count; ++b) add(std::size_t(b));
    }
  };
  bands_.Build(c, std::size_t(count), setup, bandsOf);
}
