#include "bake/sumi_corner_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Cell side: ten times the tolerance of Dbl3DisSame, so two points it calls the same lie in the
// same cell or in neighbouring ones.
constexpr double kCellSide = 1e-4;
// A point this close to a cell's border (as a fraction of the side) also searches the neighbour
// across it: the tolerance is 0.1 of a side, the rest covers rounding of the cell coordinates.
constexpr double kBorder = 0.3;

bool Finite(const TDbl3D& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

std::uint64_t Bits(double d) {
  d += 0.0;  // -0.0 and 0.0 are the same cell
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

}  // namespace

std::size_t TSumiCornerIndex::CellHash::operator()(const Cell& c) const {
  std::uint64_t h = Bits(c.x) * 0x9E3779B97F4A7C15ull;
  h ^= Bits(c.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  h ^= Bits(c.z) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  return std::size_t(h ^ (h >> 29));
}

TSumiCornerIndex::Cell TSumiCornerIndex::CellOf(const TDbl3D& p) {
  return {std::floor(p[0] / kCellSide) + 0.0, std::floor(p[1] / kCellSide) + 0.0,
          std::floor(p[2] / kCellSide) + 0.0};
}

TSumiCornerIndex::TSumiCornerIndex(const TOBJStates& CS, const TSumi& Sumi) {
  for (int g = 0; g < CS.Count; ++g)
    for (int k = 0; k < CS.CS[g].c; ++k) {
      faces_.push_back(&CS.CS[g].f[k]);
      group_.push_back(g);
      index_.push_back(k);
    }
  next_.assign(faces_.size() * 3, -1);
  head_.reserve(faces_.size() * 3);
  // Inserting from the back leaves every cell's list in model order.
  for (int k = FaceCount() - 1; k >= 0; --k) {
    if (Sumi[group_[k]][index_[k]].g == -2) continue;
    for (int a = 2; a >= 0; --a) {
      const TDbl3D& p = faces_[k]->v[a];
      if (!Finite(p)) continue;
      const int id = k * 3 + a;
      auto [it, inserted] = head_.try_emplace(CellOf(p), id);
      if (!inserted) {
        next_[id] = it->second;
        it->second = id;
      }
    }
  }
}

void TSumiCornerIndex::ReverseEdges(const TDbl3D& P0, const TDbl3D& P1,
                                    std::vector<Edge>& out) const {
  out.clear();
  if (!Finite(P1)) return;
  // Per axis the cell of P1 and, near a border, the one across it.
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    const double q = P1[i] / kCellSide;
    const double c = std::floor(q);
    const double f = q - c;
    lo[i] = f < kBorder ? c - 1 : c;
    hi[i] = f > 1 - kBorder ? c + 1 : c;
  }
  Cell seen[8];
  int nSeen = 0;
  for (double x = lo[0];; x = hi[0]) {
    for (double y = lo[1];; y = hi[1]) {
      for (double z = lo[2];; z = hi[2]) {
        const Cell cell{x + 0.0, y + 0.0, z + 0.0};
        // Far from the origin c - 1 may equal c; search each cell once.
        if (std::find(seen, seen + nSeen, cell) == seen + nSeen) {
          seen[nSeen++] = cell;
          auto it = head_.find(cell);
          for (int id = it == head_.end() ? -1 : it->second; id >= 0; id = next_[id]) {
            const int k = id / 3;
            const int a = id % 3;
            const TObjFace& F = *faces_[k];
            if (Dbl3DisSame(F.v[a], P1) && Dbl3DisSame(F.v[NextCorner[a]], P0)) out.push_back({k, a});
          }
        }
        if (z == hi[2]) break;
      }
      if (y == hi[1]) break;
    }
    if (x == hi[0]) break;
  }
  std::sort(out.begin(), out.end(),
            [](const Edge& l, const Edge& r) { return l.face != r.face ? l.face < r.face : l.a < r.a; });
}
