/*
 * Checks the model core: the default sphere that CSResetBare and CSReset build, face normals from
 * CSFNSet0 and CSFNSet, fitting into the unit cube with CSMaximize, rotation during CSCopy and
 * CSRotate, the texture-area test, CSFree, and the progress that CSFNSetAll reports. Models are
 * built with the Face and Model helpers. Global settings such as the rotation angles are reset
 * before and after each test, so a test may change them freely. ProgressTest hooks the
 * process-events handler, which lets a test count events and look at the model while normals are
 * still being filled in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "model/model.h"
#include "settings/settings.h"

namespace {

// Only the corner positions are set. Texture coordinates and both kinds of normal stay zero from
// value-initialisation, and the normal tests rely on that.
TObjFace Face(TDbl3D a, TDbl3D b, TDbl3D c) {
  TObjFace f{};
  f.v = {a, b, c};
  return f;
}

// Builds one group per inner vector, named from the running Count before it is incremented, so the
// groups are g0, g1 and so on. c is kept equal to the face count, as the model code expects of
// every group.
TOBJStates Model(std::vector<std::vector<TObjFace>> groups) {
  TOBJStates S;
  for (auto& faces : groups) {
    TOBJState g;
    g.name = "g" + std::to_string(S.Count);
    g.c = int(faces.size());
    g.f = std::move(faces);
    S.CS.push_back(std::move(g));
    ++S.Count;
  }
  return S;
}

// Compares object bytes rather than values. A change only in the sign of a zero is therefore
// caught, and a NaN compares equal to an unchanged copy of itself.
bool SameBits(const TObjFace& a, const TObjFace& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double Length(const TDbl3D& v) { return std::sqrt(Dbl3DDot(v, v)); }

class ModelTest : public testing::Test {
 protected:
  // Rotation angles and the other settings are globals. Resetting them on both sides keeps one
  // test's values from reaching the next.
  void SetUp() override { ResetSettingsToDefaults(); }
  void TearDown() override { ResetSettingsToDefaults(); }
};

TEST_F(ModelTest, DefaultSphereLayout) {
  TOBJStates S;
  CSResetBare(S);
  ASSERT_EQ(S.Count, 1);
  ASSERT_EQ(S.CS.size(), 1u);
  const TOBJState& g = S.CS[0];
  EXPECT_EQ(g.name, "Sphere");
  // There are 32 rows of pi/32 from pole to pole and 32 columns of 1/32 in texture space, with two
  // triangles per cell: 32 * 32 * 2 = 2048 faces.
  ASSERT_EQ(g.c, 2048);
  ASSERT_EQ(g.f.size(), 2048u);
  // s and c are the sine and cosine of one step of pi/32. Face 0 starts at the north pole, so its
  // second corner lies one step down towards +x.
  const double s = std::sin(std::numbers::pi / 32), c = std::cos(std::numbers::pi / 32);
  EXPECT_EQ(g.f[0].v, (T3Dbl3D{{{0, 0, 1}, {s, 0, c}, {0, 0, 1}}}));
  EXPECT_EQ(g.f[0].t, (T3Dbl2D{{{0, 0}, {0, 1.0 / 32}, {1.0 / 32, 0}}}));
  // The bare reset leaves every normal zero; CSReset fills them in.
  EXPECT_EQ(g.f[0].n, (T3Dbl3D{}));
  EXPECT_EQ(g.f[0].np, Dbl3DZero);
  EXPECT_EQ(g.UVProf.ScaleX, 1);
  EXPECT_EQ(g.UVProf.ScaleY, 1);
  EXPECT_EQ(g.UVProf.OffsetX, 0);
  EXPECT_EQ(g.UVProf.OffsetY, 0);
  // The last cell's second face reaches the south pole and the seam at column 32.
  TDbl3D p;
  TDbl2D uv;
  // CSvt gives the point and texture coordinate for grid indices (32, 32): the south pole at the
  // texture's far corner (1, 1).
  CSvt(32, 32, p, uv);
  EXPECT_EQ(g.f[2047].v[0], p);
  EXPECT_EQ(g.f[2047].t[0], (TDbl2D{1, 1}));
  EXPECT_EQ(p[2], -1.0);
}

TEST_F(ModelTest, ResetSphereNormalsPointToTheCentre) {
  TOBJStates S;
  // ObjKind is set to 0 first, so the check below sees CSReset store 2 itself.
  ObjKind = 0;
  CSReset(S, nullptr);
  EXPECT_EQ(ObjKind, 2);
  TDbl3D north{}, south{};
  bool seen_north = false, seen_south = false;
  for (const TObjFace& f : S.CS[0].f)
    for (int k = 0; k < 3; ++k) {
      const TDbl3D& n = f.n[k];
      EXPECT_NEAR(Length(n), 1, 1e-12);
      // Corners lie on the unit sphere, so a unit normal pointing at the centre gives -n·v close
      // to 1.
      EXPECT_GT(-Dbl3DDot(n, f.v[k]), 0.999);
      // Every face at a pole shares one normal there.
      if (f.v[k] == TDbl3D{0, 0, 1}) {
        if (seen_north) {
          EXPECT_EQ(n, north);
        }
        north = n;
        seen_north = true;
      }
      if (f.v[k][2] == -1) {
        if (seen_south) {
          EXPECT_EQ(n, south);
        }
        south = n;
        seen_south = true;
      }
    }
  EXPECT_TRUE(seen_north && seen_south);
  // Face 0 has corners 0 and 2 at the pole: its face normal becomes the average of n[0], n[1].
  const TObjFace& f0 = S.CS[0].f[0];
  EXPECT_EQ(f0.np, (TDbl3D{(f0.n[0][0] + f0.n[1][0]) / 2, (f0.n[0][1] + f0.n[1][1]) / 2,
                           (f0.n[0][2] + f0.n[1][2]) / 2}));
  // Ordinary faces keep a face normal towards the centre.
  const TObjFace& f100 = S.CS[0].f[100];
  // A negative dot product with a corner means the face normal points inward.
  EXPECT_LT(Dbl3DDot(f100.np, f100.v[0]), 0);
}

TEST_F(ModelTest, FaceNormalOrientation) {
  TOBJStates S = Model({{Face({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Face({0, 0, 0}, {0, 0, 0}, {0, 1, 0}),
                         Face({0, 0, 0}, {2, 0, 0}, {0, 3, 0})}});
  // CSFNSet0 uses only the positions. For (0,0,0), (1,0,0), (0,1,0) the right-hand normal of v0,
  // v1, v2 is +z, and the stored normal is its opposite. The face with two equal corners has no
  // direction and gets zero. The larger third face shows that the result is scaled to unit length.
  CSFNSet0(S);
  EXPECT_EQ(S.CS[0].f[0].np, (TDbl3D{0, 0, -1}));
  EXPECT_EQ(S.CS[0].f[1].np, Dbl3DZero);
  EXPECT_EQ(S.CS[0].f[2].np, (TDbl3D{0, 0, -1}));
}

TEST_F(ModelTest, DegenerateFacesTakeTheirCornerNormals) {
  // The corner normals differ, so each averaged pair in the cases can be recognised by its
  // components.
  const TDbl3D n0{1, 0, 0}, n1{0, 1, 0}, n2{0, 0, 1};
  const double e = 1e-5;  // within the tolerance counts as the same point
  struct Case {
    const char* name;
    TObjFace face;
    TDbl3D expected;
  };
  // The expected normals show which corners are used: v0 = v1 and v1 = v2 average n0 and n2, v2 =
  // v0 averages n0 and n1, and three coinciding corners take n0 alone. Distinct corners use the
  // position-based normal, as in CSFNSet0.
  const Case cases[] = {
      {"all three same", Face({0, 0, 0}, {e, 0, 0}, {0, e, 0}), n0},
      {"v0 = v1", Face({0, 0, 0}, {0, 0, e}, {1, 0, 0}), {0.5, 0, 0.5}},
      {"v1 = v2", Face({1, 0, 0}, {0, 0, 0}, {0, 0, 0}), {0.5, 0, 0.5}},
      {"v2 = v0", Face({0, 0, 0}, {1, 0, 0}, {0, 0, 0}), {0.5, 0.5, 0}},
      {"distinct", Face({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {0, 0, -1}},
      // Sameness is not transitive: v0 and v2 are apart, yet both are the same as v1.
      {"v0 = v1 = v2 in a chain", Face({0, 0, 0}, {e, 0, 0}, {2 * e, 0, 0}), n0},
  };
  for (const Case& c : cases) {
    TObjFace f = c.face;
    f.n = {n0, n1, n2};
    TOBJStates S = Model({{f}});
    CSFNSet(S);
    EXPECT_EQ(S.CS[0].f[0].np, c.expected) << c.name;
    EXPECT_EQ(S.CS[0].f[0].n, (T3Dbl3D{n0, n1, n2})) << c.name;  // corner normals stay
  }
}

TEST_F(ModelTest, MaximizeFitsIntoTheUnitCube) {
  TOBJStates S = Model({{Face({0, 0, 0}, {2, 1, 1}, {1, 0.5, 0})}});
  S.CS[0].f[0].n[0] = {7, 8, 9};
  S.CS[0].f[0].t[1] = {0.25, 0.75};
  // The box is x 0..2, y 0..1, z 0..1, with centre (1, 0.5, 0.5). The largest extent is 2, so the
  // centre is subtracted and each coordinate is divided by half of that extent, 1. (2,1,1) becomes
  // (1, 0.5, 0.5) and (1,0.5,0) becomes (0, 0, -0.5); proportions stay and only the longest axis
  // reaches -1 and 1.
  CSMaximize(S);
  const TObjFace& f = S.CS[0].f[0];
  EXPECT_EQ(f.v[0], (TDbl3D{-1, -0.5, -0.5}));
  EXPECT_EQ(f.v[1], (TDbl3D{1, 0.5, 0.5}));
  EXPECT_EQ(f.v[2], (TDbl3D{0, 0, -0.5}));
  // Normals and texture coordinates are not touched by the fitting.
  EXPECT_EQ(f.n[0], (TDbl3D{7, 8, 9}));
  EXPECT_EQ(f.t[1], (TDbl2D{0.25, 0.75}));
}

TEST_F(ModelTest, MaximizeSeedsFromTheFirstGroupWithFaces) {
  // Group 0 is empty, so the bounds start from group 1. Across groups 1 and 2 the box is x 10..12,
  // y 10..11, z 10, with centre (11, 10.5, 10) and half extent 1. Starting the bounds at the
  // origin instead would put 0 inside the box and change every result.
  TOBJStates S = Model({{}, {Face({10, 10, 10}, {11, 10, 10}, {10, 11, 10})}, {Face({12, 10, 10}, {12, 10, 10}, {12, 10, 10})}});
  CSMaximize(S);
  EXPECT_EQ(S.CS[1].f[0].v[0], (TDbl3D{-1, -0.5, 0}));
  EXPECT_EQ(S.CS[2].f[0].v[0], (TDbl3D{1, -0.5, 0}));
}

TEST_F(ModelTest, MaximizeLeavesModelsWithoutExtentUnchanged) {
  TOBJStates empty;
  CSMaximize(empty);
  EXPECT_EQ(empty.Count, 0);
  TOBJStates no_faces = Model({{}, {}});
  CSMaximize(no_faces);
  EXPECT_EQ(no_faces.Count, 2);
  // A box of zero extent would mean dividing by zero; these points must come back bit for bit.
  TOBJStates point = Model({{Face({3, 4, 5}, {3, 4, 5}, {3, 4, 5})}, {Face({3, 4, 5}, {3, 4, 5}, {3, 4, 5})}});
  const TOBJStates before = point;
  CSMaximize(point);
  for (int o = 0; o < 2; ++o) EXPECT_TRUE(SameBits(point.CS[o].f[0], before.CS[o].f[0]));
}

TEST_F(ModelTest, RotateByQuarterTurns) {
  struct Case {
    double* angle;
    TDbl3D in;
    TDbl3D out;
  };
  const Case cases[] = {
      {&RotateX, {0, 1, 0}, {0, 0, 1}},
      {&RotateY, {1, 0, 0}, {0, 0, 1}},
      {&RotateZ, {1, 0, 0}, {0, 1, 0}},
      {&RotateZ, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each case sets only one angle, so the others are reset first.
    ResetSettingsToDefaults();
    *c.angle = 90;
    // The same point in every slot lets one expected vector check positions, corner normals and
    // the face normal.
    TOBJStates src = Model({{Face(c.in, c.in, c.in)}});
    src.CS[0].f[0].n = {c.in, c.in, c.in};
    src.CS[0].f[0].np = c.in;
    src.CS[0].f[0].t = {{{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}}};
    TOBJStates dst;
    CSCopy(src, dst);
    const TObjFace& f = dst.CS[0].f[0];
    // A tolerance is used because cos 90 degrees is not exactly zero in doubles.
    for (const TDbl3D* v : {&f.v[0], &f.v[2], &f.n[1], &f.np})
      for (int a = 0; a < 3; ++a) EXPECT_NEAR((*v)[a], c.out[a], 1e-15);
    // Texture coordinates are copied without rotation.
    EXPECT_EQ(f.t, src.CS[0].f[0].t);
    EXPECT_EQ(src.CS[0].f[0].v[0], c.in);  // the source stays
  }
}

TEST_F(ModelTest, RotationsApplyInXYZOrder) {
  RotateX = 90;
  RotateZ = 90;
  // X first takes (0, 1, 0) to (0, 0, 1), which Z then leaves; Z first would give (-1, 0, 0).
  TOBJStates src = Model({{Face({0, 1, 0}, {0, 1, 0}, {0, 1, 0})}});
  TOBJStates dst;
  CSCopy(src, dst);
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(dst.CS[0].f[0].v[0][a], (TDbl3D{0, 0, 1})[a], 1e-15);
}

TEST_F(ModelTest, CopyWithoutRotationIsExact) {
  TOBJStates src;
  CSReset(src, nullptr);
  // A second group with its own name and UV profile, so the copying of those fields is checked
  // too.
  src.CS.push_back(TOBJState{"other.png", 1, {Face({1, 2, 3}, {4, 5, 6}, {7, 8, 9})}, {2, 3, 0.5, 0.25}});
  src.Count = 2;
  // The destination starts with three groups and must shrink to the source's two.
  TOBJStates dst = Model({{Face({9, 9, 9}, {9, 9, 9}, {9, 9, 9})}, {}, {}});
  CSCopy(src, dst);
  ASSERT_EQ(dst.Count, 2);
  ASSERT_EQ(dst.CS.size(), 2u);
  for (int o = 0; o < 2; ++o) {
    EXPECT_EQ(dst.CS[o].name, src.CS[o].name);
    ASSERT_EQ(dst.CS[o].c, src.CS[o].c);
    ASSERT_EQ(dst.CS[o].f.size(), src.CS[o].f.size());
    EXPECT_EQ(dst.CS[o].UVProf.ScaleY, src.CS[o].UVProf.ScaleY);
    EXPECT_EQ(dst.CS[o].UVProf.OffsetY, src.CS[o].UVProf.OffsetY);
    // Without rotation the faces, normals included, must match bit for bit.
    for (int i = 0; i < src.CS[o].c; ++i) ASSERT_TRUE(SameBits(dst.CS[o].f[i], src.CS[o].f[i])) << i;
  }
}

TEST_F(ModelTest, RotateIntoASmallerShapeStaysInBounds) {
  RotateZ = 180;
  // The source has more groups and more faces than the destination.
  TOBJStates src = Model({{Face({1, 0, 0}, {1, 0, 0}, {1, 0, 0}), Face({2, 0, 0}, {2, 0, 0}, {2, 0, 0})},
                          {Face({3, 0, 0}, {3, 0, 0}, {3, 0, 0})}});
  TOBJStates dst = Model({{Face({}, {}, {})}});
  CSRotate(src, dst);
  // The result is (1,0,0) turned 180 degrees about Z.
  EXPECT_NEAR(dst.CS[0].f[0].v[0][0], -1, 1e-15);
}

// A face covers texture area when its texture coordinates span a triangle of finite, non-zero
// area; one such face in any group is enough.
TEST_F(ModelTest, TextureAreaTakesOneFaceWithArea) {
  // Builds a face with only texture coordinates set.
  const auto uv = [](TDbl2D a, TDbl2D b, TDbl2D c) {
    TObjFace f{};
    f.t = {a, b, c};
    return f;
  };
  const double nan = std::nan("");
  const TObjFace point = uv({0, 0}, {0, 0}, {0, 0});      // an OBJ face without "vt"
  const TObjFace line = uv({0, 0}, {0.5, 0.5}, {1, 1});    // all on one line
  const TObjFace notANumber = uv({0, 0}, {nan, 0}, {0, 1});
  // An area of 5e-13 is tiny but finite and non-zero, so this face counts.
  const TObjFace tiny = uv({0, 0}, {1e-9, 0}, {0, 1e-9});
  // A model with no groups at all.
  EXPECT_FALSE(CSHasTextureArea(Model({})));
  EXPECT_FALSE(CSHasTextureArea(Model({{}, {point, line, notANumber}})));
  EXPECT_TRUE(CSHasTextureArea(Model({{point}, {line, tiny}})));
  TOBJStates sphere;
  CSResetBare(sphere);
  EXPECT_TRUE(CSHasTextureArea(sphere));
}

TEST_F(ModelTest, FreeEmptiesTheModel) {
  TOBJStates S;
  // Freeing a model that is already empty is allowed.
  CSFree(S);
  EXPECT_EQ(S.Count, 0);
  EXPECT_TRUE(S.CS.empty());
  CSResetBare(S);
  CSFree(S);
  EXPECT_EQ(S.Count, 0);
  EXPECT_TRUE(S.CS.empty());
}

// Records what CSFNSetAll shows on the progress bar.
class RecordingBar : public ProgressBar {
 public:
  void SetMax(double max) override {
    ProgressBar::SetMax(max);
    log.push_back(-max);  // negative entries mark maxima
  }
  void SetValue(double value) override {
    ProgressBar::SetValue(value);
    log.push_back(value);
  }
  std::vector<double> log;
};

class ProgressTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // Counts each event and runs the test's watch at that moment, while CSFNSetAll is still
    // working.
    SetProcessEventsHandler([this] {
      ++events;
      if (watch) watch();
    });
  }
  void TearDown() override {
    // The handler captures this, so it is removed before the fixture goes away.
    SetProcessEventsHandler(nullptr);
    ModelTest::TearDown();
  }
  int events = 0;
  std::function<void()> watch;
};

TEST_F(ProgressTest, TenFacesPerGroup) {
  std::vector<TObjFace> faces;
  // Two groups of ten non-degenerate faces each.
  for (int i = 0; i < 10; ++i) faces.push_back(Face({double(i), 0, 0}, {double(i), 1, 0}, {double(i) + 1, 0, 0}));
  TOBJStates S = Model({faces, faces});
  RecordingBar bar;
  CSFNSetAll(S, &bar);
  // Faces 2 to 9 of each group report; i / 10 * 20 rounds to even at halves (none occur here).
  EXPECT_EQ(bar.log, (std::vector<double>{-40, 0, 4, 6, 8, 10, 12, 14, 16, 18, 24, 26, 28, 30, 32, 34, 36, 38, 0}));
  // One event comes before the loop, one follows each reported face and one comes at the end.
  EXPECT_EQ(events, 1 + 8 + 8 + 1);
}

TEST_F(ProgressTest, SphereReportsEvery102Faces) {
  TOBJStates S;
  CSResetBare(S);
  RecordingBar bar;
  // When the first in-loop event runs, faces 0 to 103 have their normals and the rest have none.
  int filled_at_first_update = -1;
  watch = [&] {
    // Event 1 comes before the loop, so event 2 is the first one inside it.
    if (events != 2) return;
    filled_at_first_update = 0;
    for (const TObjFace& f : S.CS[0].f)
      if (f.n[0] != Dbl3DZero) ++filled_at_first_update;
  };
  CSFNSetAll(S, &bar);
  ASSERT_GE(bar.log.size(), 4u);
  EXPECT_EQ(bar.log[0], -20);
  EXPECT_EQ(bar.log[1], 0);
  EXPECT_EQ(bar.log[2], 1);  // after face 103: 103 / 2048 * 20 = 1.006
  EXPECT_EQ(filled_at_first_update, 104);
  // Updates after faces 103, 205, ..., 2041: twenty of them, then the final 0.
  EXPECT_EQ(bar.log.size(), 2u + 20 + 1);
  // 2041 / 2048 * 20 = 19.93, shown as 20.
  EXPECT_EQ(bar.log[21], std::nearbyint(2041.0 / 2048 * 20));
  EXPECT_EQ(bar.log.back(), 0);
  EXPECT_EQ(events, 22);
}

TEST_F(ProgressTest, WithoutBarEventsStillRun) {
  TOBJStates S;
  CSReset(S, nullptr);
  // With a null bar, CSReset still raises the same 22 events as the sphere with a bar.
  EXPECT_EQ(events, 22);
}

}  // namespace
