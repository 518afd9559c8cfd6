// Smoothed corner normals.
//
// A corner's normal is the normalised sum of the face normals of every corner of its group at the
// same position (Dbl3DisSame), added in corner order (face ascending, then corner ascending). The
// plain way compares all corners pairwise (9 c^2 tests). Here each run of faces first merges its
// corners at exactly the same position into run points, summing their face normals in corner order
// as it goes; the run points are then merged into the group's points in partitions by hash. The
// points are bucketed on a grid whose cells are at least four times the tolerance wide, so every
// partner of a point lies in the 27 cells around it, and in a neighbour cell only on a side that
// the point lies within the tolerance of; each candidate is still confirmed with Dbl3DisSame
// (which is not transitive). A point's sum starts from its first run's sum and goes on with the
// corners of its later runs one by one; a point with partners sums the corners of all of them,
// merged into corner order. So every sum is bit-identical to the pairwise loop, whatever thread
// did the work.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/face_normal.h"
#include "model/model.h"
#include "platform/bucket_starts.h"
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

// Stable LSD radix sort of a by key over its low bits. Each pass counts and deals blocks of
// entries on the pool threads; block after block, each in order, so the result is the serial one.
void RadixSort(std::vector<CellEntry>& a, int bits) {
  constexpr int kDigitBits = 11;
  constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
  const std::size_t n = a.size();
  const std::size_t blocks = (n + 4095) / 4096;
  std::vector<CellEntry> tmp(n);
  std::vector<std::size_t> count(blocks * kBuckets);
  for (int shift = 0; shift < bits; shift += kDigitBits) {
    auto digit = [&](const CellEntry& e) { return std::size_t(e.key >> shift) & (kBuckets - 1); };
    std::fill(count.begin(), count.end(), 0);
    ParallelFor(blocks, [&](std::size_t b) {
      for (std::size_t i = PartBegin(n, blocks, b); i < PartBegin(n, blocks, b + 1); ++i) ++count[b * kBuckets + digit(a[i])];
    });
    // Each bucket's place, block after block within it; when one bucket holds every entry the
    // pass would move nothing.
    const std::vector<std::size_t> first = BucketStarts(count, blocks, kBuckets);
    bool one_digit = false;
    for (std::size_t d = 0; d < kBuckets; ++d) one_digit = one_digit || first[d + 1] - first[d] == n;
    if (one_digit) continue;
    ParallelFor(blocks, [&](std::size_t b) {
      for (std::size_t i = PartBegin(n, blocks, b); i < PartBegin(n, blocks, b + 1); ++i)
        tmp[count[b * kBuckets + digit(a[i])]++] = a[i];
    });
    a.swap(tmp);
  }
}

// Faces per run of work: a run's corners (3 x 5461 = 16383) are numbered below 2^16 - 1.
constexpr std::size_t kRunFaces = 5461;
constexpr std::uint16_t kNoRunPoint = 0xFFFF;

// [begin, end) of chunk `chunk` of `parts` over n items.
std::pair<std::size_t, std::size_t> Chunk(std::size_t n, std::size_t parts, std::size_t chunk) {
  return {PartBegin(n, parts, chunk), PartBegin(n, parts, chunk + 1)};
}

constexpr std::size_t kChunk = std::size_t(1) << 14;
std::size_t ChunksOf(std::size_t n) { return (n + kChunk - 1) / kChunk; }

// The distinct finite positions of one run of faces, in order of first appearance.
struct RunPoints {
  std::vector<TDbl3D> pos;
  std::vector<std::uint64_t> hash;
  std::vector<TDbl3D> sum;  // the face normals of their corners, added in corner order
  // Their corners in corner order, as offsets from the run's first corner: those of run point l at
  // list[first[l] .. first[l + 1]).
  std::vector<std::uint16_t> first, list;
};

// The corner normals of one group, worked out on the pool threads. Which thread handles what, and
// the order in which points are numbered, never changes a sum.
class GroupCornerNormals {
 public:
  // Gives every face of g its face normal (SetFaceNormal) on the way.
  explicit GroupCornerNormals(TOBJState& g) : g_(g) {
    ReadRuns();
    MergeRuns();
    FindPartners();
    SumNormals();
  }

  // The smoothed normal of corner k of face i.
  TDbl3D Normal(std::size_t i, int k) const {
    const std::uint16_t l = run_point_of_corner_[i * 3 + std::size_t(k)];
    // A corner with an infinite or undefined coordinate is the same as no corner, not even itself.
    return l == kNoRunPoint ? Dbl3DZero : normal_[point_of_cand_[cand_first_[i / kRunFaces] + l]];
  }

