// Smoothed corner normals.
//
// A corner's normal is the normalised sum of the face normals of every corner of its group at the
// same position (Dbl3DisSame), added in corner order (face ascending, then corner ascending). The
// plain way compares all corners pairwise (9 c^2 tests). Here corners at exactly the same position
// are first merged into one point (hash table), the points are bucketed on a grid whose cells are
// at least four times the tolerance wide, so every partner of a point lies in the 27 cells around
// it, and each candidate is still confirmed with Dbl3DisSame (which is not transitive). The sums
// always run over the matching corners in corner order, so they are bit-identical to the pairwise
// loop.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/model.h"

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsFinite(const TDbl3D& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

bool Equal(const TDbl3D& a, const TDbl3D& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Hash of a position; -0 and +0 (which compare equal) hash alike.
std::uint64_t HashOf(const TDbl3D& p) {
  std::uint64_t h = std::bit_cast<std::uint64_t>(p[0] + 0.0) * 0x9E3779B97F4A7C15u +
                    std::bit_cast<std::uint64_t>(p[1] + 0.0) * 0xC2B2AE3D27D4EB4Fu +
                    std::bit_cast<std::uint64_t>(p[2] + 0.0) * 0x165667B19E3779F9u;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  return h;
}

struct CellEntry {
  std::uint64_t key;  // packed cell index x, y, z
  std::size_t point;
};

// Stable LSD radix sort of a by key over its low bits.
void RadixSort(std::vector<CellEntry>& a, int bits) {
  constexpr int kDigitBits = 11;
  constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
  std::vector<CellEntry> tmp(a.size());
  for (int shift = 0; shift < bits; shift += kDigitBits) {
    std::array<std::size_t, kBuckets> count{};
    for (const CellEntry& e : a) ++count[(e.key >> shift) & (kBuckets - 1)];
    if (std::find(count.begin(), count.end(), a.size()) != count.end()) continue;  // one digit
    std::size_t sum = 0;
    for (std::size_t& c : count) {
      const std::size_t n = c;
      c = sum;
      sum += n;
    }
    for (const CellEntry& e : a) tmp[count[(e.key >> shift) & (kBuckets - 1)]++] = e;
    a.swap(tmp);
  }
}

// The corner normals of one group.
class GroupCornerNormals {
 public:
  explicit GroupCornerNormals(const TOBJState& g) : g_(g) {
    MergeEqualCorners();
    FindPartners();
    SumNormals();
  }

  // The smoothed normal of corner k of face i.
  TDbl3D Normal(int i, int k) const {
    const std::size_t p = point_of_corner_[std::size_t(i) * 3 + std::size_t(k)];
    // A corner with an infinite or undefined coordinate is the same as no corner, not even itself.
    return p == kNone ? Dbl3DZero : normal_[p];
  }

 private:
  std::size_t Corners() const { return std::size_t(g_.c) * 3; }
  const TDbl3D& Pos(std::size_t corner) const { return g_.f[corner / 3].v[corner % 3]; }
  const TDbl3D& FaceNormal(std::size_t corner) const { return g_.f[corner / 3].np; }

  // One point per distinct finite position, numbered in order of first appearance. The hash
  // table holds point numbers only (kept small for the caches) and is at most half full.
  void MergeEqualCorners() {
    const std::size_t n = Corners();
    point_of_corner_.assign(n, kNone);
    std::vector<std::size_t> slots(std::bit_ceil(std::max<std::size_t>(n / 4, 16)), kNone);
    std::size_t mask = slots.size() - 1;
    constexpr std::size_t kAhead = 16;
    for (std::size_t q = 0; q < n; ++q) {
      // The table is larger than the caches: ask for a later corner's slot early.
      if (q + kAhead < n) __builtin_prefetch(&slots[HashOf(Pos(q + kAhead)) & mask]);
      const TDbl3D& p = Pos(q);
      if (!IsFinite(p)) continue;
      std::size_t h = HashOf(p) & mask;
      while (slots[h] != kNone && !Equal(pos_[slots[h]], p)) h = (h + 1) & mask;
      if (slots[h] == kNone) {
        slots[h] = pos_.size();
        pos_.push_back(p);
      }
      point_of_corner_[q] = slots[h];
      if (pos_.size() * 2 > slots.size()) {
        slots.assign(slots.size() * 2, kNone);
        mask = slots.size() - 1;
        for (std::size_t point = 0; point < pos_.size(); ++point) {
          std::size_t g = HashOf(pos_[point]) & mask;
          while (slots[g] != kNone) g = (g + 1) & mask;
          slots[g] = point;
        }
      }
    }
  }

  // Marks each point whose only partner is itself; lists the partners of the others.
  void FindPartners() {
    const std::size_t points = pos_.size();
    has_partners_.assign(points, false);
    if (points == 0) return;
    // Halved coordinates keep every difference below the largest double.
    TDbl3D lo{}, hi{};
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = pos_[0][a] * 0.5;
    for (const TDbl3D& p : pos_)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], p[a] * 0.5);
        hi[a] = std::max(hi[a], p[a] * 0.5);
      }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // Cells of at least 4e-5 (2e-5 in halved units): two points within the tolerance then differ
    // by at most a quarter cell, rounding included, so their cell indices differ by at most one.
    // About 2 sqrt(points) cells per axis keep a surface at about one point per occupied cell; at
    // most 2^20 per axis keep the packed key within 63 bits.
    const double per_axis =
        std::min(2 * std::ceil(std::sqrt(double(points))), double(std::uint64_t(1) << 20));
    const double cell = std::max(2e-5, extent / per_axis);
    // Field width with room for the largest index + 1, so a neighbour's key never spills into
    // the next field.
    int bits = 1;
    while ((std::uint64_t(1) << bits) <= std::uint64_t(per_axis) + 1) ++bits;
    std::vector<CellEntry> entries(points);
    for (std::size_t p = 0; p < points; ++p) {
      std::uint64_t key = 0;
      for (int a = 0; a < 3; ++a) {
        // Clamped before the conversion; the clamp keeps neighbours within one index.
        const double t = std::clamp(std::floor((pos_[p][a] * 0.5 - lo[a]) / cell), 0.0, per_axis);
        key = (key << bits) | static_cast<std::uint64_t>(t);
      }
      entries[p] = {key, p};
    }
    RadixSort(entries, 3 * bits);

    // Cells in key order; the start of each of the nine (x, y) columns around a cell then only
    // moves forward.
    std::vector<std::size_t> cell_first;
    for (std::size_t s = 0; s < points; ++s)
      if (s == 0 || entries[s].key != entries[s - 1].key) cell_first.push_back(s);
    cell_first.push_back(points);
    const std::size_t cells = cell_first.size() - 1;
    auto key_of = [&](std::size_t c) { return entries[cell_first[c]].key; };
    const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
    std::array<std::size_t, 9> start{};
    std::vector<std::size_t> candidates, partners;
    partner_first_.push_back(0);
    for (std::size_t c = 0; c < cells; ++c) {
      const std::uint64_t key = key_of(c);
      const std::uint64_t x = key >> (2 * bits), y = (key >> bits) & mask, z = key & mask;
      candidates.clear();
      int column = 0;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy, ++column) {
          if ((x == 0 && dx < 0) || (y == 0 && dy < 0)) continue;
          const std::uint64_t base =
              ((x + std::uint64_t(dx)) << (2 * bits)) | ((y + std::uint64_t(dy)) << bits);
          const std::uint64_t first = base | (z == 0 ? 0 : z - 1), last = base | (z + 1);
          std::size_t& s = start[std::size_t(column)];
          while (s < cells && key_of(s) < first) ++s;
          for (std::size_t r = s; r < cells && key_of(r) <= last; ++r)
            for (std::size_t e = cell_first[r]; e < cell_first[r + 1]; ++e) candidates.push_back(entries[e].point);
        }
      for (std::size_t e = cell_first[c]; e < cell_first[c + 1]; ++e) {
        const std::size_t p = entries[e].point;
        partners.clear();
        for (std::size_t w : candidates)
          if (Dbl3DisSame(pos_[p], pos_[w])) partners.push_back(w);
        if (partners.size() == 1) continue;  // itself only
        has_partners_[p] = true;
        partner_point_.push_back(p);
        partner_list_.insert(partner_list_.end(), partners.begin(), partners.end());
        partner_first_.push_back(partner_list_.size());
      }
    }
  }

  void SumNormals() {
    const std::size_t n = Corners();
    std::vector<TDbl3D> sum(pos_.size(), Dbl3DZero);
    // A point without partners: its own corners, visited in corner order.
    for (std::size_t q = 0; q < n; ++q) {
      const std::size_t p = point_of_corner_[q];
      if (p != kNone && !has_partners_[p]) Dbl3DAdd2(sum[p], FaceNormal(q));
    }
    if (!partner_point_.empty()) {
      // The corners of every point that is someone's partner, each list in corner order.
      std::vector<std::size_t> first(pos_.size() + 1, 0);
      std::vector<bool> needed(pos_.size(), false);
      for (std::size_t w : partner_list_) needed[w] = true;
      for (std::size_t q = 0; q < n; ++q) {
        const std::size_t p = point_of_corner_[q];
        if (p != kNone && needed[p]) ++first[p + 1];
      }
      for (std::size_t p = 0; p < pos_.size(); ++p) first[p + 1] += first[p];
      std::vector<std::size_t> corners(first.back());
      std::vector<std::size_t> fill(first.begin(), first.end() - 1);
      for (std::size_t q = 0; q < n; ++q) {
        const std::size_t p = point_of_corner_[q];
        if (p != kNone && needed[p]) corners[fill[p]++] = q;
      }
      std::vector<std::size_t> merged;
      for (std::size_t i = 0; i < partner_point_.size(); ++i) {
        merged.clear();
        for (std::size_t j = partner_first_[i]; j < partner_first_[i + 1]; ++j) {
          const std::size_t w = partner_list_[j];
          merged.insert(merged.end(), corners.begin() + std::ptrdiff_t(first[w]),
                        corners.begin() + std::ptrdiff_t(first[w + 1]));
        }
        std::sort(merged.begin(), merged.end());
        TDbl3D& s = sum[partner_point_[i]];
        for (std::size_t q : merged) Dbl3DAdd2(s, FaceNormal(q));
      }
    }
    normal_.resize(pos_.size());
    for (std::size_t p = 0; p < pos_.size(); ++p) Dbl3DNormalize(sum[p], normal_[p]);
  }

  const TOBJState& g_;
  std::vector<std::size_t> point_of_corner_;  // kNone for corners that match nothing
  std::vector<TDbl3D> pos_;                   // the distinct positions
  std::vector<bool> has_partners_;            // a point other than itself is the same
  // For the points with partners: the point and its partners (itself included).
  std::vector<std::size_t> partner_point_, partner_first_, partner_list_;
  std::vector<TDbl3D> normal_;
};

}  // namespace

void CSFNSetAll(TOBJStates& S, ProgressBar* PB) {
  CSFNSet0(S);
  if (PB) {
    PB->SetMax(S.Count * 20.0);
    PB->SetValue(0);
  }
  ProcessPendingEvents();
  for (int o = 0; o < S.Count; ++o) {
    TOBJState& g = S.CS[o];
    if (g.c <= 0) continue;
    const GroupCornerNormals normals(g);
    const int step = std::max(g.c / 20, 1);
    int next = step;
    for (int i = 0; i < g.c; ++i) {
      for (int k = 0; k < 3; ++k) g.f[i].n[k] = normals.Normal(i, k);
      if (i > next) {
        if (PB) PB->SetValue(o * 20.0 + std::nearbyint(double(i) / g.c * 20));
        ProcessPendingEvents();
        next += step;
      }
    }
  }
  if (PB) PB->SetValue(0);
  ProcessPendingEvents();
  CSFNSet2(S);
}
