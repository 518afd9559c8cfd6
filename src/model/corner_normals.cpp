// Smoothed corner normals.
//
// A corner's normal is the normalised sum of the face normals of every corner of its group at the
// same position (Dbl3DisSame), added in corner order (face ascending, then corner ascending). The
// plain way compares all corners pairwise (9 c^2 tests). Here corners at exactly the same position
// are first merged into one point (hash tables: one per run of corners, then one for the runs),
// the points are bucketed on a grid whose cells are at least four times the tolerance wide, so every
// partner of a point lies in the 27 cells around it, and each candidate is still confirmed with
// Dbl3DisSame (which is not transitive). The sums always run over the matching corners in corner
// order, so they are bit-identical to the pairwise loop, whatever thread did the work.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/model.h"
#include "platform/thread_pool.h"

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

// The corner normals of one group, worked out on the pool threads. Which thread handles what, and
// the order in which points are numbered, never changes a sum: every sum runs over its corners in
// corner order.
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

  // [begin, end) of chunk `chunk` of `parts` over n items.
  static std::pair<std::size_t, std::size_t> Chunk(std::size_t n, std::size_t parts, std::size_t chunk) {
    return {PartBegin(n, parts, chunk), PartBegin(n, parts, chunk + 1)};
  }
  static std::size_t ChunksOf(std::size_t n) { return (n + kChunk - 1) / kChunk; }
  static constexpr std::size_t kChunk = std::size_t(1) << 14;

  // One point per distinct finite position, and per point its corners in corner order. Each run
  // of corners first merges its own with a small hash table (corners of one position mostly lie
  // close together in a mesh); the runs' positions are then merged into the model's points.
  void MergeEqualCorners() {
    const std::size_t n = Corners();
    const std::size_t chunks = ChunksOf(n);
    point_of_corner_.resize(n);
    // Per run: its distinct positions in order of appearance; point_of_corner_ holds each
    // corner's number among them for now.
    std::vector<std::vector<TDbl3D>> run_pos(chunks);
    ParallelFor(chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(n, chunks, c);
      std::vector<TDbl3D>& pos = run_pos[c];
      std::vector<std::size_t> slots(std::bit_ceil(std::max<std::size_t>(2 * (to - from), 16)), kNone);
      const std::size_t mask = slots.size() - 1;
      for (std::size_t q = from; q < to; ++q) {
        const TDbl3D& p = Pos(q);
        if (!IsFinite(p)) {
          point_of_corner_[q] = kNone;
          continue;
        }
        std::size_t h = HashOf(p) & mask;
        while (slots[h] != kNone && !Equal(pos[slots[h]], p)) h = (h + 1) & mask;
        if (slots[h] == kNone) {
          slots[h] = pos.size();
          pos.push_back(p);
        }
        point_of_corner_[q] = slots[h];
      }
    });
    // The runs' positions into points, run after run; the table holds point numbers only and is
    // at most half full.
    std::vector<std::vector<std::size_t>> point_of_run_pos(chunks);
    std::size_t candidates = 0;
    for (const auto& pos : run_pos) candidates += pos.size();
    std::vector<std::size_t> slots(std::bit_ceil(std::max<std::size_t>(2 * candidates, 16)), kNone);
    const std::size_t mask = slots.size() - 1;
    pos_.reserve(candidates);
    for (std::size_t c = 0; c < chunks; ++c) {
      point_of_run_pos[c].resize(run_pos[c].size());
      for (std::size_t i = 0; i < run_pos[c].size(); ++i) {
        const TDbl3D& p = run_pos[c][i];
        std::size_t h = HashOf(p) & mask;
        while (slots[h] != kNone && !Equal(pos_[slots[h]], p)) h = (h + 1) & mask;
        if (slots[h] == kNone) {
          slots[h] = pos_.size();
          pos_.push_back(p);
        }
        point_of_run_pos[c][i] = slots[h];
      }
    }
    ParallelFor(chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(n, chunks, c);
      for (std::size_t q = from; q < to; ++q)
        if (point_of_corner_[q] != kNone) point_of_corner_[q] = point_of_run_pos[c][point_of_corner_[q]];
    });
    // Each point's corners, in corner order: counted and dealt on the pool threads, then each
    // point's few corners sorted.
    const std::size_t points = pos_.size();
    std::vector<std::atomic<std::size_t>> count(points + 1);
    ParallelFor(chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(n, chunks, c);
      for (std::size_t q = from; q < to; ++q)
        if (point_of_corner_[q] != kNone) count[point_of_corner_[q] + 1].fetch_add(1, std::memory_order_relaxed);
    });
    corner_first_.resize(points + 1);
    corner_first_[0] = 0;
    for (std::size_t p = 0; p < points; ++p) {
      corner_first_[p + 1] = corner_first_[p] + count[p + 1].load(std::memory_order_relaxed);
      count[p].store(corner_first_[p], std::memory_order_relaxed);  // now the fill position
    }
    corner_list_.resize(corner_first_[points]);
    ParallelFor(chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(n, chunks, c);
      for (std::size_t q = from; q < to; ++q)
        if (point_of_corner_[q] != kNone)
          corner_list_[count[point_of_corner_[q]].fetch_add(1, std::memory_order_relaxed)] = q;
    });
    const std::size_t point_chunks = ChunksOf(points);
    ParallelFor(point_chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(points, point_chunks, c);
      for (std::size_t p = from; p < to; ++p)
        std::sort(corner_list_.begin() + std::ptrdiff_t(corner_first_[p]),
                  corner_list_.begin() + std::ptrdiff_t(corner_first_[p + 1]));
    });
  }

  // Marks each point whose only partner is itself; lists the partners of the others.
  void FindPartners() {
    const std::size_t points = pos_.size();
    has_partners_.assign(points, 0);
    partner_first_.assign(1, 0);
    if (points == 0) return;
    const std::size_t point_chunks = ChunksOf(points);
    // Halved coordinates keep every difference below the largest double.
    std::vector<std::array<TDbl3D, 2>> boxes(point_chunks);
    ParallelFor(point_chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(points, point_chunks, c);
      TDbl3D lo, hi;
      for (int a = 0; a < 3; ++a) lo[a] = hi[a] = pos_[from][a] * 0.5;
      for (std::size_t p = from; p < to; ++p)
        for (int a = 0; a < 3; ++a) {
          lo[a] = std::min(lo[a], pos_[p][a] * 0.5);
          hi[a] = std::max(hi[a], pos_[p][a] * 0.5);
        }
      boxes[c] = {lo, hi};
    });
    TDbl3D lo = boxes[0][0], hi = boxes[0][1];
    for (const auto& box : boxes)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], box[0][a]);
        hi[a] = std::max(hi[a], box[1][a]);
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
    ParallelFor(point_chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(points, point_chunks, c);
      for (std::size_t p = from; p < to; ++p) {
        std::uint64_t key = 0;
        for (int a = 0; a < 3; ++a) {
          // Clamped before the conversion; the clamp keeps neighbours within one index.
          const double t = std::clamp(std::floor((pos_[p][a] * 0.5 - lo[a]) / cell), 0.0, per_axis);
          key = (key << bits) | static_cast<std::uint64_t>(t);
        }
        entries[p] = {key, p};
      }
    });
    RadixSort(entries, 3 * bits);

    // Cells in key order.
    std::vector<std::size_t> cell_first;
    for (std::size_t s = 0; s < points; ++s)
      if (s == 0 || entries[s].key != entries[s - 1].key) cell_first.push_back(s);
    cell_first.push_back(points);
    const std::size_t cells = cell_first.size() - 1;
    auto key_of = [&](std::size_t c) { return entries[cell_first[c]].key; };
    const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
    // Runs of cells on the pool threads, each with its own lists, joined in cell order.
    struct Found {
      std::vector<std::size_t> point, size, list;
    };
    const std::size_t cell_chunks = ChunksOf(cells * 4);
    std::vector<Found> found(cell_chunks);
    ParallelFor(cell_chunks, [&](std::size_t chunk) {
      const auto [first_cell, end_cell] = Chunk(cells, cell_chunks, chunk);
      Found& out = found[chunk];
      // The start of each of the nine (x, y) columns around a cell only moves forward from here.
      std::array<std::size_t, 9> start{};
      std::array<bool, 9> placed{};
      std::vector<std::size_t> candidates, partners;
      for (std::size_t c = first_cell; c < end_cell; ++c) {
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
            if (!placed[std::size_t(column)]) {
              placed[std::size_t(column)] = true;
              // Bisection to the first cell at or after `first`.
              std::size_t a = 0, b = cells;
              while (a < b) {
                const std::size_t m = a + (b - a) / 2;
                if (key_of(m) < first) a = m + 1;
                else b = m;
              }
              s = a;
            }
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
          has_partners_[p] = 1;
          out.point.push_back(p);
          out.size.push_back(partners.size());
          out.list.insert(out.list.end(), partners.begin(), partners.end());
        }
      }
    });
    for (const Found& f : found) {
      partner_point_.insert(partner_point_.end(), f.point.begin(), f.point.end());
      partner_list_.insert(partner_list_.end(), f.list.begin(), f.list.end());
      for (std::size_t size : f.size) partner_first_.push_back(partner_first_.back() + size);
    }
  }

  void SumNormals() {
    const std::size_t points = pos_.size();
    normal_.resize(points);
    // A point without partners: its own corners, in corner order.
    const std::size_t point_chunks = ChunksOf(points);
    ParallelFor(point_chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(points, point_chunks, c);
      for (std::size_t p = from; p < to; ++p) {
        if (has_partners_[p]) continue;
        TDbl3D sum = Dbl3DZero;
        for (std::size_t i = corner_first_[p]; i < corner_first_[p + 1]; ++i) Dbl3DAdd2(sum, FaceNormal(corner_list_[i]));
        Dbl3DNormalize(sum, normal_[p]);
      }
    });
    // A point with partners: the corners of all of them, merged into corner order.
    const std::size_t with = partner_point_.size();
    const std::size_t partner_chunks = ChunksOf(with * 8);
    ParallelFor(partner_chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(with, partner_chunks, c);
      std::vector<std::size_t> merged;
      for (std::size_t i = from; i < to; ++i) {
        merged.clear();
        for (std::size_t j = partner_first_[i]; j < partner_first_[i + 1]; ++j) {
          const std::size_t w = partner_list_[j];
          merged.insert(merged.end(), corner_list_.begin() + std::ptrdiff_t(corner_first_[w]),
                        corner_list_.begin() + std::ptrdiff_t(corner_first_[w + 1]));
        }
        std::sort(merged.begin(), merged.end());
        TDbl3D sum = Dbl3DZero;
        for (std::size_t q : merged) Dbl3DAdd2(sum, FaceNormal(q));
        Dbl3DNormalize(sum, normal_[partner_point_[i]]);
      }
    });
  }

  const TOBJState& g_;
  std::vector<std::size_t> point_of_corner_;  // kNone for corners that match nothing
  std::vector<TDbl3D> pos_;                   // the distinct positions
  // Each point's corners, in corner order: corner_list_[corner_first_[p] .. corner_first_[p + 1]).
  std::vector<std::size_t> corner_first_, corner_list_;
  std::vector<char> has_partners_;  // a point other than itself is the same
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
    // The faces up to each progress update, then the update (after face i when i > next), here.
    const int step = std::max(g.c / 20, 1);
    int next = step;
    for (int start = 0; start < g.c;) {
      const int end = std::min(g.c, next + 2);
      const std::size_t count = std::size_t(end - start);
      const std::size_t chunks = (count + 16383) / 16384;
      ParallelFor(chunks, [&](std::size_t part) {
        for (std::size_t i = std::size_t(start) + PartBegin(count, chunks, part);
             i < std::size_t(start) + PartBegin(count, chunks, part + 1); ++i)
          for (int k = 0; k < 3; ++k) g.f[i].n[k] = normals.Normal(int(i), k);
      });
      if (end - 1 > next) {
        if (PB) PB->SetValue(o * 20.0 + std::nearbyint(double(end - 1) / g.c * 20));
        ProcessPendingEvents();
        next += step;
      }
      start = end;
    }
  }
  if (PB) PB->SetValue(0);
  ProcessPendingEvents();
  CSFNSet2(S);
}
