#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/model.h"
#include "platform/thread_pool.h"

namespace {

// The plain definition: every corner against every corner of its group.
void PairwiseNormals(TOBJStates& S) {
  CSFNSet0(S);
  for (int o = 0; o < S.Count; ++o) {
    std::vector<TObjFace>& f = S.CS[o].f;
    for (int i = 0; i < S.CS[o].c; ++i)
      for (int k = 0; k < 3; ++k) {
        TDbl3D sum = Dbl3DZero;
        for (int j = 0; j < S.CS[o].c; ++j)
          for (int m = 0; m < 3; ++m)
            if (Dbl3DisSame(f[i].v[k], f[j].v[m])) Dbl3DAdd2(sum, f[j].np);
        Dbl3DNormalize(sum, f[i].n[k]);
      }
  }
  CSFNSet2(S);
}

// The same definition for large groups: each corner against the corners whose x lies within the
// tolerance of its own (corners sorted by x), the matches summed in corner order.
void WindowNormals(TOBJStates& S) {
  CSFNSet0(S);
  for (int o = 0; o < S.Count; ++o) {
    std::vector<TObjFace>& f = S.CS[o].f;
    const std::size_t n = std::size_t(S.CS[o].c) * 3;
    auto pos = [&](std::size_t q) -> const TDbl3D& { return f[q / 3].v[q % 3]; };
    std::vector<std::size_t> by_x(n);
    for (std::size_t q = 0; q < n; ++q) by_x[q] = q;
    std::sort(by_x.begin(), by_x.end(), [&](std::size_t a, std::size_t b) { return pos(a)[0] < pos(b)[0]; });
    std::vector<TDbl3D> normals(n);
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t q = by_x[i];
      matches.clear();
      for (std::size_t j = i; j-- > 0 && pos(by_x[j])[0] >= pos(q)[0] - 2e-5;)
        if (Dbl3DisSame(pos(q), pos(by_x[j]))) matches.push_back(by_x[j]);
      for (std::size_t j = i; j < n && pos(by_x[j])[0] <= pos(q)[0] + 2e-5; ++j)
        if (Dbl3DisSame(pos(q), pos(by_x[j]))) matches.push_back(by_x[j]);
      std::sort(matches.begin(), matches.end());
      TDbl3D sum = Dbl3DZero;
      for (std::size_t r : matches) Dbl3DAdd2(sum, f[r / 3].np);
      Dbl3DNormalize(sum, normals[q]);
    }
    for (std::size_t q = 0; q < n; ++q) f[q / 3].n[q % 3] = normals[q];
  }
  CSFNSet2(S);
}

// CSFNSetAll must give the pairwise result bit for bit.
void ExpectSameAsPairwise(const TOBJStates& model, const std::string& what, bool window = false) {
  TOBJStates fast = model, plain = model;
  CSFNSetAll(fast, nullptr);
  if (window) WindowNormals(plain);
  else PairwiseNormals(plain);
  int differing = 0;
  for (int o = 0; o < model.Count; ++o)
    for (int i = 0; i < model.CS[o].c; ++i)
      if (std::memcmp(&fast.CS[o].f[i], &plain.CS[o].f[i], sizeof(TObjFace)) != 0 && ++differing <= 3)
        ADD_FAILURE() << what << ": group " << o << " face " << i << " differs";
  EXPECT_EQ(differing, 0) << what;
}

// A group of c faces whose corners are drawn from the pool (corners of one face may repeat).
TOBJState GroupFrom(const std::vector<TDbl3D>& pool, int c, std::mt19937_64& rng) {
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  TOBJState g;
  g.name = "g";
  g.c = c;
  g.f.resize(std::size_t(c));
  for (TObjFace& face : g.f)
    for (TDbl3D& v : face.v) v = pool[pick(rng)];
  return g;
}

TOBJStates ModelOf(std::vector<TOBJState> groups) {
  TOBJStates S;
  S.Count = int(groups.size());
  S.CS = std::move(groups);
  return S;
}

// Offsets that land exactly on, just inside and just outside the tolerance.
std::vector<double> ToleranceOffsets() {
  const double e = 1e-5;
  return {0, e, -e, std::nextafter(e, 1.0), -std::nextafter(e, 1.0), std::nextafter(e, 0.0),
          e / 2, -e / 2, 0.6 * e, 2 * e};
}

