#include "bake/depth_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "bake/bake_context.h"
#include "settings/settings.h"

TDepthMap DepthMap;
TDepthNormals DepthNormals;

void CSToDepthNormals(const TOBJStates& model, const TDbl3D& L) {
  std::size_t total = 0;
  for (int g = 0; g < model.Count; ++g) total += std::size_t(std::max(model.CS[g].c, 0));
  TDepthNormals normals(total);
  std::size_t k = 0;
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    for (int j = 0; j < group.c; ++j) normals[k++] = Dbl3DDot(L, group.f[j].np);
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

void setview(int Scale, int Offset, const TDbl3D& P, double A, double B, TDbl3D& Q) {
  const double x = P[0];
  const double y = P[1];
  const double z = P[2];
  const double xr = std::cos(B) * x - std::sin(B) * y;
  const double yr = std::sin(B) * x + std::cos(B) * y;
  Q[0] = xr;
  Q[1] = std::cos(A) * yr - std::sin(A) * z;
  Q[2] = std::sin(A) * yr + std::cos(A) * z;
  for (double& q : Q) q = Scale * q + Offset - 1.0;
}

void DepthMapFree() { TDepthMap().swap(DepthMap); }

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

// Enters face k, projected to P0, P1, P2, into the N-cell-wide map.
void EnterFace(const TDbl3D& P0, const TDbl3D& P1, const TDbl3D& P2, int M, std::int32_t k,
               TDepthCell* map, std::ptrdiff_t N) {
  int x0, x1, y0, y1;
  if (!ClippedRange(P0[0], P1[0], P2[0], M, x0, x1) || !ClippedRange(P0[1], P1[1], P2[1], M, y0, y1))
    return;
  const double e1x = P1[0] - P0[0], e1y = P1[1] - P0[1], e1z = P1[2] - P0[2];
  const double e2x = P2[0] - P0[0], e2y = P2[1] - P0[1], e2z = P2[2] - P0[2];
  const double det = e1x * e2y - e2x * e1y;
  if (det == 0) return;
  for (int y = y0; y <= y1; ++y) {
    const double dy = y - P0[1];
    TDepthCell* row = map + std::ptrdiff_t(y) * N;
    for (int x = x0; x <= x1; ++x) {
      const double dx = x - P0[0];
      const double s = (dx * e2y - dy * e2x) / det;
      const double t = (dy * e1x - dx * e1y) / det;
      if (s >= 0 && t >= 0 && s + t <= 1) {
        const double z = s * e1z + t * e2z + P0[2];
        TDepthCell& cell = row[x];
        if (cell.Dp < z) {
          cell.Dp = z;
          cell.ID = k;
        }
      }
    }
  }
}

}  // namespace

void FaceToView(const T3Dbl3D& v, int Scale, int DW, double A, double B, T3Dbl3D& P) {
  for (int k = 0; k < 3; ++k) setview(Scale, DW, v[k], A, B, P[k]);
}

std::ptrdiff_t BuiltDepthMapSide(int DW) {
  if (DW < 1) throw std::invalid_argument("depth map width must be at least 1");
  const std::ptrdiff_t N = 2 * std::ptrdiff_t(DW) - 1;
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
  const std::int64_t N = 2 * std::int64_t(DW) - 1;
  // A map beyond what a vector can hold is as much out of memory as one the system refuses.
  if (std::uint64_t(N) > DepthMap.max_size() / std::uint64_t(N)) throw std::bad_alloc();
  const int M = int(N - 1);  // N fits an int once N * N cells fit in memory
  TDepthMap map(std::size_t(N) * std::size_t(N), TDepthCell{DepthEmpty, -1});
  DepthMap = std::move(map);

  std::optional<StageProgress> progress;
  if (ctx) progress.emplace(*ctx);
  std::int32_t k = 0;
  for (int g = 0; g < model.Count; ++g) {
    const TOBJState& group = model.CS[g];
    for (int j = 0; j < group.c; ++j, ++k) {
      if (ctx && ctx->StopRequested()) return;
      if (DepthNormals[k] >= 0) {
        T3Dbl3D P;
        FaceToView(group.f[j].v, Scale, DW, A, B, P);
        EnterFace(P[0], P[1], P[2], M, k, DepthMap.data(), N);
      }
      if (progress) progress->FaceDone(g, j, group.c);
    }
  }
}