 private:
  std::size_t Faces() const { return std::size_t(g_.c); }

  // Per run of faces: the face normals, the run points, each corner's run point.
  void ReadRuns() {
    const std::size_t faces = Faces();
    const std::size_t runs = (faces + kRunFaces - 1) / kRunFaces;
    run_point_of_corner_ = std::make_unique_for_overwrite<std::uint16_t[]>(faces * 3);
    runs_.resize(runs);
    ParallelFor(runs, [&](std::size_t r) {
      RunPoints& run = runs_[r];
      const std::size_t from = r * kRunFaces, to = std::min(faces, from + kRunFaces);
      std::array<std::uint16_t, 1 << 15> slots;  // at most half full
      slots.fill(kNoRunPoint);
      constexpr std::size_t mask = slots.size() - 1;
      for (std::size_t i = from; i < to; ++i) {
        TObjFace& face = g_.f[i];
        SetFaceNormal(face);
        for (std::size_t k = 0; k < 3; ++k) {
          const TDbl3D& p = face.v[k];
          std::uint16_t& out = run_point_of_corner_[i * 3 + k];
          if (!IsFinite(p)) {
            out = kNoRunPoint;
            continue;
          }
          const std::uint64_t h = HashOf(p);
          std::size_t s = h & mask;
          while (slots[s] != kNoRunPoint && !Equal(run.pos[slots[s]], p)) s = (s + 1) & mask;
          if (slots[s] == kNoRunPoint) {
            slots[s] = std::uint16_t(run.pos.size());
            run.pos.push_back(p);
            run.hash.push_back(h);
            run.sum.push_back(Dbl3DZero);
            run.first.push_back(0);
          }
          out = slots[s];
          Dbl3DAdd2(run.sum[out], face.np);
          ++run.first[out];
        }
      }
      // Counts into starts, then the corners dealt.
      std::uint16_t start = 0;
      for (std::uint16_t& f : run.first) start = std::uint16_t(start + std::exchange(f, start));
      run.first.push_back(start);
      run.list.resize(start);
      std::vector<std::uint16_t> at(run.first.begin(), run.first.end() - 1);
      for (std::size_t q = from * 3; q < to * 3; ++q)
        if (const std::uint16_t l = run_point_of_corner_[q]; l != kNoRunPoint) run.list[at[l]++] = std::uint16_t(q - from * 3);
    });
  }

