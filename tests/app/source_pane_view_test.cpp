#include <gtest/gtest.h>

#include <cmath>

#include "app/pane_support.h"

namespace {

using SourcePaneView = PaneTest;

TEST_F(SourcePaneView, DefaultsAfterWindowCreation) {
  VeBmpDefaultZoom();
  EXPECT_EQ(PaneZoomX, 255.0);  // twice EditScaleMin
  EXPECT_EQ(PaneZoomY, 255.0);
  EXPECT_EQ(PaneScaleX, 1.0);
  EXPECT_EQ(PaneScaleY, 1.0);
  EXPECT_EQ(PaneScrollX, 0.0f);
  EXPECT_EQ(PaneWheelCount, 0);
}

TEST_F(SourcePaneView, ZoomInStepsByTheFactorUpToTheMaximum) {
  PaneZoomX = PaneZoomY = 1000;
  const double expected[] = {1150, 1322.5, 1520.875, 1749.00625, 2011.3571875, 2040, 2040};
  for (double z : expected) {
    VeBmpZoomKey(1);
    EXPECT_NEAR(PaneZoomX, z, 1e-9);
    EXPECT_EQ(PaneZoomY, PaneZoomX);
  }
  // Zooming out stops at the minimum; zero or negative directions zoom out.
  for (int i = 0; i < 40; ++i) VeBmpZoomKey(i % 2 == 0 ? 0 : -3);
  EXPECT_EQ(PaneZoomX, EditScaleMin);
  EXPECT_EQ(PaneZoomY, EditScaleMin);
}

TEST_F(SourcePaneView, WheelZoomsOnEveryThirdEvent) {
  PaneZoomX = PaneZoomY = 255;
  const double before = PaneZoomX;
  VeBmpZoomWheel(120, 0, 0);
  VeBmpZoomWheel(120, 0, 0);
  EXPECT_EQ(PaneZoomX, before);
  EXPECT_EQ(PaneWheelCount, 2);
  VeBmpZoomWheel(120, 0, 0);
  EXPECT_EQ(PaneZoomX, before * EditScaleFactor);
  EXPECT_EQ(PaneWheelCount, 0);
  for (int i = 0; i < 6; ++i) VeBmpZoomWheel(-120, 0, 0);
  EXPECT_NEAR(PaneZoomX, before / EditScaleFactor, 1e-9);

  // A key zoom and the zoom reset also start the count again.
  VeBmpZoomWheel(120, 0, 0);
  VeBmpZoomWheel(120, 0, 0);
  VeBmpZoomKey(1);
  EXPECT_EQ(PaneWheelCount, 0);
  VeBmpZoomWheel(120, 0, 0);
  VeBmpDefaultZoom();
  EXPECT_EQ(PaneWheelCount, 0);
}

// The view-plane point under the mouse stays there, up to the offset's rounding to whole pixels.
TEST_F(SourcePaneView, WheelZoomKeepsThePointUnderTheMouse) {
  const struct {
    float x, y, scrollX, scrollY;
    int dir;
  } cases[] = {{300, 100, 0, 0, 1}, {17, 290, 40, -75, 1}, {200, 150, 12, 3, 1},
               {399, 0, -200, 310, -1}, {55, 222, 0, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " dir " << c.dir);
    PaneZoomX = PaneZoomY = 600;
    PaneScrollX = c.scrollX;
    PaneScrollY = c.scrollY;
    TDbl2D before, after;
    XYToD2(c.x, c.y, before);
    const int cx = int(std::nearbyint(PaneCenterX - c.x)), cy = int(std::nearbyint(PaneCenterY - c.y));
    for (int i = 0; i < 3; ++i) VeBmpZoomWheel(c.dir, cx, cy);
    ASSERT_NE(PaneZoomX, 600);
    XYToD2(c.x, c.y, after);
    EXPECT_NEAR(after[0], before[0], 0.5 / PaneZoomX + 1e-12);
    EXPECT_NEAR(after[1], before[1], 0.5 / PaneZoomY + 1e-12);
    EXPECT_EQ(PaneScrollX, std::nearbyint(PaneScrollX));
  }
}

TEST_F(SourcePaneView, ScrollBarsMapToTwiceTheZoomEachWay) {
  PaneZoomX = PaneZoomY = 255;
  VeBmpScrollW(0);
  VeBmpScrollH(100);
  EXPECT_EQ(PaneScrollX, -510.0f);
  EXPECT_EQ(PaneScrollY, 510.0f);
  VeBmpScrollW(50);
  VeBmpScrollH(25);
  EXPECT_EQ(PaneScrollX, 0.0f);
  EXPECT_EQ(PaneScrollY, -255.0f);
}

TEST_F(SourcePaneView, ScrollBarValuesRoundTrip) {
  for (double zoom : {127.5, 255.0, 1749.00625, 2040.0}) {
    PaneZoomX = PaneZoomY = zoom;
    for (float value : {0.0f, 0.5f, 12.5f, 30.0f, 33.3f, 50.0f, 61.7f, 99.9f, 100.0f}) {
      VeBmpScrollW(value);
      VeBmpScrollH(100 - value);
      float w = -1, h = -1;
      VeBmpScroll1Update(w, h);
      EXPECT_NEAR(w, value, 1e-4) << zoom;
      EXPECT_NEAR(h, 100 - value, 1e-4) << zoom;
    }
  }
}

TEST_F(SourcePaneView, DrawingLimitsTheScrollToTwiceTheZoom) {
  PaneZoomX = PaneZoomY = 255;
  const struct {
    float asked, kept;
  } cases[] = {{0, 0}, {300, 300}, {510, 510}, {511, 510}, {600, 510}, {-509.5f, -509.5f},
               {-1000, -510}, {1e9f, 510}};
  for (const auto& c : cases) {
    PaneScrollX = c.asked;
    PaneScrollY = -c.asked;
    PreDisp(Image);
    EXPECT_EQ(PaneScrollX, c.kept) << c.asked;
    EXPECT_EQ(PaneScrollY, -c.kept) << c.asked;
  }
  // The scroll bars' own ends stay within the limits.
  VeBmpScrollW(100);
  VeBmpScrollH(0);
  PreDisp(Image);
  EXPECT_EQ(PaneScrollX, 510.0f);
  EXPECT_EQ(PaneScrollY, -510.0f);
}

TEST_F(SourcePaneView, PanMovesThePictureWithTheMouse) {
  PaneZoomX = PaneZoomY = 255;
  VeBMPMoveDown(100, 100);
  VeBMPMoveDrag(130, 90);
  EXPECT_EQ(PaneScrollX, -30.0f);
  EXPECT_EQ(PaneScrollY, 10.0f);
  VeBMPMoveDrag(135, 95);
  EXPECT_EQ(PaneScrollX, -35.0f);
  EXPECT_EQ(PaneScrollY, 5.0f);
  // A point drawn under the mouse at the press is under it still.
  TDbl2D q;
  XYToD2(135, 95, q);
  TDbl2D start;
  PaneScrollX = PaneScrollY = 0;
  XYToD2(100, 100, start);
  EXPECT_DOUBLE_EQ(q[0], start[0]);
  EXPECT_DOUBLE_EQ(q[1], start[1]);
  // However far the pan goes, the drawing keeps the limits.
  PaneScrollX = -35;
  PaneScrollY = 5;
  VeBMPMoveDrag(5000, -5000);
  PreDisp(Image);
  EXPECT_EQ(PaneScrollX, -510.0f);
  EXPECT_EQ(PaneScrollY, 510.0f);
}

TEST_F(SourcePaneView, PixelMappingsDifferByHalfAPixel) {
  PaneScrollX = 10;
  PaneScrollY = -20;
  TPointF f;
  D2ToF2({0.25, -0.5}, f);
  EXPECT_EQ(f.X, 240.5f);  // 50 + 200 - 10 + 0.5
  EXPECT_EQ(f.Y, 70.5f);   // -100 + 150 + 20 + 0.5
  TDbl2D q;
  XYToD2(f.X, f.Y, q);
  EXPECT_DOUBLE_EQ(q[0], 0.25 + 0.5 / 200);
  EXPECT_DOUBLE_EQ(q[1], -0.5 + 0.5 / 200);
  // Pixels are single precision: a point far off the pane keeps only float resolution.
  D2ToF2({1.0 / 3, 0}, f);
  EXPECT_EQ(f.X, float(1.0 / 3 * 200 + 200 - 10 + 0.5));
}

TEST_F(SourcePaneView, ModelPointsMapByTheCurrentDirection) {
  // Front: u = x, v = -z (positive z is up); top: u = x, v = -y.
  TDbl2D q;
  D3ToD2({0.1, 0.2, 0.3}, q);
  EXPECT_EQ(q[0], 0.1);
  EXPECT_EQ(q[1], -0.3);
  SetDirection(5);
  D3ToD2({0.1, 0.2, 0.3}, q);
  EXPECT_EQ(q[0], 0.1);
  EXPECT_EQ(q[1], -0.2);
  // VeDir alone does not change the mapping: the side buttons copy the row.
  VeDir = 1;
  D3ToD2({0.1, 0.2, 0.3}, q);
  EXPECT_EQ(q[1], -0.2);
}

}  // namespace
