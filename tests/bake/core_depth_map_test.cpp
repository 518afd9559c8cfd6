/*
 * Tests the depth-map stage. DecToRad and DecToRad2 give angles that turn a light vector or a view
 * side onto +z, and setview uses them to carry a model point into map cells as Scale times the
 * turned point plus Offset minus one. TxCSToDepthMap then fills a grid (2*DW-1) cells on a side.
 * Each cell keeps the largest depth over it and the number of the face that put it there, entering
 * only faces whose DepthNormals entry is not negative. Stop requests and progress are handled
 * group by group through an optional BakeContext.
 */
#include <cmath>
#include <new>
#include <stdexcept>

#include "bake/bake_context.h"
#include "bake/depth_map.h"
#include "core_support.h"

namespace {

// A triangle in the plane y = c around the model's y axis, facing +y light (L . np = 1).
TObjFace PlaneY(double c, double r = 1.0) {
  return MakeFace({-r, c, -r}, {r, c, -r}, {0, c, r});
}

// Directions seen from the front: light along +y, so model y becomes depth -y.
void FrontAngles(double& A, double& B) {
  // DecToRad2 takes no direction argument and reads the global VeDir, so VeDir must be set first.
  VeDir = 0;
  DecToRad2(A, B);
}

// Cells are copied: their packed fields must not be bound to references.
TDepthCell Cell(int x, int y, int DW) { return DepthMap[std::size_t(y) * (2 * DW - 1) + x]; }

using DepthMapTest = BakeCoreTest;

TEST_F(DepthMapTest, DecToRadTurnsMinusVOntoPlusZ) {
  const TDbl3D cases[] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0.2672612419124244, 0.5345224838248488, -0.8017837257372732}};
  for (const TDbl3D& V : cases) {
    double A, B;
    DecToRad(V, A, B);
    TDbl3D Q;
    setview(1, 1, {-V[0], -V[1], -V[2]}, A, B, Q);  // Offset 1 cancels the "- 1.0"
    EXPECT_NEAR(Q[0], 0, 1e-12) << V[0] << " " << V[1] << " " << V[2];
    EXPECT_NEAR(Q[1], 0, 1e-12);
    EXPECT_NEAR(Q[2], 1, 1e-12);
  }
}

TEST_F(DepthMapTest, DecToRad2TurnsEachSideOntoThePane) {
  for (int dir = 0; dir < 6; ++dir) {
    VeDir = dir;
    double A, B;
    DecToRad2(A, B);
    const TViewDirection& row = ViewDirectionTable[dir];
    // Horizontal pane axis onto +x, vertical onto -y, towards the viewer onto +z.
    const TDbl3D expected[3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
      TDbl3D P = {0, 0, 0};
      // P is the unit vector along the model axis that this row of the table names, with the row's
      // sign.
      P[row.Axis[a]] = row.Sign[a];
      TDbl3D Q;
      setview(1, 1, P, A, B, Q);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(Q[i], expected[a][i], 1e-12) << "dir " << dir << " axis " << a;
    }
  }
  // A VeDir beyond the six table rows gives zero angles, so setview then does no turning.
  VeDir = 9;
  double A, B;
  DecToRad2(A, B);
  EXPECT_EQ(A, 0);
  EXPECT_EQ(B, 0);
}

TEST_F(DepthMapTest, SetviewScalesAndOffsetsAllThreeComponents) {
  TDbl3D Q;
  setview(1024, 1024, {0, 0, 0}, 0, 0, Q);
  EXPECT_EQ(Q, (TDbl3D{1023, 1023, 1023}));
  setview(10, 5, {1, 2, 3}, 0, 0, Q);
  // Each component is 10 * P + 5 - 1, for example 10 * 3 + 4 = 34 for z.
  EXPECT_EQ(Q, (TDbl3D{14, 24, 34}));
}

TEST_F(DepthMapTest, FrontDirectionMapsYToMinusDepth) {
  double A, B;
  FrontAngles(A, B);
  TDbl3D Q;
  setview(10, 10, {0, 0.5, 0}, A, B, Q);
  EXPECT_EQ(Q[2], 4.0);  // 10 * (-0.5) + 10 - 1
  setview(10, 10, {0, -0.5, 0}, A, B, Q);
  // Here 10 * 0.5 + 10 - 1 = 14: a lower model y lies deeper.
  EXPECT_EQ(Q[2], 14.0);
}

