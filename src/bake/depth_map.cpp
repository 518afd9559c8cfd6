#include "bake/depth_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "bake/bake_context.h"
#include "bake/band_lists.h"
#include "bake/stage_pass.h"
#include "bake/texel_bands.h"
#include "platform/background_release.h"
#include "platform/thread_pool.h"
#include "settings/settings.h"

TDepthMap DepthMap;
TDepthNormals DepthNormals;

void CSToDepthNormals(const TOBJStates& model, const TDbl3D& L) {
  std::size_t total = 0;
  for (int g = 0; g < model.Count; ++g) total += std::size_t(std::max(model.CS[g].c, 0));
  TDepthNormals normals(total);
  std::size_t first = 0;
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    const std::size_t c = std::size_t(std::max(group.c, 0));
    const std::size_t chunks = (c + 16383) / 16384;
    ParallelFor(chunks, [&](std::size_t part) {
      for (std::size_t j = PartBegin(c, chunks, part); j < PartBegin(c, chunks, part + 1); ++j)
        normals[first + j] = Dbl3DDot(L, group.f[j].np);
    });
    first += c;
  }
  DepthNormals = std::move(normals);
}

void DecToRad(const TDbl3D& V, double& A, double& B) {
  const double x = -V[0];
  const double y = -V[1];
  const double z = -V[2];
  A = -std::atan2(std::sqrt(x * x + y * y), z);
  B = -std::atan2(y, x) - std::numbers::pi / 2;
}

void DecToRad2(double& A, double& B) {
  constexpr double pi = std::numbers::pi;
  switch (VeDir) {
    case 0: A = -pi / 2; B = 0; break;
    case 1: A = -pi / 2; B = -pi / 2; break;
    case 2: A = pi; B = 0; break;
    case 3: A = -pi / 2; B = pi; break;
    case 4: A = -pi / 2; B = pi / 2; break;
    default: A = 0; B = 0; break;
  }
}

TLightView::TLightView(int Scale, int Offset, double A, double B)
    : scale_(Scale), offset_(Offset), cosA_(std::cos(A)), sinA_(std::sin(A)), cosB_(std::cos(B)),
      sinB_(std::sin(B)) {}

void TLightView::Project(const TDbl3D& P, TDbl3D& Q) const {
  const double x = P[0];
  const double y = P[1];
  const double z = P[2];
  const double xr = cosB_ * x - sinB_ * y;
  const double yr = sinB_ * x + cosB_ * y;
  Q[0] = xr;
  Q[1] = cosA_ * yr - sinA_ * z;
  Q[2] = sinA_ * yr + cosA_ * z;
  for (double& q : Q) q = scale_ * q + offset_ - 1.0;
}

void TLightView::Face(const T3Dbl3D& v, T3Dbl3D& P) const {
  for (int k = 0; k < 3; ++k) Project(v[k], P[k]);
}

void setview(int Scale, int Offset, const TDbl3D& P, double A, double B, TDbl3D& Q) {
  TLightView(Scale, Offset, A, B).Project(P, Q);
}

void DepthMapFree() { TDepthMap().swap(DepthMap); }

void DepthMapReleaseInBackground() {
  ReleaseInBackground(DepthMap);
  DepthMapFree();  // still holding its memory when the release thread could not take it
}

namespace {

// The cell range [lo, hi] of a face's bounding box along one axis, clipped to 0 .. M; false when
// it is empty (also for coordinates that are not numbers).
bool ClippedRange(double a, double b, double c, int M, int& lo, int& hi) {
  const double from = std::max(std::trunc(std::min({a, b, c})) - 1, 0.0);
  const double to = std::min(std::trunc(std::max({a, b, c})) + 1, double(M));
  if (!(from <= to)) return false;
  lo = int(from);
  hi = int(to);
  return true;
}

// A face ready to be entered: projected corners, edges, determinant and clipped box.
struct TDepthFace {
  TDbl3D P0;
  double e1x, e1y, e1z, e2x, e2y, e2z, det;
  int x0, x1, y0, y1;
  std::int32_t k;
};

// Sets F up for face k projected to P; false when the face enters nothing (outside the map, or no
// area in x and y).
bool SetUpFace(const T3Dbl3D& P, int M, std::int32_t k, TDepthFace& F) {
  if (!ClippedRange(P[0][0], P[1][0], P[2][0], M, F.x0, F.x1) ||
      !ClippedRange(P[0][1], P[1][1], P[2][1], M, F.y0, F.y1))
    return false;
  F.P0 = P[0];
  F.e1x = P[1][0] - P[0][0], F.e1y = P[1][1] - P[0][1], F.e1z = P[1][2] - P[0][2];
  F.e2x = P[2][0] - P[0][0], F.e2y = P[2][1] - P[0][1], F.e2z = P[2][2] - P[0][2];
  F.det = F.e1x * F.e2y - F.e2x * F.e1y;
  F.k = k;
  return F.det != 0;
}

// Enters the rows row0 .. row1 of face F into the N-cell-wide map; false when it gave up because
// the pass was stopped.
bool EnterFaceRows(const TDepthFace& F, int row0, int row1, TDepthCell* map, std::ptrdiff_t N,
                   const TStagePass& pass) {
  const int y0 = std::max(F.y0, row0), y1 = std::min(F.y1, row1);
  for (int y = y0; y <= y1; ++y) {
    if (pass.Stopped()) return false;
    const double dy = y - F.P0[1];
    TDepthCell* row = map + std::ptrdiff_t(y) * N;
    for (int x = F.x0; x <= F.x1; ++x) {
      const double dx = x - F.P0[0];
      const double s = (dx * F.e2y - dy * F.e2x) / F.det;
      const double t = (dy * F.e1x - dx * F.e1y) / F.det;
      if (s >= 0 && t >= 0 && s + t <= 1) {
        const double z = s * F.e1z + t * F.e2z + F.P0[2];
        TDepthCell& cell = row[x];
        if (cell.Dp < z) {
          cell.Dp = z;
          cell.ID = F.k;
        }
      }
    }
  }
  return true;
}

}  // namespace

