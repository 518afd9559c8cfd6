// The bakes on several threads: every stage's output is byte for byte the same for 1, 2 and 8
// threads; the backward walk of overlapping and wrapping faces gives the plain walk's result; a
// stop is seen inside one large face.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bake/ambient_occlusion.h"
#include "bake/depth_map.h"
#include "bake/shade_compositing.h"
#include "bake/shade_support.h"
#include "bake/shade_worker.h"
#include "bake/shadow_maps.h"
#include "bake/sources.h"
#include "bake/texel_bands.h"
#include "bake/texture_bake.h"
#include "imaging/pixel_helpers.h"
#include "platform/random.h"
#include "platform/thread_pool.h"

namespace {

class ThreadsTest : public BakeCoreTest {
 protected:
  void TearDown() override {
    SetThreadCount(0);
    BakeCoreTest::TearDown();
  }
};

// Bytes of anything laid out flat, appended to out.
template <class T>
void Append(std::string& out, const T* data, std::size_t count) {
  out.append(reinterpret_cast<const char*>(data), count * sizeof(T));
}

std::string Bytes(const TTxShadowMaps& maps) {
  std::string out;
  for (const TTxShadowMap& m : maps) Append(out, m.data(), m.size() * m.size());
  return out;
}

std::string LayerBytes(int layer) {
  std::string out;
  for (int g = 0; g < TxCount; ++g) {
    const TTxLayer& l = Textures[g]->Tx[layer];
    Append(out, l.bmp.Bits(), l.bmp.ByteCount());
    out += l.b ? 'u' : '-';
  }
  return out;
}

// Three groups: the default sphere; a cube whose sides share one square of the texture (faces
// overlapping in texture space); and faces whose texture coordinates run far outside 0 to 1 under
// a scaled and shifted profile, so they wrap around the texture many times.
TOBJStates MixedModel() {
  TOBJStates sphere = MakeSphere();
  TOBJStates cube = MakeCube();
  for (TObjFace& f : cube.CS[0].f)
    for (TDbl2D& t : f.t) t = {t[0] * 3 - std::floor(t[0] * 3), t[1] * 2 - std::floor(t[1] * 2)};
  std::vector<TObjFace> wrapping = {
      MakeFace({-0.8, -0.5, 0.2}, {0.7, -0.4, 0.3}, {-0.1, 0.8, -0.2}, {-11.3, -7.1}, {13.7, -6.2}, {0.4, 9.9}),
      MakeFace({0.1, 0.2, -0.9}, {0.9, 0.1, 0.4}, {-0.5, -0.6, 0.6}, {2.2, -3.3}, {-4.1, 5.0}, {6.6, 1.25}),
      MakeFace({-0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, {0, -0.3, 0.3}, {0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9})};
  TOBJStates m = MakeModel({sphere.CS[0].f, cube.CS[0].f, wrapping});
  m.CS[0].f = sphere.CS[0].f;  // with its smoothed corner normals
  m.CS[2].UVProf = {1.5, 0.75, 0.2, -0.1};
  return m;
}

struct Outputs {
  std::map<std::string, std::string> of;
};

// The depth map of the stages' light (direction L, angles A and B), on a map of DW x DW cells at scale dp.
constexpr int dp = 32, DW = 48;
struct LightView {
  TDbl3D L;
  double A, B;
};
LightView BuildDepthMap(const TOBJStates& m, BakeContext* ctx = nullptr) {
  LightView view;
  Dbl3DNormalize({-0.3, -0.5, -1}, view.L);
  CSToDepthNormals(m, view.L);
  DecToRad(view.L, view.A, view.B);
  TxCSToDepthMap(m, dp, view.A, view.B, DW, ctx);
  return view;
}

// Every stage on MixedModel with the given thread count; the ambient occlusion from a fixed seed.
Outputs RunStages(int threads) {
  SetThreadCount(threads);
  Outputs out;
  TxWidth = 64;
  SelfShadow = 100, AOValue = 50, AOParticle = 2;
  const TOBJStates m = MixedModel();
  TestContext tc;
  const LightView light = BuildDepthMap(m, &tc.ctx);
  const double A = light.A, B = light.B;
  Append(out.of["depth map"], DepthMap.data(), DepthMap.size());
  TTxShadowMaps S, O;
  TxShadowMapsCreate(S, m.Count);
  TxShadowMapsCreate(O, m.Count);
  TxShadowMapsInit(S, ShadowMapEmpty);
  TxShadowMapsInit(O, ShadowMapEmpty);
  TxDepthMapToSelfShadow(m, dp, DW, A, B, S, &tc.ctx);
  out.of["cast shadows"] = Bytes(S);
  std::vector<TTexelMask> lit;
  TxDepthMapToLitTexels(m, dp, DW, A, B, 0.9, lit, &tc.ctx);
  for (const TTexelMask& mask : lit) Append(out.of["lit texels"], mask.data(), mask.size() * mask.size());
  RandomSeed(11);
  CSToAmbientOcclusions(m, dp, A, B, DW, O, tc.ctx);
  out.of["ambient occlusion"] = Bytes(O);
  DepthMapFree();
  TxCreate(m.Count);
  TxDrawShadowPhong(light.L, {0, 0, -1}, m, NormalPhong, PSBlinnPhong, S, O, tc.ctx);
  out.of["shading"] = LayerBytes(6);
  EXPECT_EQ(tc.status.load(), 900.0f);

  TOBJStates w = m;
  RandomSeed(12);
  ShadowBakeRun(w, {-0.3, -0.5, -1}, {0.2, -0.1, -1}, dp);
  out.of["shade bake"] = LayerBytes(6);
  ShadingType = 3;
  ShadowBakeRun(w, {-0.3, -0.5, -1}, {0.2, -0.1, -1}, dp);
  out.of["Sumi bake"] = LayerBytes(6);

  Bitmap source(40, 30);
  {
    BitmapData d = source.Map(MapAccess::Write);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) d.SetPixel(x, y, MakeColor((x + y) % 7 ? 255 : 0, 6 * x, 8 * y, (x * y) & 255));
  }
  for (int dir : {0, 4}) {
    VeDir = dir;
    RegCheck();   // the view direction's row
    TxWidth = 64;  // below the settings' range
    SourceBitmaps[dir].Assign(source);
    for (int type : {0, 1}) {
      BakeType = type;
      TextureBakeRun(w, dp);
      out.of["texture bake " + std::to_string(dir) + " " + std::to_string(type)] = LayerBytes(dir);
    }
  }
  TxFree();
  return out;
}

TEST_F(ThreadsTest, EveryStageGivesTheSameBytesForOneTwoAndEightThreads) {
  const Outputs one = RunStages(1);
  for (int threads : {2, 8}) {
    Clean();
    const Outputs many = RunStages(threads);
    ASSERT_EQ(many.of.size(), one.of.size());
    for (const auto& [stage, bytes] : one.of) {
      EXPECT_FALSE(bytes.empty()) << stage;
      EXPECT_TRUE(many.of.at(stage) == bytes) << stage << " differs with " << threads << " threads";
    }
  }
}

// A visit's outcome that looks random but depends only on the visit.
bool Declines(int tu, int tv, double s, double t) {
  std::uint64_t a, b;
  std::memcpy(&a, &s, 8);
  std::memcpy(&b, &t, 8);
  const std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15u) ^ std::uint64_t(tu * 31 + tv)) * 0xBF58476D1CE4E5B9u;
  return (h >> 61) < 3;  // about 3 in 8
}

