#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QWidget>

#include "app/pane_support.h"
#include "ui/cursors.h"

namespace {

// The placement (-0.25, -0.5, 0.75, 1.0) at zoom 200 about (200, 150): corners at pixels
// (150.5, 50.5) and (300.5, 250.5), middles at x 225.5 and y 150.5.
class SourcePaneEdit : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    SourcePlacements[0] = Start;
  }
  static void ExpectPlacement(const TSourcePlacement& p, double xo, double yo, double xs, double ys) {
    EXPECT_NEAR(p.XOffset, xo, 1e-12);
    EXPECT_NEAR(p.YOffset, yo, 1e-12);
    EXPECT_NEAR(p.XSize, xs, 1e-12);
    EXPECT_NEAR(p.YSize, ys, 1e-12);
  }
  // A press at (x, y) finds handle; a drag from there by 20 and 10 pixels, (du, dv) = (0.1, 0.05),
  // leaves the placement after.
  struct DragCase {
    float x, y;
    int handle;
    TSourcePlacement after;
  };
  void ExpectDrag(const TSourcePlacement& start, const DragCase& c) {
    SCOPED_TRACE(c.handle);
    SourcePlacements[0] = start;
    VeBMPEditDown(&Control, c.x, c.y);
    EXPECT_EQ(ActiveHandle, c.handle);
    VeBMPEditDrag(&Control, c.x + 20, c.y + 10);
    ExpectPlacement(SourcePlacements[0], c.after.XOffset, c.after.YOffset, c.after.XSize, c.after.YSize);
    VeBMPEditUp();
    EXPECT_EQ(ActiveHandle, -1);
  }
  const TSourcePlacement Start = {-0.25, -0.5, 0.75, 1.0};
  QWidget Control;
};

TEST_F(SourcePaneEdit, HandlesAreFoundAtTheirPixels) {
  const struct {
    float x, y;
    int handle;
  } cases[] = {{150.5f, 50.5f, 0},  {300.5f, 50.5f, 1},  {150.5f, 250.5f, 2}, {300.5f, 250.5f, 3},
               {150.5f, 150.5f, 4}, {300.5f, 150.5f, 5}, {225.5f, 50.5f, 6},  {225.5f, 250.5f, 7},
               {200, 100, 8},       {160, 240, 8},       {100, 100, -1},      {225.5f, 260, -1}};
  for (const auto& c : cases) EXPECT_EQ(VeBmpCheck1(c.x, c.y), c.handle) << c.x << "," << c.y;
}

// Around a handle drawn at pixel h the mouse finds it from h - 3.5 up to but not at h + 2.5.
TEST_F(SourcePaneEdit, HandleSquareIsClosedOnItsRightAndLowerSides) {
  const struct {
    float x, y;
    int handle;
  } cases[] = {{147, 50.5f, 0},      {146.9f, 50.5f, -1}, {152.9f, 50.5f, 0}, {153, 50.5f, 8},
               {150.5f, 47, 0},      {150.5f, 46.9f, -1}, {150.5f, 52.9f, 0}, {150.5f, 53, 8},
               {147, 47, 0},         {152.9f, 52.9f, 0},  {297, 247, 3},      {303, 253, -1}};
  for (const auto& c : cases) EXPECT_EQ(VeBmpCheck1(c.x, c.y), c.handle) << c.x << "," << c.y;
}

// A tiny rectangle: handles 2 pixels apart, several within reach; the lowest number wins and the
// inside (8) only after all eight.
TEST_F(SourcePaneEdit, TinyRectanglePrefersTheLowerHandleNumber) {
  // Corners at pixels (200.5, 150.5) and (204.5, 154.5), middles at 202.5.
  SourcePlacements[0] = {0, 0, 0.02, 0.02};
  const struct {
    float x, y;
    int handle;
  } cases[] = {{202.5f, 152.5f, 0}, {204, 152, 1}, {200, 154, 2}, {204, 154, 3},
               {200, 156, 2},       {206, 155, 3}, {206, 152, 1}, {203, 156.5f, 3},
               {199, 149, 0},       {208, 152, -1}};
  for (const auto& c : cases) EXPECT_EQ(VeBmpCheck1(c.x, c.y), c.handle) << c.x << "," << c.y;
}

