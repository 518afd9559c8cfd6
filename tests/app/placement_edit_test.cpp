// Placing a source as a person does: dragging the placement beyond the model, then editing one of
// the four placement boxes; a mirrored placement (a negative size) in the pane, under the pane's
// keys and mouse, on the 3D view's placement plane and in the bake; and a placement typed without
// Return, which every texture bake takes.
#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "app_fixture.h"
#include "pane_window.h"
#include "platform/number_text.h"
#include "scene_picture.h"
#include "ui/cursors.h"
#include "ui/image_control.h"
#include "ui/spin_box.h"
#include "ui/viewport3d.h"
#include "window_input.h"

namespace {

QToolButton* UpArrowOf(TSpinBox* box) {
  for (QToolButton* b : box->findChildren<QToolButton*>())
    if (b->arrowType() == Qt::UpArrow) return b;
  return nullptr;
}

using PlacementEdit = AppTest;

// Every box shows its placement value to five decimals and holds it exactly.
void ExpectBoxesShow(TMainFrm& w, const TSourcePlacement& P) {
  const std::pair<TSpinBox*, double> boxes[] = {
      {w.SbXOffset, P.XOffset}, {w.SbYOffset, P.YOffset}, {w.SbXSize, P.XSize}, {w.SbYSize, P.YSize}};
  for (const auto& [box, value] : boxes) {
    EXPECT_EQ(box->Value(), value);
    EXPECT_NEAR(box->TypedValue(std::numeric_limits<double>::quiet_NaN()), value, 0.5e-5) << box->Text();
  }
}

TEST_F(PlacementEdit, ADraggedPlacementSurvivesEditsOfTheOtherBoxes) {
  OpenWindow();
  // Zoomed out until the picture is smaller than the pane.
  ZoomPaneOutFully(*W);
  ASSERT_EQ(PaneZoomX, EditScaleMin);

  // The right-middle handle dragged to the right, then the rectangle moved up and left: a size
  // above 2 and two offsets beyond -2, in whole mouse pixels (so with many decimals).
  DragInPane(W->Image1, MouseAt(PanePixel(1, 0)), MouseAt(PanePixel(1.3, 0)));
  DragInPane(W->Image1, MouseAt(PanePixel(1.1, 0.5)), MouseAt(PanePixel(-1.0, -0.6)));
  TSourcePlacement P = SourcePlacements[0];
  ASSERT_NEAR(P.XSize, 2.3, 0.02);
  ASSERT_NEAR(P.XOffset, -3.1, 0.02);
  ASSERT_NEAR(P.YOffset, -2.1, 0.02);
  ASSERT_NE(P.XSize, std::round(P.XSize * 1e5) / 1e5);  // more decimals than a box shows
  ExpectBoxesShow(*W, P);
  RunEventLoop();
  EXPECT_FLOAT_EQ(W->Scene.Plane1->Width, float(P.XSize));

  // The up arrow of "Y Offset:" steps that value only.
  QTest::mouseClick(UpArrowOf(W->SbYOffset), Qt::LeftButton);
  P.YOffset += 0.001;
  EXPECT_TRUE(SamePlacement(SourcePlacements[0], P));
  ExpectBoxesShow(*W, P);

  // Typed text with Return: values within the boxes' ranges are taken, beyond them the nearest
  // bound, no number 0; the values of the boxes whose text was left alone stay exact.
  const struct {
    TSpinBox* TMainFrm::*box;
    const char* text;
    double TSourcePlacement::*value;
    double taken;
  } typed[] = {
      {&TMainFrm::SbXOffset, "-3.5", &TSourcePlacement::XOffset, -3.5},
      {&TMainFrm::SbYSize, "7.25", &TSourcePlacement::YSize, 7.25},
      {&TMainFrm::SbYOffset, "-6", &TSourcePlacement::YOffset, -5},
      {&TMainFrm::SbXOffset, "6", &TSourcePlacement::XOffset, 5},
      {&TMainFrm::SbYOffset, "abc", &TSourcePlacement::YOffset, -5},  // no number: as it was
      {&TMainFrm::SbXSize, "12", &TSourcePlacement::XSize, 10},
      {&TMainFrm::SbXSize, "-3", &TSourcePlacement::XSize, -3},
      {&TMainFrm::SbXSize, "-12", &TSourcePlacement::XSize, -10},
      {&TMainFrm::SbYSize, "-1.5", &TSourcePlacement::YSize, -1.5},
  };
  for (const auto& t : typed) {
    SCOPED_TRACE(t.text);
    TypeInto(W->*t.box, Local(t.text), true);
    P.*t.value = t.taken;
    EXPECT_TRUE(SamePlacement(SourcePlacements[0], P));
    ExpectBoxesShow(*W, P);
  }

  // Return takes over every text that was typed, in any box.
  TypeInto(W->SbYOffset, Local("1.25"), false);
  TypeInto(W->SbXOffset, Local("0.75"), true);
  P.YOffset = 1.25;
  P.XOffset = 0.75;
  EXPECT_TRUE(SamePlacement(SourcePlacements[0], P));
  ExpectBoxesShow(*W, P);
}

QImage ViewPicture(TMainFrm& w) {
  return w.Viewport3D1->RenderToImage().convertToFormat(QImage::Format_RGB32);
}

// Where the front side's view-plane point (u, v) shows in the 3D view: on the placement plane
// (which lies at depth 1, behind the model), or on the front of the unit sphere.
QPoint OnPlane(TMainFrm& w, double u, double v) {
  return ScenePixel(*w.Viewport3D1, w.Scene.Camera1, QVector3D(float(u), float(v), 1));
}
QPoint OnSphere(TMainFrm& w, double u, double v) {
  const float depth = -float(std::sqrt(1 - u * u - v * v));
  return ScenePixel(*w.Viewport3D1, w.Scene.Camera1, QVector3D(float(u), float(v), depth));
}

struct Sample {
  double u, v;
  char tint;
};

// A source whose first column (row) is green and last magenta, placed on the front side with a
// negative X Size (Y Size): the picture is mirrored inside its frame in the pane and on the 3D
// placement plane, and the bake puts the colours where the pane shows them.
TEST_F(PlacementEdit, ANegativeSizeMirrorsThePictureInsideItsFrame) {
  DepthMapWidth = 512;
  OpenWindow();
  ASSERT_TRUE(W->Viewport3D1->HasOpenGL());
  ZoomPaneOutFully(*W);

  const struct {
    const char* name;
    bool across;  // the two colours side by side (else one above the other)
    TSourcePlacement placement;
    // Near the frame's edges, off the model: seen on the pane and on the placement plane.
    Sample edges[2];
    // On the model's front: seen on the pane and, after the bake, on the sphere.
    Sample model[2];
  } cases[] = {
      {"X Size -2: the first column at the right edge", true, {1.6, -1.5, -2, 2},
       {{1.4, 0.15, 'G'}, {-0.25, -1.35, 'M'}}, {{0.85, -0.2, 'G'}, {0.1, -0.3, 'M'}}},
      {"Y Size -2: the first row at the bottom edge", false, {-1.5, 1.6, 2, -2},
       {{0.15, 1.4, 'G'}, {-1.35, -0.25, 'M'}}, {{-0.2, 0.85, 'G'}, {-0.3, 0.1, 'M'}}},
      {"X Size -1.55, within the box's range", true, {1.6, -1.5, -1.55, 2},
       {{1.45, 0.2, 'G'}, {0.2, -1.35, 'M'}}, {{0.9, -0.2, 'G'}, {0.3, -0.3, 'M'}}},
      {"both sizes -2, split across", true, {1.6, 0.5, -2, -2},
       {{1.4, 0.15, 'G'}, {-0.25, -1.35, 'M'}}, {{0.85, -0.2, 'G'}, {0.1, -0.3, 'M'}}},
      {"both sizes -2, split down", false, {0.5, 1.6, -2, -2},
       {{0.15, 1.4, 'G'}, {-1.35, -0.25, 'M'}}, {{-0.2, 0.85, 'G'}, {-0.3, 0.1, 'M'}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh start each time: no source (so that the pane first shows the frame alone) and
    // empty layers.
    W->AcSourceReset->trigger();
    W->AcTextureReset->trigger();
    const TSourcePlacement& P = c.placement;
    TypePlacement(*W, P);
    ASSERT_TRUE(SamePlacement(SourcePlacements[0], P));
    RunEventLoop();
    const QImage empty = PanePicture(*W);

    const std::string name = "split" + std::to_string(n++) + ".png";
    AnswerFileDialog(SaveSplitImage(files, name, 0xFF00FF00, 0xFFFF00FF, c.across));
    W->AcSourceOpen->trigger();
    RunEventLoop();
    const QImage pane = PanePicture(*W);

    // The frame's pixels (with its handles) stay where they were; nothing of the picture lies
    // outside them.
    const QRectF frame =
        QRectF(PanePixel(P.XOffset, P.YOffset), PanePixel(P.XOffset + P.XSize, P.YOffset + P.YSize)).normalized();
    const QRect around = frame.toAlignedRect().adjusted(-6, -6, 6, 6);
    ASSERT_TRUE(pane.rect().contains(around));
    int outside = 0;
    for (int y = 0; y < pane.height(); ++y)
      for (int x = 0; x < pane.width(); ++x)
        outside += !around.contains(x, y) && pane.pixel(x, y) != empty.pixel(x, y);
    EXPECT_EQ(outside, 0);

    const QImage before = ViewPicture(*W);
    for (const Sample& s : c.edges) {
      SCOPED_TRACE(testing::Message() << "edge " << s.u << "," << s.v);
      EXPECT_EQ(TintAround(pane, PanePixel(s.u, s.v).toPoint()), s.tint);
      const QPoint p = OnPlane(*W, s.u, s.v);
      ASSERT_TRUE(before.rect().adjusted(3, 3, -3, -3).contains(p));
      EXPECT_EQ(TintAround(before, p), s.tint);
    }
    for (const Sample& s : c.model) {
      SCOPED_TRACE(testing::Message() << "model " << s.u << "," << s.v);
      EXPECT_EQ(TintAround(pane, PanePixel(s.u, s.v).toPoint()), s.tint);
      EXPECT_EQ(TintAround(before, OnSphere(*W, s.u, s.v)), '-');  // nothing baked yet
    }

    Activate();
    QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);
    RunEventLoop();
    ASSERT_TRUE(Textures[0]->Tx[0].b);
    const QImage baked = ViewPicture(*W);
    for (const Sample& s : c.model) {
      SCOPED_TRACE(testing::Message() << "baked " << s.u << "," << s.v);
      EXPECT_EQ(TintAround(baked, OnSphere(*W, s.u, s.v)), s.tint);
    }
  }
}

// The cursor the pane shows with the mouse resting over pixel p (no button held).
int CursorOver(TMainFrm& w, QPointF p) {
  QMouseEvent move(QEvent::MouseMove, p, w.Image1->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w.Image1, &move);
  return FMXCursorTag(w.Image1);
}

// A photo opened, X Size -1.5 and X Offset 0.75 typed, Return: mirrored in its frame. The pane's
// keys, a move by mouse and a handle drag keep it mirrored and change only what they touch; a
// click inside grabs it, and the corners' cursors point along the corners as drawn.
TEST_F(PlacementEdit, AMirroredPlacementStaysMirroredUnderThePanesKeysAndMouse) {
  OpenWindow();
  ZoomPaneOutFully(*W);
  AnswerFileDialog(SaveSplitImage(files, "photo.png", 0xFF00FF00, 0xFFFF00FF));
  W->AcSourceOpen->trigger();
  RunEventLoop();
  TypeInto(W->SbXSize, Local("-1.5"), false);
  TypeInto(W->SbXOffset, Local("0.75"), true);
  TSourcePlacement P = SourcePlacements[0];
  ASSERT_TRUE(SamePlacement(P, {0.75, -1, -1.5, 2}));

  // The photo's first column (green) at the frame's right edge, its last (magenta) at the left;
  // the boxes show the placement.
  auto expectMirrored = [this](const char* after) {
    SCOPED_TRACE(after);
    const TSourcePlacement& Q = SourcePlacements[0];
    const QImage pane = PanePicture(*W);
    const double v = Q.YOffset + Q.YSize / 2;
    EXPECT_EQ(TintAround(pane, PanePixel(Q.XOffset - 0.1, v).toPoint()), 'G');
    EXPECT_EQ(TintAround(pane, PanePixel(Q.XOffset + Q.XSize + 0.1, v).toPoint()), 'M');
    ExpectBoxesShow(*W, Q);
  };
  expectMirrored("Return");

  // Right arrow, Shift+Left, Ctrl+Right: the offset moves, the size keeps its sign.
  W->Image1->setFocus();
  QTest::keyClick(W->Image1, Qt::Key_Right);
  P.XOffset += 0.001;
  EXPECT_TRUE(SamePlacement(SourcePlacements[0], P));
  QTest::keyClick(W->Image1, Qt::Key_Left, Qt::ShiftModifier);
  P.XOffset -= 0.01;
  EXPECT_TRUE(SamePlacement(SourcePlacements[0], P));
  QTest::keyClick(W->Image1, Qt::Key_Right, Qt::ControlModifier);
  P.XSize += 0.0001;
  EXPECT_TRUE(SamePlacement(SourcePlacements[0], P));
  expectMirrored("keys");

  // Hovering: the corners drawn top left and top right, and inside.
  EXPECT_EQ(CursorOver(*W, MouseAt(PanePixel(P.XOffset + P.XSize, P.YOffset))), 15);
  EXPECT_EQ(CursorOver(*W, MouseAt(PanePixel(P.XOffset, P.YOffset))), 16);
  EXPECT_EQ(CursorOver(*W, MouseAt(PanePixel(0.2, 0.2))), 14);

  // A move by mouse from inside: the frame follows, the sizes stay exactly.
  DragInPane(W->Image1, MouseAt(PanePixel(0.2, 0.2)), MouseAt(PanePixel(0.0, 0.4)));
  const TSourcePlacement& M = SourcePlacements[0];
  EXPECT_EQ(M.XSize, P.XSize);
  EXPECT_EQ(M.YSize, P.YSize);
  EXPECT_NEAR(M.XOffset, P.XOffset - 0.2, 2 / PaneZoomX);
  EXPECT_NEAR(M.YOffset, P.YOffset + 0.2, 2 / PaneZoomX);
  expectMirrored("a move by mouse");

  // The handle on the edge drawn right (XOffset) dragged further right: that edge follows the
  // mouse, the left one stays, and the vertical values are untouched.
  P = SourcePlacements[0];
  const QPointF grab = MouseAt(PanePixel(P.XOffset, P.YOffset + P.YSize / 2));
  EXPECT_EQ(CursorOver(*W, grab), 18);
  DragInPane(W->Image1, grab, grab + QPointF(0.15 * PaneZoomX, 0));
  const TSourcePlacement& H = SourcePlacements[0];
  EXPECT_NEAR(H.XOffset, P.XOffset + 0.15, 1e-6);
  EXPECT_NEAR(H.XOffset + H.XSize, P.XOffset + P.XSize, 1e-12);
  EXPECT_EQ(H.YOffset, P.YOffset);
  EXPECT_EQ(H.YSize, P.YSize);
  expectMirrored("a handle drag");
  SaveScreenshot(*W, "mirrored-placement");
}

// X Size typed without Return is what every texture bake takes, as Return would: Ctrl+B,
// Texture > Bake and the Bake button; the box and the pane keep showing it.
TEST_F(PlacementEdit, EveryTextureBakeTakesThePlacementTypedWithoutReturn) {
  DepthMapWidth = 512;
  OpenWindow();
  AnswerFileDialog(SaveSplitImage(files, "photo.png", 0xFF00FF00, 0xFFFF00FF));
  W->AcSourceOpen->trigger();
  RunEventLoop();
  auto bake = [this] {
    Activate();
    QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);
    RunEventLoop();
  };
  // The front layer with X Size 1.5 and with 2, each entered with Return.
  const QString typed = Local("1.5");
  TypeInto(W->SbXSize, typed, true);
  ASSERT_EQ(SourcePlacements[0].XSize, 1.5);
  bake();
  const Bitmap withReturn = Textures[0]->Tx[0].bmp;
  TypeInto(W->SbXSize, "2", true);
  bake();
  ASSERT_FALSE(Textures[0]->Tx[0].bmp == withReturn);

  const struct {
    const char* name;
    std::function<void()> start;
  } paths[] = {
      {"Ctrl+B", [this] { QTest::keyClick(W->SbXSize->Edit(), Qt::Key_B, Qt::ControlModifier); }},
      {"Texture > Bake", [this] { ClickMenuItem(W->menuBar(), "Texture", W->AcTextureBake); }},
      {"the Bake button", [this] { QTest::mouseClick(W->BtBake, Qt::LeftButton); }},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    TypeInto(W->SbXSize, "2", true);
    W->AcTextureReset->trigger();
    TypeInto(W->SbXSize, typed, false);
    ASSERT_EQ(SourcePlacements[0].XSize, 2);
    Activate();
    W->SbXSize->Edit()->setFocus();
    path.start();
    RunEventLoop();
    EXPECT_EQ(SourcePlacements[0].XSize, 1.5);
    EXPECT_EQ(W->SbXSize->Text(), typed.toStdString());
    EXPECT_TRUE(Textures[0]->Tx[0].b);
    EXPECT_TRUE(Textures[0]->Tx[0].bmp == withReturn);
  }

  // Nothing typed: a bake keeps the placement as it is, also before the boxes have caught up with
  // a change (they are refilled when the pane is drawn at the next idle pass).
  W->AcSourceReset->trigger();
  ASSERT_EQ(W->SbXSize->Value(), 1.5);
  W->AcTextureBake->trigger();
  EXPECT_EQ(SourcePlacements[0].XSize, 2);
  EXPECT_TRUE(messages.empty());
}

}  // namespace