struct Stored {
  int face;
  double s, t;
  bool operator==(const Stored& o) const { return face == o.face && s == o.s && t == o.t; }
};

// Per texel, the last storing visit of the plain walk over the group's faces in order.
std::map<std::pair<int, int>, Stored> PlainLastStores(const TOBJState& group, bool declining) {
  std::map<std::pair<int, int>, Stored> out;
  for (int j = 0; j < group.c; ++j)
    TxWalkFace(group.f[j].t, group.UVProf, [&](int tu, int tv, double s, double t) {
      if (!declining || !Declines(tu, tv, s, t)) out[{tu, tv}] = {j, s, t};
    });
  return out;
}

// The same from the bands, walked backwards on the pool threads.
std::map<std::pair<int, int>, Stored> BandStores(const TOBJState& group, bool declining) {
  const TTexelBands bands(group);
  std::vector<std::vector<Stored>> cells(std::size_t(TxWidth) * TxWidth);
  TStagePass pass(nullptr, nullptr, 0, bands.Units());
  EXPECT_TRUE(pass.Run(bands.Count(), [&](std::size_t b) {
    bands.Walk(b, pass, [&](int j, int tu, int tv, double s, double t) {
      if (declining && Declines(tu, tv, s, t)) return false;
      cells[std::size_t(tu) * TxWidth + tv].push_back({j, s, t});
      return true;
    });
  }));
  std::map<std::pair<int, int>, Stored> out;
  for (int tu = 0; tu < TxWidth; ++tu)
    for (int tv = 0; tv < TxWidth; ++tv) {
      const std::vector<Stored>& c = cells[std::size_t(tu) * TxWidth + tv];
      EXPECT_LE(c.size(), 1u) << "texel " << tu << "," << tv << " stored twice";
      if (!c.empty()) out[{tu, tv}] = c[0];
    }
  return out;
}