TEST_F(SourcePaneEdit, EachHandleDragsItsEdges) {
  // The mouse travels by (du, dv) = (0.1, 0.05): 20 and 10 pixels.
  const DragCase cases[] = {
      {150.5f, 50.5f, 0, {-0.15, -0.45, 0.65, 0.95}}, {300.5f, 50.5f, 1, {-0.25, -0.45, 0.85, 0.95}},
      {150.5f, 250.5f, 2, {-0.15, -0.5, 0.65, 1.05}}, {300.5f, 250.5f, 3, {-0.25, -0.5, 0.85, 1.05}},
      {150.5f, 150.5f, 4, {-0.15, -0.5, 0.65, 1.0}},  {300.5f, 150.5f, 5, {-0.25, -0.5, 0.85, 1.0}},
      {225.5f, 50.5f, 6, {-0.25, -0.45, 0.75, 0.95}}, {225.5f, 250.5f, 7, {-0.25, -0.5, 0.75, 1.05}},
      {200, 100, 8, {-0.15, -0.45, 0.75, 1.0}},       {100, 100, -1, {-0.25, -0.5, 0.75, 1.0}},
  };
  for (const DragCase& c : cases) ExpectDrag(Start, c);
}

// Every step starts from the values at the press: steps there and back restore the placement.
TEST_F(SourcePaneEdit, DragIsComputedFromTheStartValues) {
  VeBMPEditDown(&Control, 300.5f, 250.5f);
  for (int i = 1; i <= 50; ++i) VeBMPEditDrag(&Control, 300.5f + 0.37f * i, 250.5f - 0.91f * i);
  VeBMPEditDrag(&Control, 300.5f, 250.5f);
  EXPECT_EQ(SourcePlacements[0].XOffset, Start.XOffset);
  EXPECT_EQ(SourcePlacements[0].YOffset, Start.YOffset);
  EXPECT_EQ(SourcePlacements[0].XSize, Start.XSize);
  EXPECT_EQ(SourcePlacements[0].YSize, Start.YSize);
}

// An edge dragged across the opposite edge mirrors the picture: the opposite edge stays where it
// was and the size goes negative, down to its limit.
TEST_F(SourcePaneEdit, AnEdgeDraggedAcrossTheOppositeEdgeMirrorsThePicture) {
  VeBMPEditDown(&Control, 150.5f, 150.5f);  // left middle handle
  ASSERT_EQ(ActiveHandle, 4);
  VeBMPEditDrag(&Control, 300.5f, 150.5f);  // onto the right edge
  ExpectPlacement(SourcePlacements[0], 0.5, -0.5, 0.0, 1.0);
  VeBMPEditDrag(&Control, 350.5f, 170);  // beyond it, and down
  ExpectPlacement(SourcePlacements[0], 0.75, -0.5, -0.25, 1.0);
  VeBMPEditDrag(&Control, 400.5f, 100);
  ExpectPlacement(SourcePlacements[0], 1.0, -0.5, -0.5, 1.0);
  // Back again: the size turns positive as soon as the mouse is left of the right edge.
  VeBMPEditDrag(&Control, 250.5f, 100);
  ExpectPlacement(SourcePlacements[0], 0.25, -0.5, 0.25, 1.0);
  VeBMPEditUp();

  // The bottom right corner far up and left: both sizes stop at -10, the offsets stay.
  VeBMPEditDown(&Control, 300.5f, 250.5f);
  ASSERT_EQ(ActiveHandle, 3);
  PaneZoomX = PaneZoomY = 2;
  VeBMPEditDrag(&Control, 100, 0);
  ExpectPlacement(SourcePlacements[0], 0.25, -0.5, -10, -10);
}

TEST_F(SourcePaneEdit, DragsStopAtTheLimits) {
  VeBMPEditDown(&Control, 200, 100);  // inside the rectangle
  ASSERT_EQ(ActiveHandle, 8);
  PaneZoomX = PaneZoomY = 2;  // the drag's start point stays as pressed; 1 pixel = 0.5 units
  VeBMPEditDrag(&Control, 300, -100);
  ExpectPlacement(SourcePlacements[0], 5, -5, 0.75, 1.0);
  VeBMPEditUp();
  SourcePlacements[0] = Start;
  PaneZoomX = PaneZoomY = 200;
  VeBMPEditDown(&Control, 300.5f, 250.5f);
  PaneZoomX = PaneZoomY = 2;
  VeBMPEditDrag(&Control, 400, 400);
  EXPECT_EQ(SourcePlacements[0].XSize, 10);
  EXPECT_EQ(SourcePlacements[0].YSize, 10);
}