// Two parallel faces over the model's centre: the larger depth wins, on a tie the first face.
TEST_F(DepthMapTest, NearestFaceWinsAndTiesKeepTheFirst) {
  struct Case {
    double y0, y1;  // plane of face 0 (group 0) and face 1 (group 1)
    int owner;
  } cases[] = {{-0.5, 0.5, 0}, {0.5, -0.5, 1}, {0.25, 0.25, 0}, {-0.25, -0.25, 0}};
  for (const Case& c : cases) {
    TOBJStates S = MakeModel({{PlaneY(c.y0)}, {PlaneY(c.y1)}});
    double A, B;
    FrontAngles(A, B);
    CSToDepthNormals(S, {0, 1, 0});
    // Both PlaneY faces face the +y light squarely, so each normal product is exactly 1.
    ASSERT_EQ(DepthNormals, (TDepthNormals{1, 1}));
    TxCSToDepthMap(S, 8, A, B, 16);
    const TDepthCell centre = Cell(15, 15, 16);
    EXPECT_EQ(int(centre.ID), c.owner) << c.y0 << " " << c.y1;
    EXPECT_NEAR(double(centre.Dp), -8 * (c.owner == 0 ? c.y0 : c.y1) + 15, 1e-9);
  }
}

TEST_F(DepthMapTest, FacesTurnedAwayEnterNothingButZeroFacingEnters) {
  TOBJStates S = MakeModel({{MakeFace({-1, 0, -1}, {0, 0, 1}, {1, 0, -1})}});
  double A, B;
  FrontAngles(A, B);
  CSToDepthNormals(S, {0, 1, 0});
  ASSERT_LT(DepthNormals[0], 0);
  TxCSToDepthMap(S, 8, A, B, 16);
  ASSERT_EQ(DepthMap.size(), 31u * 31u);
  for (const TDepthCell c : DepthMap) {
    const double dp = c.Dp;
    const int id = c.ID;
    ASSERT_EQ(dp, DepthEmpty);
    ASSERT_EQ(id, -1);
  }
  // A zero entry is not negative, so the same face now enters the map.
  DepthNormals[0] = 0.0;
  TxCSToDepthMap(S, 8, A, B, 16);
  EXPECT_EQ(int(Cell(15, 15, 16).ID), 0);
}

TEST_F(DepthMapTest, DegenerateFaceEntersNothingButTakesItsNumber) {
  // Face 0 lies in the plane x = 0, edge-on to the front view: no area in depth-map x and y.
  TOBJStates S = MakeModel({{MakeFace({0, -0.5, -0.5}, {0, 0.5, -0.5}, {0, 0, 0.5}), PlaneY(0)}});
  double A, B;
  FrontAngles(A, B);
  DepthNormals = {1, 1};
  TxCSToDepthMap(S, 8, A, B, 16);
  int owned1 = 0;
  for (const TDepthCell& c : DepthMap) {
    // Face 0 owns no cell, yet the flat face keeps the number 1, so numbering counts every face.
    EXPECT_NE(int(c.ID), 0);
    owned1 += c.ID == 1;
  }
  // Not every cell may stay empty: the second face must still enter.
  EXPECT_GT(owned1, 0);
}

TEST_F(DepthMapTest, FaceHalfOutsideIsClippedToTheMap) {
  // DW 4: cells 0..6. The face spans cells -1..7; every cell inside it and inside the map enters.
  TOBJStates S = MakeModel({{PlaneY(0, 1.0)}});
  double A, B;
  FrontAngles(A, B);
  DepthNormals = {1};
  TxCSToDepthMap(S, 4, A, B, 4);
  ASSERT_EQ(DepthMap.size(), 49u);
  TDbl3D P[3];
  // Scale 4 and Offset 4 map x from -1 to 1 onto cells -1 to 7, one beyond each edge of the 0 to 6
  // map.
  for (int k = 0; k < 3; ++k) setview(4, 4, S.CS[0].f[0].v[k], A, B, P[k]);
  const double e1x = P[1][0] - P[0][0], e1y = P[1][1] - P[0][1];
  const double e2x = P[2][0] - P[0][0], e2y = P[2][1] - P[0][1];
  const double det = e1x * e2y - e2x * e1y;
  int entered = 0;
  for (int y = 0; y <= 6; ++y)
    for (int x = 0; x <= 6; ++x) {
      // s and t solve cell minus P0 = s * e1 + t * e2 by Cramer's rule. A cell lies inside the
      // triangle when both are non-negative and their sum is at most 1.
      const double s = ((x - P[0][0]) * e2y - (y - P[0][1]) * e2x) / det;
      const double t = ((y - P[0][1]) * e1x - (x - P[0][0]) * e1y) / det;
      const bool inside = s >= 0 && t >= 0 && s + t <= 1;
      EXPECT_EQ(int(Cell(x, y, 4).ID), inside ? 0 : -1) << x << "," << y;
      entered += inside;
    }
  EXPECT_GT(entered, 10);
}

