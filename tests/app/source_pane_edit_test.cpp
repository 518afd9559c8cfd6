#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QWidget>

#include "app/pane_support.h"
#include "ui/cursors.h"

namespace {

// Start mirrored: the same frame with XOffset at its right edge (pixel 300.5) and, in the second
// case, YOffset at its bottom edge (pixel 250.5).
const TSourcePlacement kMirroredX = {0.5, -0.5, -0.75, 1.0};
const TSourcePlacement kMirroredXY = {0.5, 0.5, -0.75, -1.0};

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

// Which edge each handle 0 to 8 drags along u and along v: 'N' the offset's edge, 'F' the far
// edge (offset + size), 'M' both (the whole rectangle), '-' none.
constexpr char kHandleDrags[9][2] = {{'N', 'N'}, {'F', 'N'}, {'N', 'F'}, {'F', 'F'}, {'N', '-'},
                                     {'F', '-'}, {'-', 'N'}, {'-', 'F'}, {'M', 'M'}};

struct AxisValues {
  double offset, size;
};

// One axis after a drag of kind k by d from start: where the mouse leaves the placement within
// its range, exactly the handle table's values; beyond it the moved edge stops between its start
// and the mouse with an offset or a size at its limit, and the other edge (for a move: the size)
// stays where it was.
void ExpectAxisDragged(char k, AxisValues start, double d, AxisValues got) {
  AxisValues free = start;
  if (k == 'N') free = {start.offset + d, start.size - d};
  if (k == 'F') free.size = start.size + d;
  if (k == 'M') free.offset = start.offset + d;
  if (std::abs(free.offset) <= 5 && std::abs(free.size) <= 10) {
    EXPECT_EQ(got.offset, free.offset);
    EXPECT_EQ(got.size, free.size);
    return;
  }
  EXPECT_LE(std::abs(got.offset), 5);
  EXPECT_LE(std::abs(got.size), 10);
  EXPECT_TRUE(std::abs(got.offset) == 5 || std::abs(std::abs(got.size) - 10) < 1e-12)
      << got.offset << " " << got.size;
  const double farEdge = start.offset + start.size;
  double moved = got.offset, from = start.offset, to = free.offset;
  if (k == 'N') {
    EXPECT_NEAR(got.offset + got.size, farEdge, 1e-12);
  }
  if (k == 'M') {
    EXPECT_EQ(got.size, start.size);
  }
  if (k == 'F') {
    EXPECT_EQ(got.offset, start.offset);
    moved = got.offset + got.size, from = farEdge, to = free.offset + free.size;
  }
  EXPECT_LE(std::min(from, to) - 1e-12, moved);
  EXPECT_LE(moved, std::max(from, to) + 1e-12);
}

// Every handle of plain, mirrored and nearly full-range placements, dragged a little and far
// beyond every limit in eight directions.
TEST_F(SourcePaneEdit, EveryHandleStopsAtTheLimitsAndLeavesTheOtherEdgesInPlace) {
  FMXCursorFormCreate(nullptr, {&Control});
  PaneZoomX = PaneZoomY = 20;  // 1 pixel = 0.05 units
  const TSourcePlacement starts[] = {
      Start, kMirroredXY, {-4.5, 4, 9.5, -9}, {4.5, -4.5, -9.5, 9.5}, {-1, -1, 9.5, 2}};
  const float distances[] = {7, 400};
  const int directions[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (const TSourcePlacement& S : starts)
    for (int handle = 0; handle <= 8; ++handle) {
      const double L = S.XOffset, R = S.XOffset + S.XSize, T = S.YOffset, B = S.YOffset + S.YSize;
      const double Mx = (L + R) / 2, My = (T + B) / 2;
      const TDbl2D points[9] = {{L, T},  {R, T},  {L, B},  {R, B}, {L, My},
                                {R, My}, {Mx, T}, {Mx, B}, {Mx, My}};
      TPointF press;
      D2ToF2(points[handle], press);
      for (const float distance : distances)
        for (const auto& dir : directions) {
          const float x = press.X + distance * float(dir[0]), y = press.Y + distance * float(dir[1]);
          SCOPED_TRACE(testing::Message() << "start " << S.XOffset << "," << S.YOffset << ","
                                          << S.XSize << "," << S.YSize << " handle " << handle
                                          << " to " << x << "," << y);
          SourcePlacements[0] = S;
          VeBMPEditDown(&Control, press.X, press.Y);
          ASSERT_EQ(ActiveHandle, handle);
          VeBMPEditDrag(&Control, x, y);
          TDbl2D from, to;
          XYToD2(press.X, press.Y, from);
          XYToD2(x, y, to);
          const TSourcePlacement& P = SourcePlacements[0];
          ExpectAxisDragged(kHandleDrags[handle][0], {S.XOffset, S.XSize}, to[0] - from[0],
                            {P.XOffset, P.XSize});
          ExpectAxisDragged(kHandleDrags[handle][1], {S.YOffset, S.YSize}, to[1] - from[1],
                            {P.YOffset, P.YSize});
          VeBMPEditUp();
        }
    }
}

// The cases of the reports: X Size 9.5 at X Offset -1 with its left edge dragged 400 pixels left,
// and X Size 2 at -1 with its left edge dragged to the pane's border, at zoom 255.
TEST_F(SourcePaneEdit, ALeftEdgeDraggedPastALimitKeepsTheRightEdge) {
  PaneZoomX = PaneZoomY = 255;
  const struct {
    TSourcePlacement start;
    float to;  // pane pixel
    TSourcePlacement after;
  } cases[] = {{{-1, -1, 9.5, 2}, -255 + 200 - 400, {-1.5, -1, 10, 2}},
               {{-1, -1, 2, 2}, -1276, {-5, -1, 6, 2}}};
  for (const auto& c : cases) {
    SourcePlacements[0] = c.start;
    VeBMPEditDown(&Control, -255 + 200, 150);
    ASSERT_EQ(ActiveHandle, 4);
    VeBMPEditDrag(&Control, c.to, 150);
    ExpectPlacement(SourcePlacements[0], c.after.XOffset, c.after.YOffset, c.after.XSize, c.after.YSize);
    VeBMPEditUp();
  }
}

// A press on both edges of an axis: a collapsed placement (size 0) or one narrower than the
// handles. The edge on the side the mouse goes follows it: a collapsed placement keeps its offset,
// the right way round to the right (down), mirrored to the left (up); a narrow one widens towards
// the mouse as it was. Each drag first goes the other way, which leaves no trace; a corner's
// cursor is the corner's the mouse went to.
TEST_F(SourcePaneEdit, APressOnBothEdgesMovesTheEdgeOnTheSideTheMouseGoes) {
  FMXCursorFormCreate(nullptr, {&Control});
  const struct {
    const char* name;
    TSourcePlacement start;
    float x, y, dx, dy;  // the press and the travel in pixels (20 pixels = 0.1 units)
    TSourcePlacement after;
    int cursor;
  } cases[] = {
      {"X Size 0 to the right", {0.5, -0.5, 0, 1}, 300.5f, 150.5f, 20, 0, {0.5, -0.5, 0.1, 1}, 18},
      {"X Size 0 to the left", {0.5, -0.5, 0, 1}, 300.5f, 150.5f, -20, 0, {0.5, -0.5, -0.1, 1}, 18},
      {"Y Size 0 down", {-0.25, 0, 0.75, 0}, 225.5f, 150.5f, 0, 10, {-0.25, 0, 0.75, 0.05}, 17},
      {"Y Size 0 up", {-0.25, 0, 0.75, 0}, 225.5f, 150.5f, 0, -10, {-0.25, 0, 0.75, -0.05}, 17},
      {"X Size 0.01 to the right", {0.5, -0.5, 0.01, 1}, 301.5f, 150.5f, 20, 0, {0.5, -0.5, 0.11, 1}, 18},
      {"X Size 0.01 to the left", {0.5, -0.5, 0.01, 1}, 301.5f, 150.5f, -20, 0, {0.4, -0.5, 0.11, 1}, 18},
      {"X Size -0.01 to the right", {0.51, -0.5, -0.01, 1}, 301.5f, 150.5f, 20, 0, {0.61, -0.5, -0.11, 1}, 18},
      {"X Size -0.01 to the left", {0.51, -0.5, -0.01, 1}, 301.5f, 150.5f, -20, 0, {0.51, -0.5, -0.11, 1}, 18},
      {"a point down right", {0, 0, 0, 0}, 200.5f, 150.5f, 20, 10, {0, 0, 0.1, 0.05}, 15},
      {"a point down left", {0, 0, 0, 0}, 200.5f, 150.5f, -20, 10, {0, 0, -0.1, 0.05}, 16},
      {"a point up left", {0, 0, 0, 0}, 200.5f, 150.5f, -20, -10, {0, 0, -0.1, -0.05}, 15},
      {"a point up right", {0, 0, 0, 0}, 200.5f, 150.5f, 20, -10, {0, 0, 0.1, -0.05}, 16},
      {"Y Size 0 by a corner, up right", {-0.25, 0, 0.75, 0}, 150.5f, 150.5f, 20, -10,
       {-0.15, 0, 0.65, -0.05}, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SourcePlacements[0] = c.start;
    VeBMPEditDown(&Control, c.x, c.y);
    VeBMPEditDrag(&Control, c.x - c.dx, c.y - c.dy);
    VeBMPEditDrag(&Control, c.x + c.dx, c.y + c.dy);
    ExpectPlacement(SourcePlacements[0], c.after.XOffset, c.after.YOffset, c.after.XSize, c.after.YSize);
    EXPECT_EQ(FMXCursorTag(&Control), c.cursor);
    VeBMPEditUp();
  }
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