TEST_F(SourcePaneEdit, DragWithoutHandleOnlyAppliesTheLimits) {
  SourcePlacements[0] = {7, -9, -1, 12};
  VeBMPEditDown(&Control, 0, 0);
  ASSERT_EQ(ActiveHandle, -1);
  VeBMPEditDrag(&Control, 50, 50);
  ExpectPlacement(SourcePlacements[0], 5, -5, -1, 10);
}

TEST_F(SourcePaneEdit, KeysNudgeThePositionOrWithControlTheSize) {
  VeBmpEditKey(false, 0, -0.01);  // up arrow with Shift: towards smaller v
  ExpectPlacement(SourcePlacements[0], -0.25, -0.51, 0.75, 1.0);
  VeBmpEditKey(true, 0.0001, 0);  // right arrow with Control: wider
  ExpectPlacement(SourcePlacements[0], -0.25, -0.51, 0.7501, 1.0);
  VeBmpEditKey(true, 0, 0.01);  // Shift and Control: the size by the Shift step
  ExpectPlacement(SourcePlacements[0], -0.25, -0.51, 0.7501, 1.01);
  VeBmpEditKey(false, -0.001, 0);  // plain left arrow
  ExpectPlacement(SourcePlacements[0], -0.251, -0.51, 0.7501, 1.01);
}

TEST_F(SourcePaneEdit, KeysStopAtTheLimitsHoweverOftenPressed) {
  for (int i = 0; i < 1200; ++i) {
    VeBmpEditKey(false, 0.01, -0.01);
    VeBmpEditKey(true, -0.01, 0.01);
  }
  ExpectPlacement(SourcePlacements[0], 5, -5, -10, 10);
  for (int i = 0; i < 600; ++i) VeBmpEditKey(true, 0, 0.01);
  EXPECT_EQ(SourcePlacements[0].YSize, 10);
  VeBmpEditKey(false, -0.01, 0);
  EXPECT_NEAR(SourcePlacements[0].XOffset, 4.99, 1e-12);
}

TEST_F(SourcePaneEdit, LimitsRaiseFirstThenLowerAndCatchNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    TSourcePlacement in, out;
  } cases[] = {{{-5, 5, -10, 10}, {-5, 5, -10, 10}},
               {{-5.5, 5.5, -0.1, 10.1}, {-5, 5, -0.1, 10}},
               {{0, 0, -10.1, -12}, {0, 0, -10, -10}},
               {{nan, nan, nan, nan}, {-5, -5, -10, -10}},
               {{1e300, -1e300, 1e300, -1e300}, {5, -5, 10, -10}}};
  for (const auto& c : cases) {
    SourcePlacements[0] = c.in;
    TxOfCheck();
    ExpectPlacement(SourcePlacements[0], c.out.XOffset, c.out.YOffset, c.out.XSize, c.out.YSize);
  }
}

TEST_F(SourcePaneEdit, EditsApplyToTheCurrentDirectionOnly) {
  SetDirection(4);
  SourcePlacements[4] = Start;
  VeBmpEditKey(false, 0.5, 0);
  EXPECT_EQ(SourcePlacements[4].XOffset, 0.25);
  EXPECT_EQ(SourcePlacements[0].XOffset, Start.XOffset);
  EXPECT_EQ(SourcePlacements[1].XOffset, -1.0);
}

TEST_F(SourcePaneEdit, HoverAndPressShowTheHandlesCursor) {
  FMXCursorFormCreate(nullptr, {&Control});
  const struct {
    float x, y;
    int cursor;
  } cases[] = {{150.5f, 50.5f, 15},  {300.5f, 50.5f, 16},  {150.5f, 250.5f, 16}, {300.5f, 250.5f, 15},
               {150.5f, 150.5f, 18}, {300.5f, 150.5f, 18}, {225.5f, 50.5f, 17},  {225.5f, 250.5f, 17},
               {200, 100, 14},       {100, 100, 1}};
  for (const auto& c : cases) {
    VeBMPEditHover(&Control, c.x, c.y);
    EXPECT_EQ(FMXCursorTag(&Control), c.cursor) << c.x << "," << c.y;
    FMXCursorSet(&Control, 1);
    VeBMPEditDown(&Control, c.x, c.y);
    EXPECT_EQ(FMXCursorTag(&Control), c.cursor) << c.x << "," << c.y;
    VeBMPEditUp();
  }
  VeBMPCusrsorSet(9, &Control);
  EXPECT_EQ(FMXCursorTag(&Control), 1);
}

