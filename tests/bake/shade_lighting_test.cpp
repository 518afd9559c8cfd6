// Normal and lighting functions of the shade bake.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bake/lighting.h"
#include "settings/settings.h"

namespace {

class ShadeLightingTest : public ::testing::Test {
 protected:
  // Settings are reset both before and after each test, so the values a test assigns to Ka, Kd, Kp
  // or Ks never reach the next test.
  void SetUp() override { ResetSettingsToDefaults(); }
  void TearDown() override { ResetSettingsToDefaults(); }
};

// Takes its argument by value, so the vector is normalised in place on a copy and the caller's
// vector is left unchanged.
TDbl3D Norm(TDbl3D a) {
  Dbl3DNormalize(a, a);
  return a;
}

TObjFace FaceWithNormals() {
  TObjFace F{};
  // The corner normals are not unit length either, so the Phong and Gouraud results can only equal
  // Norm(F.n[i]) if those functions normalise.
  F.n = {TDbl3D{0, 0, 2}, TDbl3D{1, 0, 1}, TDbl3D{0, -3, 1}};
  F.np = {0.6, 0, 0.9};  // deliberately not unit length
  return F;
}

const TLightingFunc kAllLighting[] = {PSLanbert, PSBlinnPhong, PSOrenNayar, PSCookTorrance};

TEST_F(ShadeLightingTest, NormalFlatReturnsFaceNormalUnchanged) {
  const TObjFace F = FaceWithNormals();
  // Flat shading ignores s and t and returns np exactly as stored, even though np is not unit
  // length.
  for (double s : {0.0, 0.3, 1.0}) EXPECT_EQ(NormalFlat(F, s, 1 - s), F.np);
}

TEST_F(ShadeLightingTest, NormalPhongExactAtCornersAndGouraudInside) {
  const TObjFace F = FaceWithNormals();
  // The weight s belongs to corner 1, t to corner 2 and 1 - s - t to corner 0: (1, 0) gives n[1],
  // (0, 1) gives n[2] and (0, 0) gives n[0].
  EXPECT_EQ(NormalPhong(F, 1, 0), Norm(F.n[1]));
  EXPECT_EQ(NormalPhong(F, 0, 1), Norm(F.n[2]));
  EXPECT_EQ(NormalPhong(F, 0, 0), Norm(F.n[0]));
  for (auto [s, t] : {std::pair{0.2, 0.3}, {0.5, 0.5}, {0.01, 0.9}, {0.7, 0.0}}) {
    const TDbl3D p = NormalPhong(F, s, t), g = NormalGouraud(F, s, t);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], g[i], 1e-12) << s << " " << t;
  }
  EXPECT_EQ(NormalGouraud(F, 0, 0), Norm(F.n[0]));
}

TEST_F(ShadeLightingTest, TurnedAwayFromLightGivesAmbientOnly) {
  Ka = 0.37;
  Kd = 0.8;
  const TDbl3D N{0, 0, 1}, V{0, 0, 1}, H = Norm({0, 0.3, 1});
  // Each light is opposite to N, perpendicular to it, or below the surface, so N.L <= 0 in all
  // three cases. Oren-Nayar is left out of the loop.
  for (const TDbl3D& L : {TDbl3D{0, 0, -1}, TDbl3D{1, 0, 0}, Norm({1, 1, -0.5})})
    for (TLightingFunc f : {PSLanbert, PSBlinnPhong, PSCookTorrance}) {
      // Both outputs start at -1, so the check fails if the function never writes Diff.
      double Diff = -1, Spec = -1;
      f(L, N, V, 0.7, H, Diff, Spec);
      EXPECT_EQ(Diff, Ka);
    }
}