  // The run points ("candidates", numbered run after run) into the group's points: candidates are
  // dealt into partitions by hash, in candidate order, and each partition merges its own. A point
  // keeps the position of its first candidate, lists its candidates in order and holds in normal_,
  // for now, the sum over its corners.
  void MergeRuns() {
    const std::size_t runs = runs_.size();
    cand_first_.resize(runs + 1);
    cand_first_[0] = 0;
    for (std::size_t r = 0; r < runs; ++r) cand_first_[r + 1] = cand_first_[r] + runs_[r].pos.size();
    const std::size_t cands = cand_first_[runs];
    cand_run_.resize(cands);
    ParallelFor(runs, [&](std::size_t r) {
      std::fill(cand_run_.begin() + std::ptrdiff_t(cand_first_[r]), cand_run_.begin() + std::ptrdiff_t(cand_first_[r + 1]),
                std::uint32_t(r));
    });
    const int part_bits = int(std::min<std::size_t>(std::bit_width(cands / 1024), 8));
    const std::size_t parts = std::size_t(1) << part_bits;
    auto part_of = [&](std::uint64_t h) { return part_bits == 0 ? 0 : std::size_t(h >> (64 - part_bits)); };
    // Each run's candidates per partition, then where they go.
    std::vector<std::size_t> at(runs * parts, 0);
    ParallelFor(runs, [&](std::size_t r) {
      for (const std::uint64_t h : runs_[r].hash) ++at[r * parts + part_of(h)];
    });
    const std::vector<std::size_t> part_first = BucketStarts(at, runs, parts);
    std::vector<std::size_t> dealt(cands);
    ParallelFor(runs, [&](std::size_t r) {
      const std::vector<std::uint64_t>& hash = runs_[r].hash;
      for (std::size_t l = 0; l < hash.size(); ++l) dealt[at[r * parts + part_of(hash[l])]++] = cand_first_[r] + l;
    });
    // Each partition's points, numbered from 0 there for now.
    point_of_cand_.resize(cands);
    next_cand_.resize(cands);
    // Per partition and point: its first and latest candidate, its position, and the face normals
    // of its corners summed in corner order (the first candidate's sum from its run, the later
    // candidates' corners one by one: they come from later runs).
    struct PartPoints {
      std::vector<std::size_t> first, last;
      std::vector<TDbl3D> pos, sum;
    };
    std::vector<PartPoints> part_points(parts);
    ParallelFor(parts, [&](std::size_t p) {
      const std::size_t from = part_first[p], to = part_first[p + 1];
      std::vector<std::size_t> slots(std::bit_ceil(std::max<std::size_t>(2 * (to - from), 16)), kNone);
      const std::size_t mask = slots.size() - 1;
      PartPoints& points = part_points[p];
      for (std::size_t d = from; d < to; ++d) {
        const std::size_t cand = dealt[d];
        const auto [r, l] = RunOf(cand);
        const TDbl3D& pos = runs_[r].pos[l];
        std::size_t s = runs_[r].hash[l] & mask;
        while (slots[s] != kNone && !Equal(points.pos[slots[s]], pos)) s = (s + 1) & mask;
        next_cand_[cand] = kNone;
        if (slots[s] == kNone) {
          slots[s] = points.first.size();
          points.first.push_back(cand);
          points.last.push_back(cand);
          points.pos.push_back(pos);
          points.sum.push_back(runs_[r].sum[l]);
        } else {
          const std::size_t i = slots[s];
          next_cand_[points.last[i]] = cand;
          points.last[i] = cand;
          EachCorner(cand, [&](std::size_t q) { Dbl3DAdd2(points.sum[i], g_.f[q / 3].np); });
        }
        point_of_cand_[cand] = slots[s];
      }
    });
    std::vector<std::size_t> point_base(parts + 1, 0);
    for (std::size_t p = 0; p < parts; ++p) point_base[p + 1] = point_base[p] + part_points[p].first.size();
    const std::size_t points = point_base[parts];
    pos_.resize(points);
    first_cand_.resize(points);
    normal_.resize(points);
    ParallelFor(parts, [&](std::size_t p) {
      const PartPoints& part = part_points[p];
      std::copy(part.pos.begin(), part.pos.end(), pos_.begin() + std::ptrdiff_t(point_base[p]));
      std::copy(part.first.begin(), part.first.end(), first_cand_.begin() + std::ptrdiff_t(point_base[p]));
      std::copy(part.sum.begin(), part.sum.end(), normal_.begin() + std::ptrdiff_t(point_base[p]));
      for (std::size_t d = part_first[p]; d < part_first[p + 1]; ++d) point_of_cand_[dealt[d]] += point_base[p];
    });
  }

  // f(corner) for the corners of candidate cand, in corner order.
  template <class F>
  void EachCorner(std::size_t cand, F&& f) const {
    const auto [r, l] = RunOf(cand);
    const RunPoints& run = runs_[r];
    for (std::size_t j = run.first[l]; j < run.first[l + 1]; ++j) f(r * kRunFaces * 3 + run.list[j]);
  }