TEST(CornerNormals, SameAsPairwiseOnTheDefaultSphere) {
  TOBJStates S;
  CSResetBare(S);
  ExpectSameAsPairwise(S, "sphere");
}

TEST(CornerNormals, SameAsPairwiseOnFineCellBorders) {
  // With a tiny model the cells are 4e-5 wide and start at the smallest coordinate (0 here):
  // points on the borders and 1e-5 either side of them.
  std::vector<double> xs;
  for (int k = 0; k <= 4; ++k)
    for (double d : ToleranceOffsets()) {
      const double x = 4e-5 * k + d;
      if (x >= 0) xs.push_back(x);
    }
  std::mt19937_64 rng(1);
  std::uniform_int_distribution<std::size_t> pick(0, xs.size() - 1);
  std::vector<TDbl3D> pool;
  for (int p = 0; p < 400; ++p) pool.push_back({xs[pick(rng)], xs[pick(rng)], xs[pick(rng)]});
  for (int seed = 0; seed < 4; ++seed) {
    rng.seed(100 + seed);
    ExpectSameAsPairwise(ModelOf({GroupFrom(pool, 300, rng)}), "fine borders " + std::to_string(seed));
  }
}

TEST(CornerNormals, SameAsPairwiseOnCoarseCellBorders) {
  // In a model of extent 1 the cell borders of any grid lie at simple fractions; put points
  // there and within the tolerance of them.
  std::mt19937_64 rng(2);
  std::uniform_int_distribution<int> denominator(1, 128);
  std::uniform_int_distribution<std::size_t> offset(0, ToleranceOffsets().size() - 1);
  const std::vector<double> offsets = ToleranceOffsets();
  auto coordinate = [&] {
    const int m = denominator(rng);
    const int k = std::uniform_int_distribution<int>(0, m)(rng);
    return std::clamp(double(k) / m + offsets[offset(rng)], 0.0, 1.0);
  };
  for (int c : {50, 200, 700}) {
    std::vector<TDbl3D> pool{{0, 0, 0}, {1, 1, 1}};
    for (int p = 0; p < c; ++p) {
      const TDbl3D base{coordinate(), coordinate(), coordinate()};
      pool.push_back(base);
      // Partners of the same point along one axis.
      TDbl3D partner = base;
      partner[std::size_t(p % 3)] += offsets[offset(rng)];
      pool.push_back(partner);
    }
    ExpectSameAsPairwise(ModelOf({GroupFrom(pool, c, rng)}), "coarse borders " + std::to_string(c));
  }
}

TEST(CornerNormals, SameAsPairwiseOnChainsAndClusters) {
  // Chains 0.6e-5 apart (each link the same, the ends not) and dense clusters, plus far points
  // that make the cells coarse.
  std::vector<TDbl3D> pool;
  for (int i = 0; i < 40; ++i) pool.push_back({0.6e-5 * i, 0.3, -0.2});
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> tiny(-3e-5, 3e-5);
  for (int i = 0; i < 150; ++i) pool.push_back({0.5 + tiny(rng), 0.5 + tiny(rng), 0.5 + tiny(rng)});
  pool.push_back({-100, 50, 7});
  pool.push_back({100, -50, -7});
  ExpectSameAsPairwise(ModelOf({GroupFrom(pool, 400, rng)}), "chains and clusters");
}

TEST(CornerNormals, SameAsPairwiseOnRandomModels) {
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> coord(-1, 1);
  for (int seed = 0; seed < 3; ++seed) {
    // Few distinct points, so that corners are shared as in real meshes.
    std::vector<TDbl3D> pool;
    for (int p = 0; p < 120; ++p) pool.push_back({coord(rng), coord(rng), coord(rng)});
    ExpectSameAsPairwise(ModelOf({GroupFrom(pool, 250, rng), GroupFrom(pool, 0, rng), GroupFrom(pool, 90, rng)}),
                         "random " + std::to_string(seed));
  }
}