TEST_F(ShadeLightingTest, ExponentZeroGivesFullSpecularEverywhere) {
  // With exponent 0, any N.H raised to the power gives 1, even when H is opposite or perpendicular
  // to N, so Spec is just Ks.
  Kp = 0;
  Ks = 0.42;
  const TDbl3D N{0, 0, 1}, L{0, 0, 1}, V{0, 0, 1};
  for (const TDbl3D& H : {TDbl3D{0, 0, 1}, TDbl3D{0, 0, -1}, TDbl3D{1, 0, 0}})
    for (TLightingFunc f : {PSBlinnPhong, PSOrenNayar}) {
      double Diff, Spec;
      f(L, N, V, 1, H, Diff, Spec);
      EXPECT_EQ(Spec, Ks);
    }
  // 0 raised to a positive power is 0.
  Kp = 2;
  double Diff, Spec;
  // H is perpendicular to N, so N.H = 0 and 0 squared gives no highlight.
  PSBlinnPhong(L, N, V, 1, {1, 0, 0}, Diff, Spec);
  EXPECT_EQ(Spec, 0);
}

TEST_F(ShadeLightingTest, OrenNayarWithoutRoughness) {
  Kd = 0;
  Ka = 0.2;
  Kp = 0;
  const TDbl3D N{0, 0, 1}, V = Norm({0.3, 0, 1});
  struct Case {
    TDbl3D L;
    double y;
  } cases[] = {{{0, 0, 1}, 0.95}, {{0, 0, -1}, 0.95}, {{1, 0, 0}, 0.05}, {Norm({1, 0, 1}), std::sqrt(0.5)}};
  for (const Case& c : cases) {
    double Diff, Spec;
    PSOrenNayar(c.L, N, V, 0.5, N, Diff, Spec);
    // For L = N the expected value is 0.8 * 0.5 * 0.95 + 0.2 = 0.58. The factor 0.5 matches the
    // fourth argument passed.
    EXPECT_NEAR(Diff, (1 - Ka) * 0.5 * c.y + Ka, 1e-15);
  }
}

TEST_F(ShadeLightingTest, OrenNayarSurvivesCosinesRoundedAboveOne) {
  Kd = 0.5;
  // up is the smallest double above 1, so the dot products of these vectors come out slightly
  // above 1. The result must still be finite and agree with the exact unit case.
  const double up = std::nextafter(1.0, 2.0);
  double Diff, Spec, Diff1;
  PSOrenNayar({0, 0, up}, {0, 0, 1}, {0, 0, up}, 1, {0, 0, 1}, Diff, Spec);
  PSOrenNayar({0, 0, 1}, {0, 0, 1}, {0, 0, 1}, 1, {0, 0, 1}, Diff1, Spec);
  EXPECT_TRUE(std::isfinite(Diff));
  EXPECT_NEAR(Diff, Diff1, 1e-15);
}

TEST_F(ShadeLightingTest, NoShadowFactorLeavesAmbientAndOnlyCookTorranceLosesHighlight) {
  Kp = 1;
  Ks = 1;
  const TDbl3D N{0, 0, 1}, L = Norm({0.2, 0, 1}), V = Norm({-0.2, 0.1, 1});
  TDbl3D H;
  Dbl3DAdd(V, L, H);
  Dbl3DNormalize(H, H);
  for (TLightingFunc f : kAllLighting) {
    double Diff, Spec;
    // The fourth argument is 0 here, which removes every diffuse term and leaves only Ka.
    f(L, N, V, 0, H, Diff, Spec);
    EXPECT_EQ(Diff, Ka);
    // Lambert computes no highlight, so its Spec is not checked.
    if (f == PSCookTorrance) {
      EXPECT_EQ(Spec, 0);
    } else if (f != PSLanbert) {
      EXPECT_GT(Spec, 0.9);
    }
  }
}