void FaceToView(const T3Dbl3D& v, int Scale, int DW, double A, double B, T3Dbl3D& P) {
  TLightView(Scale, DW, A, B).Face(v, P);
}

std::ptrdiff_t BuiltDepthMapSide(int DW) {
  if (DW < 1) throw std::invalid_argument("depth map width must be at least 1");
  const std::ptrdiff_t N = std::ptrdiff_t(DepthMapSide(DW));
  if (DepthMap.size() != std::size_t(N) * std::size_t(N))
    throw std::invalid_argument("DepthMap was not built with this width");
  return N;
}

void CheckDepthNormalsFit(const TOBJStates& model) {
  std::size_t faces = 0;
  for (int g = 0; g < model.Count; ++g) faces += std::size_t(std::max(model.CS[g].c, 0));
  if (DepthNormals.size() < faces) throw std::invalid_argument("DepthNormals does not fit the model");
}

void TxCSToDepthMap(const TOBJStates& model, int Scale, double A, double B, int DW,
                    BakeContext* ctx) {
  if (DW < 1) throw std::invalid_argument("depth map width must be at least 1");
  CheckDepthNormalsFit(model);

  DepthMapFree();
  WaitForBackgroundReleases();
  const std::int64_t N = DepthMapSide(DW);
  NamedAllocation("the depth map", [&] {
    // A map beyond what a vector can hold is as much out of memory as one the system refuses.
    const std::uint64_t cells = std::uint64_t(N) * std::uint64_t(N);  // N < 2^32
    if (std::uint64_t(N) > DepthMap.max_size() / std::uint64_t(N)) {
      constexpr std::uint64_t kCell = sizeof(TDepthCell);
      throw OutOfMemoryError(cells <= std::uint64_t(-1) / kCell ? cells * kCell : 0);
    }
    TDepthMap map;
    map.resize(std::size_t(cells));
    ParallelFill(map.data(), map.size(), TDepthCell{DepthEmpty, -1});
    DepthMap = std::move(map);
  });
  const int M = int(N - 1);  // N fits an int once N * N cells fit in memory

  const TLightView view(Scale, DW, A, B);
  std::optional<StageProgress> progress;
  if (ctx) progress.emplace(*ctx);
  const int height = TxBandHeight(int(N));
  const std::size_t bandCount = std::size_t((N + height - 1) / height);
  std::vector<TDepthFace> faces;
  std::vector<char> enters;
  TBandLists bands;
  std::int32_t first = 0;  // running number of the group's first face
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    // Every face turned towards the light (DepthNormals not negative) set up and listed in the
    // bands of its rows, on the pool threads.
    const std::size_t c = std::size_t(std::max(group.c, 0));
    faces.resize(c);
    enters.assign(c, 0);
    auto setup = [&](std::size_t j) {
      const std::int32_t k = first + std::int32_t(j);
      if (!(DepthNormals[std::size_t(k)] >= 0)) return;
      T3Dbl3D P;
      view.Face(group.f[j].v, P);
      enters[j] = SetUpFace(P, M, k, faces[j]);
    };
    auto bandsOf = [&](std::size_t j, auto&& add) {
      if (!enters[j]) return;
      for (int b = faces[j].y0 / height; b <= faces[j].y1 / height; ++b) add(std::size_t(b));
    };
    bands.Build(c, bandCount, setup, bandsOf);
    const std::size_t units = bands.Total();
    TStagePass pass(ctx, progress ? &*progress : nullptr, g, units);
    const bool complete = pass.Run(bandCount, [&](std::size_t b) {
      const int row0 = int(b) * height, row1 = std::min(row0 + height, int(N)) - 1;
      std::size_t entered = 0;
      for (const int j : bands.Band(b)) {
        if (!EnterFaceRows(faces[std::size_t(j)], row0, row1, DepthMap.data(), N, pass)) return pass.GaveUp();
        if (++entered == 256) pass.Advance(std::exchange(entered, 0));
      }
      pass.Advance(entered);
    }, group.c > 0);
    if (!complete) return;
    if (progress) progress->GroupDone(g);
    first += std::int32_t(c);
  }
}
