/*
 * Checks RegCheck, which forces each global setting into its allowed range or set and derives
 * CurrentViewDirection from VeDir. It also checks the single-value clamps RgI, RgD and RgR. The
 * settings are globals shared by every test, so the fixture resets them to defaults before and
 * after each test. Each table row resets them again, leaving exactly one variable out of range per
 * case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settings/settings.h"

namespace {

class RegCheckTest : public testing::Test {
 protected:
  void SetUp() override { ResetSettingsToDefaults(); }
  void TearDown() override { ResetSettingsToDefaults(); }
};

// Compares all three Axis and Sign entries of two directions.
bool SameDirection(const TViewDirection& a, const TViewDirection& b) {
  for (int i = 0; i < 3; ++i)
    if (a.Axis[i] != b.Axis[i] || a.Sign[i] != b.Sign[i]) return false;
  return true;
}

// A row names a global by pointer, the value written into it, and the value RegCheck must leave.
template <class T>
struct ClampCase {
  const char* name;
  T* variable;
  T value;
  T expected;
};

TEST_F(RegCheckTest, ForcesIntegersIntoRange) {
  // TxWidth keeps only 512, 1024 and 2048 and otherwise falls back to 512, so 700, 0 and 4096 all
  // become 512. The other integers are clamped to bounds, e.g. VeObjWidth 64 → 128 and
  // DepthMapWidth 4096 → 2048.
  const ClampCase<int> cases[] = {
      {"TxWidth 700", &TxWidth, 700, 512},       {"TxWidth 0", &TxWidth, 0, 512},
      {"TxWidth 1024", &TxWidth, 1024, 1024},    {"TxWidth 2048", &TxWidth, 2048, 2048},
      {"TxWidth 4096", &TxWidth, 4096, 512},     {"VeDir -3", &VeDir, -3, 0},
      {"AOWidth 0", &AOWidth, 0, 1},             {"AOParticle 101", &AOParticle, 101, 100},
      {"AOValue -1", &AOValue, -1, 0},           {"BakeType 2", &BakeType, 2, 1},
      {"VeObjWidth 64", &VeObjWidth, 64, 128},   {"DepthMapWidth 4096", &DepthMapWidth, 4096, 2048},
      {"ShadingType 4", &ShadingType, 4, 3},     {"LightingType -1", &LightingType, -1, 0},
      {"SelfShadow 101", &SelfShadow, 101, 100}, {"SelfShadow 50", &SelfShadow, 50, 50},
  };
  for (const auto& c : cases) {
    ResetSettingsToDefaults();
    *c.variable = c.value;
    RegCheck();
    EXPECT_EQ(*c.variable, c.expected) << c.name;
  }
}

TEST_F(RegCheckTest, ForcesFloatingPointIntoRange) {
  // EditScaleMin and EditScaleMax have ranges of their own: 100 rises to 127.5 and 5000 falls to
  // 2677.5.
  const ClampCase<double> doubles[] = {
      {"Kp 60", &Kp, 60, 50},
      {"Ka -0.5", &Ka, -0.5, 0},
      {"Ks 1.5", &Ks, 1.5, 1},
      {"RotateX 200", &RotateX, 200, 180},
      {"RotateZ -181", &RotateZ, -181, -180},
      {"EditScaleMin 100", &EditScaleMin, 100, 127.5},
      {"EditScaleMax 5000", &EditScaleMax, 5000, 2677.5},
      {"EditScaleFactor 3", &EditScaleFactor, 3, 2},
      {"PreViewZoom 2", &PreViewZoom, 2, 1.5},
  };
  for (const auto& c : doubles) {
    ResetSettingsToDefaults();
    *c.variable = c.value;
    RegCheck();
    EXPECT_EQ(*c.variable, c.expected) << c.name;
  }
  const ClampCase<float> singles[] = {
      {"SumiLine 0.5", &SumiLine, 0.5f, 1.0f},
      {"SumiLine 11", &SumiLine, 11.0f, 10.0f},
      {"SumiWhite 1.5", &SumiWhite, 1.5f, 1.0f},
      {"SumiEdge -1", &SumiEdge, -1.0f, 0.0f},
  };
  for (const auto& c : singles) {
    ResetSettingsToDefaults();
    *c.variable = c.value;
    RegCheck();
    EXPECT_EQ(*c.variable, c.expected) << c.name;
  }
}

TEST_F(RegCheckTest, NotANumberBecomesTheLowerBound) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct DoubleCase {
    double* variable;
    double lower;
  };
  // NaN fails every comparison, yet each setting must end at its lower bound: RotateY -180,
  // PreViewZoom 1.1, EditScaleMax 1530, and Kd and Kp 0.
  for (const DoubleCase& c : {DoubleCase{&RotateY, -180}, DoubleCase{&PreViewZoom, 1.1},
                              DoubleCase{&EditScaleMax, 1530}, DoubleCase{&Kd, 0},
                              DoubleCase{&Kp, 0}}) {
    *c.variable = nan;
    RegCheck();
    EXPECT_EQ(*c.variable, c.lower);
  }
  SumiLine = std::numeric_limits<float>::quiet_NaN();
  SumiBlack = std::numeric_limits<float>::quiet_NaN();
  RegCheck();
  EXPECT_EQ(SumiLine, 1.0f);
  EXPECT_EQ(SumiBlack, 0.0f);

  float f = std::numeric_limits<float>::quiet_NaN();
  // RgR treats a float the same way: NaN becomes the lower bound -2.
  RgR(f, -2, 3);
  EXPECT_EQ(f, -2.0f);
}

TEST_F(RegCheckTest, ClampsLowerBoundFirst) {
  // With Min above Max, the upper bound wins because it is applied last.
  int i = 5;
  // 5 is first raised to the lower bound 10, then the upper bound 0 brings it down to 0.
  RgI(i, 10, 0);
  EXPECT_EQ(i, 0);
  double d = 0.5;
  // An ordinary clamp for contrast: 0.5 rises to the lower bound 1.
  RgD(d, 1, 2);
  EXPECT_EQ(d, 1.0);
}

TEST_F(RegCheckTest, InitialValuesChangeOnlyPreViewZoom) {
  // Every default already lies in its range except PreViewZoom, which RegCheck moves to 1.1.
  RegCheck();
  EXPECT_EQ(PreViewZoom, 1.1);
  EXPECT_EQ(TxWidth, 512);
  EXPECT_TRUE(MeshTexure);
  EXPECT_TRUE(FullBright);
  EXPECT_EQ(RotateX, 0.0);
  EXPECT_EQ(RotateY, 0.0);
  EXPECT_EQ(RotateZ, 0.0);
  EXPECT_EQ(VeDir, 0);
  EXPECT_EQ(Ka, 0.9);
  EXPECT_EQ(Kd, 0.3);
  EXPECT_EQ(Ks, 0.1);
  EXPECT_EQ(Kp, 0.0);
  EXPECT_EQ(ShadingType, 2);
  EXPECT_EQ(LightingType, 1);
  EXPECT_EQ(SelfShadow, 100);
  EXPECT_EQ(BakeType, 0);
  EXPECT_FALSE(FileOverWrite);
  EXPECT_FALSE(useDirect2D);
  EXPECT_EQ(EditScaleFactor, 1.15);
  EXPECT_EQ(EditScaleMax, 2040.0);
  EXPECT_EQ(EditScaleMin, 127.5);
  EXPECT_EQ(VeObjWidth, 128);
  EXPECT_EQ(DepthMapWidth, 1024);
  EXPECT_FALSE(isLensLight);
  EXPECT_EQ(SumiLine, 1.0f);
  EXPECT_EQ(SumiArea, 0.5f);
  EXPECT_EQ(SumiStrength, 0.5f);
  EXPECT_EQ(SumiEdge, 0.75f);
  EXPECT_EQ(SumiBlack, 0.8f);
  EXPECT_EQ(SumiWhite, 1.0f);
  EXPECT_EQ(AOValue, 0);
  EXPECT_EQ(AOWidth, 25);
  EXPECT_EQ(AOParticle, 25);
  EXPECT_FALSE(MaximizedWindow);
  EXPECT_FALSE(ShadowSide);
  EXPECT_EQ(ObjKind, 2);
}

TEST_F(RegCheckTest, ViewDirectionIsZeroUntilTheFirstCheckThenFollowsVeDir) {
  // Before any RegCheck the direction holds zero in every Axis and Sign entry.
  EXPECT_TRUE(SameDirection(CurrentViewDirection, TViewDirection{}));
  RegCheck();
  EXPECT_TRUE(SameDirection(CurrentViewDirection, ViewDirectionTable[0]));
  // 9 is beyond the six rows, so VeDir is clamped to 5 and the direction is taken from row 5.
  VeDir = 9;
  RegCheck();
  EXPECT_EQ(VeDir, 5);
  EXPECT_TRUE(SameDirection(CurrentViewDirection, ViewDirectionTable[5]));
}

TEST_F(RegCheckTest, ShadowSideKeepsTheLastViewDirection) {
  VeDir = 3;
  RegCheck();
  ShadowSide = true;
  // Zeroing the direction shows that RegCheck rebuilds it from VeDir even with ShadowSide set,
  // leaving ShadowSide and VeDir as they were.
  CurrentViewDirection = TViewDirection{};
  RegCheck();
  EXPECT_TRUE(ShadowSide);
  EXPECT_EQ(VeDir, 3);
  EXPECT_TRUE(SameDirection(CurrentViewDirection, ViewDirectionTable[3]));
}

TEST(ViewDirectionTable, HoldsTheSixSides) {
  // The table's rows: front, right, bottom, back, left, top.
  const int axes[6][3] = {{0, 2, 1}, {1, 2, 0}, {0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {0, 1, 2}};
  // Each row's Axis is an ordering of 0, 1 and 2, and each Sign entry is ±1. Front and back share
  // axes and differ in signs, as do right and left, and bottom and top.
  const double signs[6][3] = {{1, -1, -1}, {1, -1, 1}, {1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}};
  for (int d = 0; d < 6; ++d)
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ViewDirectionTable[d].Axis[i], axes[d][i]) << d;
      EXPECT_EQ(ViewDirectionTable[d].Sign[i], signs[d][i]) << d;
    }
}

}  // namespace