TEST_F(ShadeLightingTest, TermFunctions) {
  // With a second argument of 1 the term is 1 / (4 * 0.35^2). With 0 it is 1 whatever the first
  // argument is.
  EXPECT_DOUBLE_EQ(CalculateBeckmann(0.35, 1), 1 / (4 * 0.1225));
  EXPECT_EQ(CalculateBeckmann(0.35, 0), 1);
  EXPECT_EQ(CalculateBeckmann(0.9, 0), 1);
  // At c = 1, g = n and the term is ((n - 1) / (n + 1))^2.
  EXPECT_DOUBLE_EQ(CalculateFresnelTerm(20, 1), (19.0 / 21) * (19.0 / 21));
}

TEST_F(ShadeLightingTest, CookTorranceEyeBehindSurfaceHasNoHighlight) {
  Ks = 1;
  // V has a negative z component, so N.V < 0 and the eye lies behind the surface.
  const TDbl3D N{0, 0, 1}, L = Norm({0.3, 0, 1}), V = Norm({0, 0.2, -1});
  TDbl3D H;
  Dbl3DAdd(V, L, H);
  Dbl3DNormalize(H, H);
  double Diff, Spec;
  PSCookTorrance(L, N, V, 1, H, Diff, Spec);
  EXPECT_EQ(Spec, 0);
}

TEST_F(ShadeLightingTest, CookTorranceUndefinedCasesGiveNoHighlight) {
  Ks = 1;
  Kd = 0;
  // With H almost along x, N.H is about 1e-160, so its powers underflow to zero.
  const double tiny = 1e-160;
  struct Case {
    TDbl3D L, N, V, H;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, Norm({1, 0, 1})},  // N.V = 0
      {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}},       // V.H = 0
      {{1, 0, 0}, {0, 0, 1}, Norm({1, 0, 1}), {1, 0, tiny}},  // Beckmann underflows to 0 / 0
      {{0, 0, 1}, {0, 0, 1}, Norm({1, 0, 1e-310}), {0, 0, 1}},
  };
  // Running with Ks = 0 checks that zero times an infinite term does not produce a NaN.
  for (double ks : {1.0, 0.0}) {  // 0 times an overflowing term too
    Ks = ks;
    for (const Case& c : cases) {
      double Diff, Spec;
      PSCookTorrance(c.L, c.N, c.V, 1, c.H, Diff, Spec);
      // An overflow to +inf is fine (the caller limits it to 1); a NaN is not.
      EXPECT_FALSE(std::isnan(Spec));
      EXPECT_GE(Spec, 0);
      EXPECT_TRUE(std::isfinite(Diff));
    }
  }
  double Diff, Spec;
  Ks = 1;
  // The N.V = 0 and V.H = 0 cases must give exactly no highlight, not just a value that is not
  // NaN.
  PSCookTorrance(cases[0].L, cases[0].N, cases[0].V, 1, cases[0].H, Diff, Spec);
  EXPECT_EQ(Spec, 0);
  PSCookTorrance(cases[1].L, cases[1].N, cases[1].V, 1, cases[1].H, Diff, Spec);
  EXPECT_EQ(Spec, 0);
}

TEST_F(ShadeLightingTest, SelectionBySettings) {
  // Indices outside the valid range fall back to NormalFlat and PSLanbert.
  EXPECT_EQ(NormalFuncFor(0), &NormalFlat);
  EXPECT_EQ(NormalFuncFor(1), &NormalGouraud);
  EXPECT_EQ(NormalFuncFor(2), &NormalPhong);
  EXPECT_EQ(NormalFuncFor(3), &NormalFlat);
  EXPECT_EQ(NormalFuncFor(-1), &NormalFlat);
  EXPECT_EQ(LightingFuncFor(0), &PSLanbert);
  EXPECT_EQ(LightingFuncFor(1), &PSBlinnPhong);
  EXPECT_EQ(LightingFuncFor(2), &PSOrenNayar);
  EXPECT_EQ(LightingFuncFor(3), &PSCookTorrance);
  EXPECT_EQ(LightingFuncFor(7), &PSLanbert);
}

}  // namespace
