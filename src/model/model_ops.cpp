#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/face_normal.h"
#include "model/model.h"
#include "platform/thread_pool.h"
#include "settings/settings.h"

void CSFree(TOBJStates& S) {
  S.CS.clear();
  S.CS.shrink_to_fit();
  S.Count = 0;
}

namespace {

// f(face) for every face of every group, large groups on the pool threads (each face on its own).
template <class F>
void ForEveryFace(TOBJStates& S, F&& f) {
  for (int o = 0; o < S.Count; ++o) {
    TOBJState& g = S.CS[o];
    const std::size_t c = std::size_t(std::max(g.c, 0));
    const std::size_t chunks = (c + 16383) / 16384;
    ParallelFor(chunks, [&](std::size_t part) {
      for (std::size_t i = PartBegin(c, chunks, part); i < PartBegin(c, chunks, part + 1); ++i) f(g.f[i]);
    });
  }
}

}  // namespace

void CSFNSet0(TOBJStates& S) { ForEveryFace(S, SetFaceNormal); }

void CSFNSet2(TOBJStates& S) { ForEveryFace(S, SetDegenerateFaceNormal); }

void CSFNSet(TOBJStates& S) {
  CSFNSet0(S);
  CSFNSet2(S);
}

void CSMaximize(TOBJStates& S) {
  // Seeded from the first group that has faces; a model without any face stays as it is.
  int seed = 0;
  while (seed < S.Count && S.CS[seed].c <= 0) ++seed;
  if (seed >= S.Count) return;
  // The box: each run of faces from the seed, the runs then in order, which gives what one pass
  // over every corner gives (the first of equal values kept).
  const TDbl3D first = S.CS[seed].f[0].v[0];
  TDbl3D mn = first;
  TDbl3D mx = mn;
  auto take = [](TDbl3D& lo, TDbl3D& hi, const TDbl3D& p) {
    for (int a = 0; a < 3; ++a) {
      if (p[a] < lo[a]) lo[a] = p[a];
      if (p[a] > hi[a]) hi[a] = p[a];
    }
  };
  for (int o = seed; o < S.Count; ++o) {
    const TOBJState& g = S.CS[o];
    const std::size_t c = std::size_t(std::max(g.c, 0));
    const std::size_t chunks = (c + 16383) / 16384;
    std::vector<std::array<TDbl3D, 2>> boxes(chunks, {first, first});
    ParallelFor(chunks, [&](std::size_t part) {
      for (std::size_t i = PartBegin(c, chunks, part); i < PartBegin(c, chunks, part + 1); ++i)
        for (const TDbl3D& p : g.f[i].v) take(boxes[part][0], boxes[part][1], p);
    });
    for (const auto& box : boxes) {
      take(mn, mx, box[0]);
      take(mn, mx, box[1]);
    }
  }
  TDbl3D ext;
  Dbl3DSub(mx, mn, ext);
  const double m = std::max(std::max(ext[0], ext[1]), ext[2]);
  // All corners at one point (or no usable extent): there is no scale to fit by.
  if (!(m > 0) || !std::isfinite(m)) return;
  ForEveryFace(S, [&](TObjFace& face) {
    for (TDbl3D& p : face.v)
      for (int a = 0; a < 3; ++a) p[a] = 2 * (p[a] - mn[a]) / m - ext[a] / m;
  });
}

bool CSHasTextureArea(const TOBJStates& S) {
  for (int o = 0; o < S.Count; ++o)
    for (int i = 0; i < S.CS[o].c; ++i) {
      const T3Dbl2D& t = S.CS[o].f[i].t;
      const double area =
          (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[2][0] - t[0][0]) * (t[1][1] - t[0][1]);
      if (area != 0 && std::isfinite(area)) return true;
    }
  return false;
}

namespace {

// Rotates the plane of axes a and b by the given angle in degrees:
// (a, b) := (ca * a - sa * b, sa * a + ca * b).
void RotateGroup(TOBJState& g, double degrees, int a, int b) {
  if (degrees == 0) return;
  const double angle = degrees / 180 * std::numbers::pi;
  const double sa = std::sin(angle);
  const double ca = std::cos(angle);
  auto turn = [&](TDbl3D& p) {
    const double pa = p[a];
    const double pb = p[b];
    p[a] = ca * pa - sa * pb;
    p[b] = sa * pa + ca * pb;
  };
  for (int i = 0; i < g.c; ++i) {
    TObjFace& face = g.f[i];
    for (TDbl3D& p : face.v) turn(p);
    for (TDbl3D& n : face.n) turn(n);
    turn(face.np);
  }
}

}  // namespace

void CSRotate(const TOBJStates& Src, TOBJStates& Dst) {
  // Bounded by both shapes, so a Dst of another shape is filled as far as it goes.
  const int groups = std::min(Src.Count, Dst.Count);
  for (int o = 0; o < groups; ++o) {
    const TOBJState& src = Src.CS[o];
    TOBJState& dst = Dst.CS[o];
    const int faces = std::min(src.c, dst.c);
    for (int i = 0; i < faces; ++i) {
      dst.f[i].v = src.f[i].v;
      dst.f[i].t = src.f[i].t;
      dst.f[i].n = src.f[i].n;
      dst.f[i].np = src.f[i].np;
    }
    RotateGroup(dst, RotateX, 1, 2);
    RotateGroup(dst, RotateY, 0, 2);
    RotateGroup(dst, RotateZ, 0, 1);
  }
}

void CSCopy(const TOBJStates& Src, TOBJStates& Dst) {
  if (Dst.Count > 0) CSFree(Dst);
  Dst.Count = Src.Count;
  Dst.CS.resize(Src.Count);
  for (int o = 0; o < Src.Count; ++o) {
    TOBJState& dst = Dst.CS[o];
    dst.name = Src.CS[o].name;
    dst.c = Src.CS[o].c;
    dst.UVProf = Src.CS[o].UVProf;
    dst.f.assign(dst.c, TObjFace{});
  }
  CSRotate(Src, Dst);
}
