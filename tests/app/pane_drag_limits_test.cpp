// Placing a source at the ends of its range, as a person does in the window: an edge, a corner or
// the whole picture dragged beyond where the placement may go stops there and leaves the other
// edge where it was, plain or mirrored, across and down; the keys stop likewise; and a collapsed
// placement widened by its handle comes the right way round to the right and mirrored to the left.
#include <QString>
#include <QTest>
#include <cmath>
#include <string>

#include "app_fixture.h"
#include "pane_window.h"
#include "ui/spin_box.h"
#include "window_input.h"

namespace {

using PaneDragLimits = AppTest;

// What the box shows for a value with at most five decimals, under the user's locale.
std::string Shown(double value) { return Local(QString::number(value).toStdString()).toStdString(); }

void ExpectPlacementShown(TMainFrm& w, const TSourcePlacement& P) {
  EXPECT_TRUE(SamePlacement(SourcePlacements[0], P))
      << SourcePlacements[0].XOffset << " " << SourcePlacements[0].YOffset << " "
      << SourcePlacements[0].XSize << " " << SourcePlacements[0].YSize;
  EXPECT_EQ(w.SbXOffset->Text(), Shown(P.XOffset));
  EXPECT_EQ(w.SbYOffset->Text(), Shown(P.YOffset));
  EXPECT_EQ(w.SbXSize->Text(), Shown(P.XSize));
  EXPECT_EQ(w.SbYSize->Text(), Shown(P.YSize));
}

// Zoomed out (127.5 pixels a unit), the mouse goes 400 pixels (3.1 units) beyond a handle or 1600
// pixels (12.5 units, far past the pane's border): each time further than the placement may go. A
// mirrored placement has its offset's edge on the right (at the bottom).
TEST_F(PaneDragLimits, AnEdgeDraggedPastALimitStopsThereAndTheOtherEdgeStays) {
  OpenWindow();
  ZoomPaneOutFully(*W);
  ASSERT_EQ(PaneZoomX, EditScaleMin);
  const struct {
    const char* name;
    TSourcePlacement start;
    double u, v;    // the view-plane point pressed: a handle, or inside
    double dx, dy;  // the mouse's travel in pixels
    TSourcePlacement after;
  } drags[] = {
      {"left edge past X Size 10: the right edge stays at 8.5", {-1, -1, 9.5, 2}, -1, 0, -400, 0,
       {-1.5, -1, 10, 2}},
      {"left edge past X Offset -5: the right edge stays at 1", {-1, -1, 2, 2}, -1, 0, -1600, 0,
       {-5, -1, 6, 2}},
      {"mirrored, right edge past X Size -10", {1, -1, -9.5, 2}, 1, 0, 400, 0, {1.5, -1, -10, 2}},
      {"mirrored, right edge past X Offset 5", {1, -1, -2, 2}, 1, 0, 1600, 0, {5, -1, -6, 2}},
      {"top edge past Y Size 10", {-1, -1, 2, 9.5}, 0, -1, 0, -400, {-1, -1.5, 2, 10}},
      {"top edge past Y Offset -5", {-1, -1, 2, 2}, 0, -1, 0, -1600, {-1, -5, 2, 6}},
      {"mirrored, bottom edge past Y Size -10", {-1, 1, 2, -9.5}, 0, 1, 0, 400, {-1, 1.5, 2, -10}},
      {"mirrored, bottom edge past Y Offset 5", {-1, 1, 2, -2}, 0, 1, 0, 1600, {-1, 5, 2, -6}},
      {"top left corner past X Size 10 and Y Offset -5", {-1, -1, 9.5, 2}, -1, -1, -400, -1600,
       {-1.5, -5, 10, 6}},
      {"mirrored bottom right corner past both sizes", {1, 1, -9.5, -9.5}, 1, 1, 400, 400,
       {1.5, 1.5, -10, -10}},
      {"right edge past X Size 10: the left edge stays", {-1, -1, 2, 2}, 1, 0, 1600, 0, {-1, -1, 10, 2}},
      {"the whole picture past both offsets keeps its size", {-1, -1, 2, 2}, 0, 0.5, 1600, -1600,
       {5, -5, 2, 2}},
  };
  for (const auto& d : drags) {
    SCOPED_TRACE(d.name);
    TypePlacement(*W, d.start);
    ASSERT_TRUE(SamePlacement(SourcePlacements[0], d.start));
    RunEventLoop();
    const QPointF from = MouseAt(PanePixel(d.u, d.v));
    DragInPane(W->Image1, from, from + QPointF(d.dx, d.dy));
    ExpectPlacementShown(*W, d.after);
  }

  // The keys stop at the limits too, the size's keys (with Control) keeping the offset's edge.
  const struct {
    const char* name;
    TSourcePlacement start;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    TSourcePlacement after;
  } keys[] = {
      {"Ctrl+Shift+Right at X Size 9.995", {-1, -1, 9.995, 2}, Qt::Key_Right,
       Qt::ControlModifier | Qt::ShiftModifier, {-1, -1, 10, 2}},
      {"Ctrl+Shift+Up at Y Size -9.995", {-1, 1, 2, -9.995}, Qt::Key_Up,
       Qt::ControlModifier | Qt::ShiftModifier, {-1, 1, 2, -10}},
      {"Shift+Left at X Offset -4.995", {-4.995, -1, 2, 2}, Qt::Key_Left, Qt::ShiftModifier,
       {-5, -1, 2, 2}},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    TypePlacement(*W, k.start);
    W->Image1->setFocus();
    QTest::keyClick(W->Image1, k.key, k.modifiers);
    QTest::keyClick(W->Image1, k.key, k.modifiers);
    ExpectPlacementShown(*W, k.after);
  }
}

// A two-colour photo (green first, magenta last) on a placement of size 0 across or down, whose
// handle is dragged 100 pixels one way or the other; and one narrower than a pixel, which widens
// towards the mouse the way round it was.
TEST_F(PaneDragLimits, ACollapsedPlacementWidenedByItsHandleComesTheRightWayRoundOrMirrored) {
  OpenWindow();
  ZoomPaneOutFully(*W);
  const double w = 100 / PaneZoomX;  // 100 pixels in units
  const struct {
    const char* name;
    bool across;  // the colours side by side and the placement collapsed across (else down)
    TSourcePlacement start;
    double u, v, dx, dy;
    TSourcePlacement after;  // to a pixel
    char firstTint;          // left (top) of the widened picture
  } cases[] = {
      {"X Size 0 widened to the right", true, {0, -1, 0, 2}, 0, 0, 100, 0, {0, -1, w, 2}, 'G'},
      {"X Size 0 widened to the left", true, {0, -1, 0, 2}, 0, 0, -100, 0, {0, -1, -w, 2}, 'M'},
      {"Y Size 0 widened down", false, {-1, 0, 2, 0}, 0, 0, 0, 100, {-1, 0, 2, w}, 'G'},
      {"Y Size 0 widened up", false, {-1, 0, 2, 0}, 0, 0, 0, -100, {-1, 0, 2, -w}, 'M'},
      {"X Size 0.002 widened to the left", true, {0, -1, 0.002, 2}, 0, 0, -100, 0,
       {-w, -1, 0.002 + w, 2}, 'G'},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerFileDialog(SaveSplitImage(files, "split" + std::to_string(n++) + ".png", 0xFF00FF00,
                                    0xFFFF00FF, c.across));
    W->AcSourceOpen->trigger();
    TypePlacement(*W, c.start);
    RunEventLoop();
    const QPointF from = MouseAt(PanePixel(c.u, c.v));
    DragInPane(W->Image1, from, from + QPointF(c.dx, c.dy));
    RunEventLoop();

    const TSourcePlacement& P = SourcePlacements[0];
    const double pixel = 1 / PaneZoomX;
    EXPECT_NEAR(P.XOffset, c.after.XOffset, pixel);
    EXPECT_NEAR(P.YOffset, c.after.YOffset, pixel);
    EXPECT_NEAR(P.XSize, c.after.XSize, pixel);
    EXPECT_NEAR(P.YSize, c.after.YSize, pixel);
    TSpinBox* size = c.across ? W->SbXSize : W->SbYSize;
    EXPECT_EQ(size->Text()[0] == '-', (c.across ? c.after.XSize : c.after.YSize) < 0) << size->Text();

    // A quarter in from either end of the widened picture, on the model.
    const QImage pane = PanePicture(*W);
    const double offset = c.across ? P.XOffset : P.YOffset, extent = c.across ? P.XSize : P.YSize;
    const double first = std::min(offset, offset + extent) + std::abs(extent) / 4;
    const double last = std::max(offset, offset + extent) - std::abs(extent) / 4;
    const QPoint atFirst = (c.across ? PanePixel(first, 0) : PanePixel(0, first)).toPoint();
    const QPoint atLast = (c.across ? PanePixel(last, 0) : PanePixel(0, last)).toPoint();
    EXPECT_EQ(TintAround(pane, atFirst), c.firstTint);
    EXPECT_EQ(TintAround(pane, atLast), c.firstTint == 'G' ? 'M' : 'G');
  }
  SaveScreenshot(*W, "collapsed-placement-widened");
}

}  // namespace