// Random faces, many of them large and wrapping (some with an edge along a row or a column), in
// textures of a few sides: each texel keeps the plain walk's last storing visit, also when visits
// decline.
TEST_F(ThreadsTest, BackwardWalkKeepsThePlainWalksLastStoringVisit) {
  RandomGenerator rng(23);
  SetThreadCount(3);
  int wrapping = 0;
  for (int W : {7, 16, 64}) {
    TxWidth = W;
    for (int round = 0; round < 12; ++round) {
      TOBJState group;
      for (int k = 0; k < 6; ++k) {
        const double span = k % 3 == 0 ? 0.5 : 30;
        auto c = [&] { return (rng.Next() - 0.5) * span; };
        TObjFace f{};
        f.t = {{{c(), c()}, {c(), c()}, {c(), c()}}};
        if (k == 4) f.t[2][1] = f.t[1][1];               // edge 1-2 along a row
        if (k == 5) f.t[1][0] = f.t[0][0] = std::round(f.t[0][0]);  // edge 0-1 along a column
        group.f.push_back(f);
        TUVSetup S;
        const double det = UVProc(f.t, group.UVProf, S);
        wrapping += det != 0 && S.x0 <= S.x1 && TxWalkIsWrapping(S);
      }
      group.c = int(group.f.size());
      if (round % 2) group.UVProf = {0.3 + rng.Next() * 2, 0.3 + rng.Next() * 2, rng.Next(), -rng.Next()};
      for (bool declining : {false, true})
        ASSERT_TRUE(BandStores(group, declining) == PlainLastStores(group, declining))
            << "W " << W << " round " << round << " declining " << declining;
    }
  }
  EXPECT_GT(wrapping, 20);  // the backward walk of wrapping faces was exercised
}

// The cast-shadow stage as the plain rule reads: each group's faces turned towards the light, in
// order, texel by texel into a map of doubles, which is then blurred with fill 0.0.
TTxShadowMaps PlainSelfShadow(const TOBJStates& m, int Scale, int DW, double A, double B) {
  const long long N = 2LL * DW - 1;
  auto cell = [N](double q) { return (long long)std::clamp(std::round(q), 0.0, double(N - 1)); };
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, m.Count, ShadowMapEmpty);
  int k = 0;
  for (int g = 0; g < m.Count; ++g) {
    for (int j = 0; j < m.CS[g].c; ++j, ++k) {
      if (DepthNormals[std::size_t(k)] < 0) continue;
      T3Dbl3D P;
      FaceToView(m.CS[g].f[j].v, Scale, DW, A, B, P);
      TxWalkFace(m.CS[g].f[j].t, m.CS[g].UVProf, [&](int tu, int tv, double s, double t) {
        const TDbl3D q = ViewPointAt(P, s, t);
        const TDepthCell c = DepthMap[std::size_t(cell(q[1]) * N + cell(q[0]))];
        const bool lit = c.ID == k || c.Dp == DepthEmpty || q[2] - c.Dp + 0.1 >= 0;
        maps[g][std::size_t(tu)][std::size_t(tv)] = lit ? 1.0 : 0.0;
      });
    }
    TxShadowMapBlurAll(maps[g], 0.0);
  }
  return maps;
}

