/*
 * Checks the viewport widget from outside: a one-line message in place of drawing when OpenGL is
 * off, off-screen pictures that follow the widget's size and background colour, and mouse, wheel
 * and drop input reaching the handlers in `Events`. Each test builds its own viewport, so no scene
 * or state is shared between them.
 */
#include "ui/viewport3d.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

namespace {

TEST(Viewport3D, WithoutOpenGLShowsAOneLineMessageAndKeepsWorking) {
  // The switch only affects viewports constructed while it is set, so it is cleared at once;
  // `later` below relies on that to get OpenGL back.
  TViewport3D::SetOpenGLDisabledForTesting(true);
  TViewport3D view;
  TViewport3D::SetOpenGLDisabledForTesting(false);
  EXPECT_FALSE(view.HasOpenGL());
  EXPECT_EQ(view.MaxTextureSize(), 0);
  const QString message = view.Message();
  EXPECT_TRUE(message.contains("OpenGL 3.3")) << message.toStdString();
  EXPECT_FALSE(message.contains('\n'));
  const QLabel* label = view.findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), message);
  // The scene is still kept and changed; only nothing is drawn.
  TCamera* camera = view.Root().AddNew<TCamera>();
  // The scene still takes a camera and a repaint without OpenGL, and the label stays up in place
  // of a picture.
  view.Camera = camera;
  view.resize(120, 90);
  view.show();
  view.Repaint();
  QApplication::processEvents();
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(view.RenderToImage().isNull());
  // Viewports made afterwards have OpenGL again.
  TViewport3D later;
  EXPECT_TRUE(later.HasOpenGL()) << later.Message().toStdString();
  EXPECT_TRUE(later.Message().isEmpty());
}

TEST(Viewport3D, RendersItsSizeWithTheBackgroundColour) {
  TViewport3D view;
  ASSERT_TRUE(view.HasOpenGL()) << view.Message().toStdString();
  view.resize(90, 70);
  view.Color = 0xFF336699;
  EXPECT_EQ(view.MaxTextureSize(), 0);  // unknown until the view's OpenGL comes up
  QImage image = view.RenderToImage();  // without a camera: the background only
  EXPECT_GE(view.MaxTextureSize(), 1024);  // what every OpenGL 3.3 driver takes at least
  ASSERT_EQ(image.size(), QSize(90, 70));
  // (45, 35) is the centre of the 90 x 70 picture; converting to RGB32 drops alpha, so only the
  // 0x33, 0x66, 0x99 channels of the colour are compared.
  EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32).pixel(45, 35), qRgb(0x33, 0x66, 0x99));
  // Rendering again after a resize shows the picture follows the current size rather than the
  // first one.
  view.resize(40, 30);
  EXPECT_EQ(view.RenderToImage().size(), QSize(40, 30));
}

struct Recorded {
  std::vector<std::string> calls;
};

TEST(Viewport3D, MouseGoesToTheHandlersAndStaysWhileAButtonIsHeld) {
  TViewport3D view;
  view.resize(100, 80);
  Recorded r;
  // Each handler records a string of its arguments (button as int, Shift flag, whole-pixel
  // coordinates) so that order and values can be checked by text.
  view.Events.OnMouseDown = [&](TMouseButton b, TShiftState s, float x, float y) {
    r.calls.push_back("down " + std::to_string(int(b)) + " " + std::to_string(s.Shift) + " " +
                      std::to_string(int(x)) + "," + std::to_string(int(y)));
  };
  view.Events.OnMouseMove = [&](TShiftState, float x, float y) {
    r.calls.push_back("move " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  };
  view.Events.OnMouseUp = [&](TMouseButton b, TShiftState, float x, float y) {
    r.calls.push_back("up " + std::to_string(int(b)) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  };
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Through the window, as the system delivers them: the picture must not take them.
  QWindow* window = view.windowHandle();
  // (150, -30) lies outside the 100 x 80 view, so the move and the release still reaching the
  // handlers shows the view keeps the mouse while the right button is held.
  QTest::mousePress(window, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
  QTest::mouseMove(window, QPoint(150, -30));  // outside the viewport, button still held
  QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, QPoint(150, -30));
  // The window system may add its own moves, so the calls are searched rather than counted; only
  // the release has to come last.
  ASSERT_GE(r.calls.size(), 3u);
  EXPECT_NE(std::find(r.calls.begin(), r.calls.end(), "down 1 1 10,20"), r.calls.end());
  EXPECT_NE(std::find(r.calls.begin(), r.calls.end(), "move 150,-30"), r.calls.end());
  EXPECT_EQ(r.calls.back(), "up 1 150,-30");
}

// Drops come from the window system's drag manager; the overrides are called as it calls them.
struct DropTarget : TViewport3D {
  using TViewport3D::dragEnterEvent;
  using TViewport3D::dropEvent;
};

TEST(Viewport3D, WheelAndDropReachTheirHandlers) {
  DropTarget view;
  int delta = 0;
  std::vector<std::string> dropped;
  view.Events.OnMouseWheel = [&](TShiftState, int d) { delta = d; };
  view.Events.OnDragDrop = [&](const std::vector<std::string>& files) { dropped = files; };
  view.resize(100, 80);
  // An angle delta of (0, -120) is one wheel notch; the handler gets the vertical delta unchanged.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_EQ(delta, -120);
  EXPECT_TRUE(view.acceptDrops());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/a.obj"), QUrl::fromLocalFile("/tmp/b.obj")});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // The event starts out refused, so `isAccepted` afterwards can only come from `dragEnterEvent`.
  enter.setAccepted(false);
  view.dragEnterEvent(&enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  view.dropEvent(&drop);
  // Local-file URLs reach the handler as plain paths, in the order they were dropped.
  EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/a.obj", "/tmp/b.obj"}));
}

}  // namespace