TEST_F(DepthMapTest, FaceWhollyOutsideOrNotANumberEntersNothing) {
  const double nan = std::nan("");
  // The first two faces project far outside cells 0 to 6 at Scale 4. The third has NaN and huge
  // coordinates, so no cell test can accept it.
  TOBJStates S = MakeModel({{MakeFace({5, 0, 5}, {6, 0, 5}, {5, 0, 6}),
                             MakeFace({-6, 0, -6}, {-5, 0, -6}, {-6, 0, -5}),
                             MakeFace({nan, 0, 0}, {0, 0, nan}, {1e300, 0, -1e300})}});
  double A, B;
  FrontAngles(A, B);
  DepthNormals = {1, 1, 1};
  TxCSToDepthMap(S, 4, A, B, 4);
  for (const TDepthCell& c : DepthMap) EXPECT_EQ(int(c.ID), -1);
}

TEST_F(DepthMapTest, FullSizeMapHasOddSideAndCentredOrigin) {
  TOBJStates S = MakeModel({{PlaneY(0, 0.001)}});
  double A, B;
  FrontAngles(A, B);
  CSToDepthNormals(S, {0, 1, 0});
  TxCSToDepthMap(S, 1024, A, B, 1024);
  EXPECT_EQ(DepthMap.size(), 2047u * 2047u);
  EXPECT_EQ(int(Cell(1023, 1023, 1024).ID), 0);
  EXPECT_NEAR(double(Cell(1023, 1023, 1024).Dp), 1023.0, 1e-9);
}

TEST_F(DepthMapTest, MapTooLargeForMemoryThrowsAndLeavesTheMapEmpty) {
  TOBJStates S = MakeModel({{PlaneY(0)}});
  DepthNormals = {1};
  TxCSToDepthMap(S, 4, 0, 0, 4);
  ASSERT_FALSE(DepthMap.empty());
  // A DW of 2^29 asks for a side of 2^30 - 1 cells, about 2^60 cells in all. A failed allocation
  // leaves the old map cleared, not kept.
  EXPECT_THROW(TxCSToDepthMap(S, 4, 0, 0, 1 << 29), std::bad_alloc);  // beyond a vector's reach
  EXPECT_TRUE(DepthMap.empty());
  // The map is filled again so that the next failed call is seen to empty it.
  ASSERT_FALSE((TxCSToDepthMap(S, 4, 0, 0, 4), DepthMap.empty()));
  EXPECT_THROW(TxCSToDepthMap(S, 4, 0, 0, 1 << 19), std::bad_alloc);  // 12 TB the system refuses
  EXPECT_TRUE(DepthMap.empty());
  // DW 0 would give a side of -1 and is refused before any allocation.
  EXPECT_THROW(TxCSToDepthMap(S, 4, 0, 0, 0), std::invalid_argument);
  DepthNormals.clear();
  // Without a normal for the model's face, the call is refused.
  EXPECT_THROW(TxCSToDepthMap(S, 4, 0, 0, 4), std::invalid_argument);
}

// Four separate faces in two groups; the stop request arrives once the first group is entered.
TEST_F(DepthMapTest, StopKeepsTheGroupsEnteredSoFarAndProgressFollowsTheGroups) {
  std::vector<TObjFace> faces;
  for (int k = 0; k < 4; ++k) {
    const double x = -0.75 + 0.5 * k;
    faces.push_back(MakeFace({x - 0.2, 0, -0.2}, {x + 0.2, 0, -0.2}, {x, 0, 0.2}));
  }
  TOBJStates S = MakeModel({{faces[0], faces[1]}, {faces[2], faces[3]}});
  double A, B;
  FrontAngles(A, B);
  DepthNormals = {1, 1, 1, 1};
  std::atomic<float> status{0};
  // Status starts at 0 and reaches 100 only when group 0 is done, so the stop is seen before group
  // 1's faces.
  BakeContext ctx([&status] { return status.load() >= 100; }, status);
  TxCSToDepthMap(S, 16, A, B, 16, &ctx);
  bool owned[4] = {};
  for (const TDepthCell& c : DepthMap)
    if (c.ID >= 0) owned[c.ID] = true;
  EXPECT_TRUE(owned[0]);
  EXPECT_TRUE(owned[1]);
  EXPECT_FALSE(owned[2]);
  EXPECT_FALSE(owned[3]);
  EXPECT_EQ(status.load(), 100.0f);
}

TEST_F(DepthMapTest, ProgressAddsOneHundredPerGroupAboveTheBase) {
  TOBJStates S = MakeModel({{PlaneY(0), PlaneY(0.5)}, {PlaneY(0), PlaneY(0.1), PlaneY(0.2)}});
  // Faces with negative normals enter nothing, but their groups still add their full 100 each.
  DepthNormals = {1, -1, 1, 1, -1};
  std::atomic<bool> stop{false};
  std::atomic<float> status{100};
  BakeContext ctx(stop, status);
  TxCSToDepthMap(S, 8, 0, 0, 8, &ctx);
  // The base of 100 plus two groups of 100 gives 300.
  EXPECT_EQ(status.load(), 300.0f);
}

}  // namespace