  // The run and the number within it of a candidate.
  std::pair<std::size_t, std::size_t> RunOf(std::size_t cand) const {
    const std::size_t r = cand_run_[cand];
    return {r, cand - cand_first_[r]};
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
    // How close to a cell border (in cells) a partner's index may still differ: the tolerance
    // (halved) plus far more than the rounding of the index computation.
    const double reach = 0.5e-5 / cell + 1e-6;
    std::vector<CellEntry> entries(points);
    // Per point, the sides whose neighbour cells may hold partners (bit 2a: below on axis a, bit
    // 2a + 1: above); most points lie well inside their cell and need none.
    std::vector<std::uint8_t> sides(points);
    ParallelFor(point_chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(points, point_chunks, c);
      for (std::size_t p = from; p < to; ++p) {
        std::uint64_t key = 0;
        std::uint8_t near = 0;
        for (int a = 0; a < 3; ++a) {
          // Clamped before the conversion; the clamp keeps neighbours within one index.
          const double u = (pos_[p][a] * 0.5 - lo[a]) / cell;
          const double t = std::clamp(std::floor(u), 0.0, per_axis);
          key = (key << bits) | static_cast<std::uint64_t>(t);
          // A clamped index is near both sides.
          if (!(u - t >= reach)) near |= std::uint8_t(1 << (2 * a));
          if (!(u - t < 1 - reach)) near |= std::uint8_t(2 << (2 * a));
        }
        entries[p] = {key, p};
        sides[p] = near;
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
        // The neighbour cells any point of this cell needs, besides the cell itself.
        std::uint8_t near = 0;
        for (std::size_t e = cell_first[c]; e < cell_first[c + 1]; ++e) near |= sides[entries[e].point];
        auto wanted = [&](int d, int a) { return d == 0 || (near >> (2 * a + (d > 0 ? 1 : 0)) & 1) != 0; };
        candidates.clear();
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) {
            if ((x == 0 && dx < 0) || (y == 0 && dy < 0) || !wanted(dx, 0) || !wanted(dy, 1)) continue;
            const std::size_t column = std::size_t((dx + 1) * 3 + dy + 1);
            const std::uint64_t base =
                ((x + std::uint64_t(dx)) << (2 * bits)) | ((y + std::uint64_t(dy)) << bits);
            const std::uint64_t first = base | (z == 0 || !wanted(-1, 2) ? z : z - 1);
            const std::uint64_t last = base | (wanted(1, 2) ? z + 1 : z);
            std::size_t& s = start[column];
            if (!placed[column]) {
              placed[column] = true;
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

  // normal_ holds each point's sum over its own corners (MergeRuns); a point with partners sums
  // the corners of all of them instead, merged into corner order.
  void SumNormals() {
    const std::size_t points = pos_.size();
    std::vector<std::size_t> partners_at(partner_point_.empty() ? 0 : points, kNone);
    for (std::size_t i = 0; i < partner_point_.size(); ++i) partners_at[partner_point_[i]] = i;
    const std::size_t point_chunks = ChunksOf(points);
    ParallelFor(point_chunks, [&](std::size_t c) {
      const auto [from, to] = Chunk(points, point_chunks, c);
      std::vector<std::size_t> merged;
      for (std::size_t p = from; p < to; ++p) {
        TDbl3D sum = normal_[p];
        if (has_partners_[p]) {
          merged.clear();
          const std::size_t i = partners_at[p];
          for (std::size_t j = partner_first_[i]; j < partner_first_[i + 1]; ++j)
            for (std::size_t cand = first_cand_[partner_list_[j]]; cand != kNone; cand = next_cand_[cand])
              EachCorner(cand, [&](std::size_t q) { merged.push_back(q); });
          std::sort(merged.begin(), merged.end());
          sum = Dbl3DZero;
          for (const std::size_t q : merged) Dbl3DAdd2(sum, g_.f[q / 3].np);
        }
        Dbl3DNormalize(sum, normal_[p]);
      }
    });
  }

  TOBJState& g_;
  std::unique_ptr<std::uint16_t[]> run_point_of_corner_;  // kNoRunPoint for corners that match nothing
  std::vector<RunPoints> runs_;
  std::vector<std::size_t> cand_first_;    // per run: the number of candidates before it
  std::vector<std::uint32_t> cand_run_;    // per candidate: its run
  std::vector<std::size_t> point_of_cand_;
  std::vector<std::size_t> next_cand_;     // the next candidate of the same point, or kNone
  std::vector<TDbl3D> pos_;                // the distinct positions
  std::vector<std::size_t> first_cand_;    // per point
  std::vector<char> has_partners_;  // a point other than itself is the same
  // For the points with partners: the point and its partners (itself included).
  std::vector<std::size_t> partner_point_, partner_first_, partner_list_;
  std::vector<TDbl3D> normal_;
};

}  // namespace

void CSFNSetAll(TOBJStates& S, ProgressBar* PB) {
  if (PB) {
    PB->SetMax(S.Count * 20.0);
    PB->SetValue(0);
  }
  ProcessPendingEvents();
  for (int o = 0; o < S.Count; ++o) {
    TOBJState& g = S.CS[o];
    if (g.c <= 0) continue;
    const GroupCornerNormals normals(g);
    // The faces up to each progress update, then the update (after face i when i > next), here;
    // each face gets its corner normals, then the rule for degenerate faces.
    const int step = std::max(g.c / 20, 1);
    int next = step;
    for (int start = 0; start < g.c;) {
      const int end = std::min(g.c, next + 2);
      const std::size_t count = std::size_t(end - start);
      const std::size_t chunks = (count + 511) / 512;
      ParallelFor(chunks, [&](std::size_t part) {
        for (std::size_t i = std::size_t(start) + PartBegin(count, chunks, part);
             i < std::size_t(start) + PartBegin(count, chunks, part + 1); ++i) {
          TObjFace& face = g.f[i];
          for (int k = 0; k < 3; ++k) face.n[k] = normals.Normal(i, k);
          SetDegenerateFaceNormal(face);
        }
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
}