// The cast-shadow stage, which works through a byte per texel and whole-number blur sums, gives
// the plain rule's maps bit for bit, also in textures so small that the blur wraps onto the same
// texels; the texture bake's mask is exactly where those values lie above the threshold.
TEST_F(ThreadsTest, CastShadowsAndLitTexelsFollowThePlainRule) {
  SetThreadCount(3);
  const TOBJStates m = MixedModel();
  const LightView light = BuildDepthMap(m);
  const double A = light.A, B = light.B;
  for (int W : {1, 2, 3, 5, 16, 64}) {
    TxWidth = W;
    const TTxShadowMaps plain = PlainSelfShadow(m, dp, DW, A, B);
    TTxShadowMaps maps;
    TxShadowMapsCreate(maps, m.Count, ShadowMapEmpty);
    TxDepthMapToSelfShadow(m, dp, DW, A, B, maps);
    EXPECT_TRUE(Bytes(maps) == Bytes(plain)) << "TxWidth " << W;
    for (double above : {0.9, 0.5, 0.0, -1.0}) {
      std::vector<TTexelMask> lit;
      TxDepthMapToLitTexels(m, dp, DW, A, B, above, lit);
      ASSERT_EQ(lit.size(), 3u);
      for (std::size_t g = 0; g < 3; ++g)
        for (int tu = 0; tu < W; ++tu)
          for (int tv = 0; tv < W; ++tv)
            ASSERT_EQ(lit[g][std::size_t(tv)][std::size_t(tu)], plain[g][std::size_t(tu)][std::size_t(tv)] > above ? 1 : 0)
                << "TxWidth " << W << " above " << above << " group " << g << " texel " << tu << "," << tv;
    }
    if (W != 64) continue;
    // Lit, shadowed, mixed and never-written neighbourhoods all occur.
    int one = 0, zero = 0, between = 0;
    for (const TTxShadowMap& map : plain)
      for (const auto& col : map)
        for (double v : col) (v == 1.0 ? one : v == 0.0 ? zero : between) += 1;
    EXPECT_GT(one, 100);
    EXPECT_GT(zero, 100);
    EXPECT_GT(between, 100);
  }
}

// A stop inside the cast-shadow walk leaves the group's map unblurred: the texels walked so far
// hold 1.0 or 0.0 and the others are still empty (a blurred map holds no empty cell).
TEST_F(ThreadsTest, StopInsideTheCastShadowWalkLeavesTheMapUnblurred) {
  TxWidth = 2048;
  DepthMap.assign(49, TDepthCell{DepthEmpty, -1});
  DepthNormals = {1.0};
  TOBJStates S = MakeModel({{MakeFace({0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}, {-3, -3}, {4, -2.5}, {0.5, 4})}});
  SetThreadCount(4);
  int lit = 0, empty = 0;
  // The stop comes at a later test each time the walk had not yet written a texel by then (the
  // pool threads of a loaded machine may start late).
  for (int stopAt = 2; stopAt <= 1024 && lit == 0; stopAt *= 2) {
    TTxShadowMaps maps;
    TxShadowMapsCreate(maps, 1, ShadowMapEmpty);
    std::atomic<float> status{0};
    int tests = 0;
    BakeContext ctx([&] { return ++tests >= stopAt; }, status);
    TxDepthMapToSelfShadow(S, 4, 4, 0, 0, maps, &ctx);
    lit = empty = 0;
    for (const auto& col : maps[0])
      for (double v : col) {
        ASSERT_TRUE(v == 1.0 || v == ShadowMapEmpty) << v;
        (v == 1.0 ? lit : empty) += 1;
      }
  }
  EXPECT_GT(lit, 0);
  EXPECT_GT(empty, 0);
}

// How soon a stopped bake must end: a tenth of a second, with room for a busy machine, and more
// under the sanitizers, which slow every step down.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kStopSeconds = 3.0;
#else
constexpr double kStopSeconds = 0.25;
#endif