// Start mirrored: the same frame with XOffset at its right edge (pixel 300.5) and, in the second
// case, YOffset at its bottom edge (pixel 250.5).
const TSourcePlacement kMirroredX = {0.5, -0.5, -0.75, 1.0};
const TSourcePlacement kMirroredXY = {0.5, 0.5, -0.75, -1.0};

// A mirrored placement is found and grabbed like any other: its handles lie at their edges as
// drawn, a press between the edges is inside, and the corner cursors follow the corners' diagonals
// as drawn (swapped while exactly one size is negative).
TEST_F(SourcePaneEdit, AMirroredPlacementIsHitAndShowsItsCornersCursors) {
  FMXCursorFormCreate(nullptr, {&Control});
  const struct {
    float x, y;
    int handleX, cursorX;    // under kMirroredX
    int handleXY, cursorXY;  // under kMirroredXY
  } cases[] = {
      {300.5f, 50.5f, 0, 16, 2, 16},   {150.5f, 50.5f, 1, 15, 3, 15},   {300.5f, 250.5f, 2, 15, 0, 15},
      {150.5f, 250.5f, 3, 16, 1, 16},  {300.5f, 150.5f, 4, 18, 4, 18},  {150.5f, 150.5f, 5, 18, 5, 18},
      {225.5f, 50.5f, 6, 17, 7, 17},   {225.5f, 250.5f, 7, 17, 6, 17},  {200, 100, 8, 14, 8, 14},
      {160, 240, 8, 14, 8, 14},        {100, 100, -1, 1, -1, 1},        {310, 150, -1, 1, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SourcePlacements[0] = kMirroredX;
    EXPECT_EQ(VeBmpCheck1(c.x, c.y), c.handleX);
    VeBMPEditHover(&Control, c.x, c.y);
    EXPECT_EQ(FMXCursorTag(&Control), c.cursorX);
    SourcePlacements[0] = kMirroredXY;
    EXPECT_EQ(VeBmpCheck1(c.x, c.y), c.handleXY);
    VeBMPEditDown(&Control, c.x, c.y);
    EXPECT_EQ(FMXCursorTag(&Control), c.cursorXY);
    VeBMPEditUp();
  }
}

// Drags and keys keep a mirrored placement mirrored: each handle moves its own edges (the
// opposite ones stay), the inside moves the frame, and nudges change only what they name.
TEST_F(SourcePaneEdit, AMirroredPlacementStaysMirroredUnderDragsAndKeys) {
  const DragCase cases[] = {
      {300.5f, 50.5f, 0, {0.6, -0.45, -0.85, 0.95}}, {150.5f, 50.5f, 1, {0.5, -0.45, -0.65, 0.95}},
      {300.5f, 150.5f, 4, {0.6, -0.5, -0.85, 1.0}},  {150.5f, 150.5f, 5, {0.5, -0.5, -0.65, 1.0}},
      {225.5f, 250.5f, 7, {0.5, -0.5, -0.75, 1.05}}, {200, 100, 8, {0.6, -0.45, -0.75, 1.0}},
  };
  for (const DragCase& c : cases) ExpectDrag(kMirroredX, c);

  SourcePlacements[0] = kMirroredXY;
  VeBmpEditKey(false, 0.01, -0.01);
  ExpectPlacement(SourcePlacements[0], 0.51, 0.49, -0.75, -1.0);
  VeBmpEditKey(true, 0.0001, 0.001);
  ExpectPlacement(SourcePlacements[0], 0.51, 0.49, -0.7499, -0.999);
}

// A corner dragged across the opposite edge turns its cursor onto the other diagonal, and back.
TEST_F(SourcePaneEdit, ACornersCursorTurnsWhenItsDragMirrorsThePicture) {
  FMXCursorFormCreate(nullptr, {&Control});
  VeBMPEditDown(&Control, 300.5f, 250.5f);  // bottom right corner
  ASSERT_EQ(FMXCursorTag(&Control), 15);
  VeBMPEditDrag(&Control, 100, 200);  // left of the left edge
  EXPECT_LT(SourcePlacements[0].XSize, 0);
  EXPECT_EQ(FMXCursorTag(&Control), 16);
  VeBMPEditDrag(&Control, 100, 20);  // and above the top edge: both mirrored
  EXPECT_LT(SourcePlacements[0].YSize, 0);
  EXPECT_EQ(FMXCursorTag(&Control), 15);
  VeBMPEditDrag(&Control, 310, 260);
  EXPECT_EQ(FMXCursorTag(&Control), 15);
  VeBMPEditUp();
}

}  // namespace