TEST(CornerNormals, SameAsPairwiseWithSpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double big = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<TDbl3D> pool{
      {0, 0, 0},          {-0.0, 0, -0.0},    {1e-5, 0, 0},      {tiny, -tiny, 0}, {inf, 0, 0},
      {inf, 0, 0},        {0, nan, 0},        {0, 0, -inf},      {big, 0, 0},      {-big, 0, 0},
      {big, -big, big},   {big, -big, big},   {1e10, 1e10, 0},   {1e10 + 2e-6, 1e10, 0},
      {1e10 + 1.1e-5, 1e10, 0},               {1e10 - 8e-6, 1e10, 0},              {0.5, 0.5, 0.5},
      {0.5, 0.5, 0.5 + 1e-5},                 {1e300, 1e300, 1e300},               {1e300, 1e300, 1e300}};
  std::mt19937_64 rng(5);
  for (int seed = 0; seed < 3; ++seed)
    ExpectSameAsPairwise(ModelOf({GroupFrom(pool, 120, rng)}), "special " + std::to_string(seed));

  // A corner that is no number matches nothing, not even itself.
  TOBJStates S = ModelOf({GroupFrom({{nan, 0, 0}}, 1, rng)});
  CSFNSetAll(S, nullptr);
  EXPECT_EQ(S.CS[0].f[0].n[0], Dbl3DZero);
}

// A large group whose points have their corners all over it (so in many runs of work) and
// partners within the tolerance, against the same definition: finite coordinates only, since the
// window needs an order.
TEST(CornerNormals, SameAsPlainWhenCornersOfAPointLieFarApart) {
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> coord(-1, 1), jitter(-1.5e-5, 1.5e-5);
  std::vector<TDbl3D> pool;
  for (int p = 0; p < 3000; ++p) {
    const TDbl3D base{coord(rng), coord(rng), coord(rng)};
    pool.push_back(base);
    if (p % 3 == 0) pool.push_back({base[0] + jitter(rng), base[1] + jitter(rng), base[2]});
    if (p % 7 == 0) pool.push_back({base[0] - 0.0, -0.0 * base[1] + base[1], base[2]});
  }
  for (int threads : {1, 8}) {
    SetThreadCount(threads);
    ExpectSameAsPairwise(ModelOf({GroupFrom(pool, 20000, rng)}), "far apart", true);
  }
  SetThreadCount(0);
}

TEST(CornerNormals, GroupsAreNeverMixed) {
  std::mt19937_64 rng(6);
  std::vector<TDbl3D> pool;
  for (int p = 0; p < 30; ++p) pool.push_back({p * 0.1, 0, (p % 3) * 0.1});
  TOBJStates S = ModelOf({GroupFrom(pool, 60, rng), GroupFrom(pool, 60, rng)});
  ExpectSameAsPairwise(S, "two groups");
  TOBJStates alone = ModelOf({S.CS[1]});
  CSFNSetAll(S, nullptr);
  CSFNSetAll(alone, nullptr);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(std::memcmp(&S.CS[1].f[i], &alone.CS[0].f[i], sizeof(TObjFace)), 0);
}

}  // namespace

// A large group (more corners than one piece of work) with shared corners, near-duplicates within
// the tolerance and a few corners that are no number: the same bytes on one and on eight threads,
// and the pairwise result on a part of it.
TEST(CornerNormals, SameBytesOnOneAndEightThreads) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coord(-1, 1), jitter(-1.2e-5, 1.2e-5);
  std::vector<TDbl3D> pool;
  for (int p = 0; p < 20000; ++p) {
    const TDbl3D base{coord(rng), coord(rng), coord(rng)};
    pool.push_back(base);
    if (p % 4 == 0) pool.push_back({base[0] + jitter(rng), base[1], base[2] + jitter(rng)});
  }
  pool.push_back({std::numeric_limits<double>::quiet_NaN(), 0, 0});
  const TOBJStates model = ModelOf({GroupFrom(pool, 60000, rng), GroupFrom(pool, 900, rng)});
  std::vector<TOBJStates> results;
  for (int threads : {1, 8}) {
    SetThreadCount(threads);
    TOBJStates S = model;
    CSFNSetAll(S, nullptr);
    CSMaximize(S);
    results.push_back(std::move(S));
  }
  SetThreadCount(0);
  for (int o = 0; o < model.Count; ++o)
    ASSERT_EQ(std::memcmp(results[0].CS[o].f.data(), results[1].CS[o].f.data(),
                          sizeof(TObjFace) * model.CS[o].f.size()),
              0)
        << "group " << o;
  ExpectSameAsPairwise(ModelOf({model.CS[1]}), "second group alone");
}