// One face wrapping around a 2048-texel texture thousands of times under heavy ambient occlusion:
// the bake would take minutes; a stop request ends it within a fraction of a second, and the
// layers are as they were before the bake.
TEST_F(ThreadsTest, StopIsSeenInsideOneHugeFace) {
  TxWidth = 2048;
  SelfShadow = 100, AOValue = 100, AOParticle = 100;
  for (int threads : {1, 8}) {
    SetThreadCount(threads);
    TOBJStates m = MakeModel({{MakeFace({-1, -1, 0}, {1, -1, 0.1}, {0, 1, -0.1}, {-3, -3}, {4, -2.5}, {0.5, 4})}});
    TxCreate(1);
    Textures[0]->Tx[6].bmp.Clear(0x80402010);
    TTxCSShadeWorker w(&m, {0, 0, 1}, {0, 0, 1}, 512);
    std::chrono::steady_clock::time_point asked{};
    RunWorker(w, [&](TWorkerThread& t) {
      // Once the ambient occlusion has started (depth map done: 100 of 300).
      if (t.Status() > 100 && asked == std::chrono::steady_clock::time_point{}) {
        asked = std::chrono::steady_clock::now();
        t.Terminate();
      }
    }, 1);
    ASSERT_NE(asked, std::chrono::steady_clock::time_point{}) << "the bake ended before the stop";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_LT(seconds, kStopSeconds) << threads << " threads";
    EXPECT_LT(w.Status(), 200.0f);
    EXPECT_FALSE(Textures[0]->Tx[6].b);
    EXPECT_TRUE(AllPixels(Textures[0]->Tx[6].bmp, 0x80402010));
    EXPECT_TRUE(DepthMap.empty());
    TxFree();
  }
}

// A stop inside a group's walk leaves its map with only visited texels (values of the stage) and
// empty ones, unblurred; the progress stays below the group's end and never went down.
TEST_F(ThreadsTest, StopInsideAGroupLeavesVisitedTexelsAndEmptyOnes) {
  TxWidth = 512;
  AOParticle = 100;
  DepthMap.assign(49, TDepthCell{DepthEmpty, -1});
  TOBJStates S = MakeModel({{MakeFace({0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}, {-3, -3}, {4, -2.5}, {0.5, 4})}});
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 1);
  TxShadowMapsInit(maps, ShadowMapEmpty);
  SetThreadCount(4);
  std::atomic<float> status{0};
  std::vector<float> seen;
  const auto start = std::chrono::steady_clock::now();
  BakeContext ctx(
      [&] {
        seen.push_back(status.load());
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(40);
      },
      status);
  CSToAmbientOcclusions(S, 4, 0, 0, 4, maps, ctx);
  EXPECT_LT(status.load(), 100.0f);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  int visited = 0, empty = 0;
  for (const auto& col : maps[0])
    for (double v : col) {
      if (v == ShadowMapEmpty) {
        ++empty;
      } else {
        ASSERT_TRUE(v >= 0 && v <= 1) << v;
        ++visited;
      }
    }
  EXPECT_GT(empty, 0);  // the stage did not run to its end
  EXPECT_EQ(visited + empty, 512 * 512);
}

// The pixel helpers and the blur on several threads give the same bytes as on one.
TEST_F(ThreadsTest, BlursGiveTheSameBytesForOneAndEightThreads) {
  RandomGenerator rng(5);
  Bitmap layer(300, 200);
  {
    BitmapData d = layer.Map(MapAccess::Write);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        d.SetPixel(x, y, rng.Next() < 0.1 ? MakeColor(std::uint8_t(1 + rng.Next() * 254), 200, 100, 50) : 0);
  }
  TxWidth = 300;
  TTxShadowMap map;
  TxShadowMapCreate(map);
  for (auto col : map)
    for (double& v : col) v = rng.Next() < 0.3 ? ShadowMapEmpty : rng.Next();
  std::vector<std::string> results;
  for (int threads : {1, 8}) {
    SetThreadCount(threads);
    Bitmap b;
    b.Assign(layer);
    Bitmap32Blur(b);
    Bitmap32Blur(b);
    Bitmap32AInit(b, 7);
    TTxShadowMap m = map;
    TxShadowMapBlurAll(m, 0.5);
    std::string bytes(reinterpret_cast<const char*>(b.Bits()), b.ByteCount());
    Append(bytes, m.data(), m.size() * m.size());
    results.push_back(bytes);
  }
  EXPECT_TRUE(results[0] == results[1]);
}

}  // namespace
