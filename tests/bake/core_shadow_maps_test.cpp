#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

#include "bake/depth_map.h"
#include "bake/shadow_maps.h"
#include "core_support.h"
#include "platform/background_release.h"

namespace {

using ShadowMapTest = BakeCoreTest;

TEST_F(ShadowMapTest, CreateInitFreeShapes) {
  TxWidth = 8;
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 3);
  ASSERT_EQ(maps.size(), 3u);
  for (const TTxShadowMap& m : maps) {
    ASSERT_EQ(m.size(), 8u);
    for (const auto& col : m) {
      ASSERT_EQ(col.size(), 8u);
      for (double v : col) ASSERT_EQ(v, 0.0);
    }
  }
  TxShadowMapsInit(maps, ShadowMapEmpty);
  EXPECT_EQ(maps[2][7][7], ShadowMapEmpty);
  TxShadowMapsFree(maps);
  EXPECT_TRUE(maps.empty());
  EXPECT_EQ(BlurKernel[2][2], 16);
  EXPECT_EQ(BlurKernel[0][2], 4);
  EXPECT_EQ(BlurKernel[1][0], 2);
}

// A bake's maps are emptied however its scope ends and released on the background thread; the next
// map set is made only once they are gone, so no more memory is held at once than before.
TEST_F(ShadowMapTest, MapsReleasedAtTheEndAreGoneBeforeTheNextSetIsMade) {
  TxWidth = 64;
  TTxShadowMaps maps;
  try {
    const TxShadowMapsReleaseAtEnd release{maps};
    TxShadowMapsCreate(maps, 2, 1.0);
    throw std::runtime_error("stage failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(maps.empty());

  // Something slow to release, handed over just before the next set is made.
  struct Slow {
    std::atomic<bool>* gone = nullptr;
    Slow() noexcept = default;
    Slow(Slow&& o) noexcept : gone(std::exchange(o.gone, nullptr)) {}
    Slow& operator=(Slow&& o) noexcept {
      std::swap(gone, o.gone);
      return *this;
    }
    ~Slow() {
      if (!gone) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      gone->store(true);
    }
  };
  std::atomic<bool> gone{false};
  Slow slow;
  slow.gone = &gone;
  ReleaseInBackground(slow);
  TxShadowMapsCreate(maps, 1);
  EXPECT_TRUE(gone.load());
  ASSERT_EQ(maps.size(), 1u);
}

// One dark cell in a lit map: the weights of the 5 x 5 neighbourhood show in its surroundings.
TEST_F(ShadowMapTest, BlurWeightsAroundOneDarkCell) {
  TxWidth = 16;
  TTxShadowMap map;
  TxShadowMapCreate(map);
  TxShadowMapInit(map, 1.0);
  map[0][8] = 0.0;  // next to the left edge: the blur wraps into the last columns
  TxShadowMapBlurAll(map, 0.0);
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y) {
      int dx = x > 8 ? x - 16 : x;
      int dy = y - 8;
      dx = std::abs(dx);
      dy = std::abs(dy);
      double expected = 1.0;
      if (dx <= 2 && dy <= 2) {
        const int key = dx * 10 + dy;
        switch (key) {
          case 0: expected = 0.84; break;
          case 1: case 10: expected = 0.92; break;
          case 11: case 2: case 20: expected = 0.96; break;
          case 21: case 12: expected = 0.98; break;
          case 22: expected = 0.99; break;
        }
      }
      EXPECT_EQ(map[x][y], expected) << x << "," << y;
    }
}

TEST_F(ShadowMapTest, BlurOfAllEmptyGivesFillAndOfAllLitKeepsLit) {
  TxWidth = 8;
  for (double fill : {0.0, 1.0, ShadowMapEmpty}) {
    TTxShadowMap map;
    TxShadowMapCreate(map);
    TxShadowMapInit(map, ShadowMapEmpty);
    TxShadowMapBlurAll(map, fill);
    for (const auto& col : map)
      for (double v : col) ASSERT_EQ(v, fill);
  }
  TTxShadowMap lit;
  TxShadowMapCreate(lit);
  TxShadowMapInit(lit, 1.0);
  TxShadowMapBlurAll(lit, 0.0);
  for (const auto& col : lit)
    for (double v : col) ASSERT_EQ(v, 1.0);
}

// An empty cell takes the mean of its eight written neighbours only (sides 8, diagonals 4).
TEST_F(ShadowMapTest, EmptyCellsTakeTheirDirectNeighbours) {
  TxWidth = 8;
  TTxShadowMap map;
  TxShadowMapCreate(map);
  TxShadowMapInit(map, ShadowMapEmpty);
  map[0][3] = 1.0;  // column 0: feeds column 7 across the edge
  map[1][4] = 0.0;  // diagonal of (0, 3)
  TxShadowMapBlurAll(map, 0.25);
  EXPECT_EQ(map[7][3], 1.0);          // only (0, 3) is a direct neighbour
  EXPECT_EQ(map[0][4], 0.5);          // (0, 3) and (1, 4), both sides of weight 8
  EXPECT_EQ(map[5][3], 0.25);         // no written neighbour: Fill
  EXPECT_EQ(map[0][3], 16.0 / 20.0);  // itself 16, (1, 4) diagonal 4 at 0.0
  EXPECT_EQ(map[2][5], 0.0);          // (1, 4) diagonal; (0, 3) is two steps away
}

// A degenerate face collapsed to one model point: all its texels look up the same depth cell.
struct SelfShadowCase {
  double dp;
  int id;
  double expected;
};

TEST_F(ShadowMapTest, SelfShadowTestsOwnerEmptyAndBias) {
  TxWidth = 16;
  const SelfShadowCase cases[] = {
      {DepthEmpty, -1, 1.0},  // nothing over the point
      {3.05, 5, 1.0},         // less than 0.1 above the point
      {3.15, 5, 0.0},         // more than 0.1 above
      {100.0, 0, 1.0},        // the face owns the cell
      {100.0, 1, 0.0},
  };
  for (const SelfShadowCase& c : cases) {
    TOBJStates S = MakeModel({{MakeFace({0, 0, 0}, {0, 0, 0}, {0, 0, 0})}});
    DepthNormals = {0.0};
    DepthMap.assign(49, TDepthCell{DepthEmpty, -1});
    DepthMap[3 * 7 + 3] = TDepthCell{c.dp, c.id};  // point (0, 0, 0) lies at cell (3, 3), depth 3
    TTxShadowMaps maps;
    TxShadowMapsCreate(maps, 1);
    TxShadowMapsInit(maps, ShadowMapEmpty);
    TxDepthMapToSelfShadow(S, 4, 4, 0, 0, maps);
    EXPECT_EQ(maps[0][3][3], c.expected) << c.dp << " " << c.id;
  }
}

TEST_F(ShadowMapTest, PointsBeyondTheMapUseTheBorderCell) {
  TxWidth = 16;
  for (bool occupied : {false, true}) {
    TOBJStates S = MakeModel({{MakeFace({10, -10, 0}, {10, -10, 0}, {10, -10, 0})}});
    DepthNormals = {0.0};
    DepthMap.assign(49, TDepthCell{DepthEmpty, -1});
    if (occupied) DepthMap[0 * 7 + 6] = TDepthCell{100.0, 7};  // x 43 -> 6, y -37 -> 0
    TTxShadowMaps maps;
    TxShadowMapsCreate(maps, 1);
    TxShadowMapsInit(maps, ShadowMapEmpty);
    TxDepthMapToSelfShadow(S, 4, 4, 0, 0, maps);
    EXPECT_EQ(maps[0][3][3], occupied ? 0.0 : 1.0);
  }
}

TEST_F(ShadowMapTest, FacesTurnedAwayLeaveTheirTexelsToTheBlur) {
  TxWidth = 16;
  TOBJStates S = MakeModel({{MakeFace({0, 0, 0}, {0, 0, 0}, {0, 0, 0})}});
  DepthNormals = {-0.5};
  DepthMap.assign(49, TDepthCell{DepthEmpty, -1});
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 1);
  TxShadowMapsInit(maps, ShadowMapEmpty);
  TxDepthMapToSelfShadow(S, 4, 4, 0, 0, maps);
  for (const auto& col : maps[0])
    for (double v : col) ASSERT_EQ(v, 0.0);
}

TEST_F(ShadowMapTest, SelfShadowRefusesMismatchedInputs) {
  TxWidth = 16;
  TOBJStates S = MakeModel({{MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}});
  DepthNormals = {1.0};
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 1);
  DepthMap.assign(48, TDepthCell{DepthEmpty, -1});
  EXPECT_THROW(TxDepthMapToSelfShadow(S, 4, 4, 0, 0, maps), std::invalid_argument);
  DepthMap.assign(49, TDepthCell{DepthEmpty, -1});
  TTxShadowMaps none;
  EXPECT_THROW(TxDepthMapToSelfShadow(S, 4, 4, 0, 0, none), std::invalid_argument);
  TxWidth = 8;
  EXPECT_THROW(TxDepthMapToSelfShadow(S, 4, 4, 0, 0, maps), std::invalid_argument);
}

}  // namespace
