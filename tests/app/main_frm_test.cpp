// The main window driven as a person drives it: menus and shortcuts, the settings panel's boxes,
// the viewport's mouse, the pane's keys, wheel and drops.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "app/draw_dlg.h"
#include "app/texture_dlg.h"
#include "app_fixture.h"
#include "scene_picture.h"
#include "support/quadrants.h"
#include "window_input.h"
#include "imaging/image_files.h"
#include "platform/image_codec.h"
#include "ui/image_control.h"
#include "ui/side_button.h"
#include "ui/spin_box.h"
#include "ui/viewport3d.h"

namespace {

// The widget that gets the mouse at p: the deepest child there.
QWidget* MouseTarget(QWidget* w, QPoint p) {
  QWidget* c = w->childAt(p);
  return c ? c : w;
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = MouseTarget(w, p);
  const QPoint local = target->mapFrom(w, p);
  QMouseEvent e(type, QPointF(local), target->mapToGlobal(QPointF(local)), button, buttons, modifiers);
  QApplication::sendEvent(target, &e);
}

// Press at from, move to to, release there, all with the left button.
void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
  SendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
  SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

void Wheel(QWidget* w, QPoint p, int delta) {
  QWidget* target = MouseTarget(w, p);
  const QPoint local = target->mapFrom(w, p);
  QWheelEvent e(QPointF(local), target->mapToGlobal(QPointF(local)), QPoint(), QPoint(0, delta),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &e);
}

std::string CornerModelObj(const TempDir& dir) {
  const std::string path = dir.File("tri.obj");
  WriteTextFile(path, "v 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
  return path;
}

// Where the point (u, v) of the placement plane's picture (0..1 across and down) shows in the
// viewport.
QPoint PlanePixel(TMainFrm& w, float u, float v) {
  const TPlane& plane = *w.Scene.Plane1;
  QMatrix4x4 sized = ToQMatrix(plane.AbsoluteMatrix());
  sized.scale(plane.Width, plane.Height, 1);
  return ScenePixel(*w.Viewport3D1, w.Scene.Camera1, sized.map(QVector3D(u - 0.5f, v - 0.5f, 0)));
}

using MainWindow = AppTest;

TEST_F(MainWindow, StartsOnTheSphereWithTheStatusBarFilled) {
  OpenWindow(files.File("missing.obj"));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(W->CS.Count, 1);
  EXPECT_EQ(W->CS.CS[0].name, "Sphere");
  EXPECT_EQ(TxCount, 1);
  EXPECT_EQ(W->StatusBarLabel1->text(), "Model: ");
  EXPECT_EQ(W->StatusBarLabel4->text(), "Size:512x512");
  EXPECT_EQ(W->windowTitle(), "VELUNE4");
}

TEST_F(MainWindow, ActionsAndShortcutsFollowTheSide) {
  DepthMapWidth = 512;
  SelfShadow = 0;
  AOValue = 0;
  OpenWindow();
  EXPECT_TRUE(W->AcTextureBake->isEnabled());
  EXPECT_FALSE(W->AcTextureBakeShadow->isEnabled());
  EXPECT_TRUE(W->AcSourceOpen->isEnabled());
  EXPECT_TRUE(W->AcSourceSave->isEnabled());
  EXPECT_FALSE(W->AcSourceRotate->isEnabled());  // no source image yet
  EXPECT_TRUE(W->GbBakeType->isVisible());
  EXPECT_FALSE(W->GbShadeValue->isVisible());

  QTest::keyClick(W, Qt::Key_D, Qt::ControlModifier);  // Bake Shadow is off here
  RunEventLoop();
  EXPECT_FALSE(Textures[0]->Tx[6].b);

  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  RunEventLoop();
  EXPECT_TRUE(ShadowSide);
  EXPECT_EQ(VeDir, 0);
  EXPECT_FALSE(W->AcTextureBake->isEnabled());
  EXPECT_TRUE(W->AcTextureBakeShadow->isEnabled());
  EXPECT_FALSE(W->AcSourceOpen->isEnabled());
  EXPECT_FALSE(W->AcSourceSave->isEnabled());
  EXPECT_EQ(W->BtBake->text(), "Bake Shadow");
  EXPECT_TRUE(W->GbShadeValue->isVisible());
  EXPECT_FALSE(W->Scene.Plane1->Visible);

  QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);  // Bake is off on the shadow side
  RunEventLoop();
  EXPECT_FALSE(Textures[0]->Tx[0].b);
  QTest::keyClick(W, Qt::Key_D, Qt::ControlModifier);
  RunEventLoop();
  EXPECT_TRUE(Textures[0]->Tx[6].b);

  QTest::mouseClick(W->SideBtn[3], Qt::LeftButton);
  RunEventLoop();
  EXPECT_FALSE(ShadowSide);
  EXPECT_EQ(VeDir, 3);
  EXPECT_EQ(W->BtBake->text(), "Bake");
  EXPECT_TRUE(W->SideBtn[3]->Highlighted());
  EXPECT_FALSE(W->BtShadow->Highlighted());
  EXPECT_TRUE(W->Scene.Plane1->Visible);
  EXPECT_FLOAT_EQ(W->Scene.Dummy2->RotationAngle.Y, 180);
}

TEST_F(MainWindow, NumberBoxesTakeTypedTextOnReturnOrTheBakeButton) {
  RotateY = -30;
  DepthMapWidth = 512;
  BakeType = 1;
  OpenWindow();
  EXPECT_EQ(W->SbRotY->Text(), "30");
  TypeInto(W->SbRotY, "45", true);
  EXPECT_EQ(RotateY, -45);
  RunEventLoop();
  EXPECT_FALSE(W->isUpdateModel);  // the idle pass rebuilt the view

  W->SbShadow->SetValue(12.5);
  EXPECT_EQ(SelfShadow, 13);
  W->SbShadow->SetValue(12.4);
  EXPECT_EQ(SelfShadow, 12);

  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  RunEventLoop();
  TypeInto(W->SbShadow, Local("12.5"), true);  // a fraction rounds half away from zero
  EXPECT_EQ(SelfShadow, 13);
  EXPECT_EQ(W->SbShadow->Text(), "13");
  TypeInto(W->SbAORd, "abc", false);
  TypeInto(W->SbKa, "xyz", false);
  SelfShadow = 0;
  AOValue = 0;
  QTest::mouseClick(W->BtBake, Qt::LeftButton);  // takes every box's text, then bakes
  RunEventLoop();
  // Letters are no number: the boxes keep their values and show them again.
  EXPECT_EQ(AOWidth, 25);
  EXPECT_EQ(W->SbAORd->Text(), "25");
  EXPECT_EQ(Ka, 0.9);
  EXPECT_EQ(W->SbKa->Text(), Local("0.9").toStdString());
}

TEST_F(MainWindow, PlacementBoxesShowThePlacementAndAnEditKeepsTheOtherValues) {
  OpenWindow();
  SourcePlacements[0] = {-1, -1, 3, 2};
  W->Image1Update();
  EXPECT_EQ(W->SbXSize->Value(), 3);
  TypeInto(W->SbYOffset, "0.5", true);
  EXPECT_EQ(SourcePlacements[0].XSize, 3);
  EXPECT_EQ(SourcePlacements[0].YOffset, 0.5);
  EXPECT_EQ(SourcePlacements[0].XOffset, -1);
}

// The 3D view's placement plane shows the current side's source at half opacity, and follows a
// new source, a flip, a turn, a change of side and Source > Reset. Colours are read from the
// rendered view beside the sphere, each channel within 6 of the source over the silver background.
TEST_F(MainWindow, ThePlacementPlaneShowsTheSourceOfTheSide) {
  OpenWindow();
  ASSERT_TRUE(W->Viewport3D1->HasOpenGL());
  // The camera two wheel steps back, and a quarter of the view plane (-2 .. 0 both ways) for the
  // placement, so that most of the plane shows beside the sphere in the narrow view.
  const QPoint c = W->Viewport3D1->rect().center();
  Wheel(W->Viewport3D1, c, -120);
  Wheel(W->Viewport3D1, c, -120);
  const auto placeInCorner = [this] {
    TypeInto(W->SbXOffset, "-2", false);
    TypeInto(W->SbYOffset, "-2", false);
    TypeInto(W->SbXSize, "2", false);
    TypeInto(W->SbYSize, "2", true);
    RunEventLoop();
  };
  placeInCorner();
  ASSERT_EQ(SourcePlacements[0].XOffset, -2);
  ASSERT_EQ(SourcePlacements[0].YSize, 2);
  // Three points of the plane off the sphere: upper left, upper right, lower left of its picture.
  const QPointF A(0.2, 0.4), B(0.8, 0.2), C(0.2, 0.8);
  const auto shows = [this](QPointF at, QRgb colour) {
    RunEventLoop();
    const QImage view = W->Viewport3D1->RenderToImage().convertToFormat(QImage::Format_RGB32);
    return NearColour(view, PlanePixel(*W, float(at.x()), float(at.y())), colour);
  };
  const QRgb white = OverSilver(0xFFFFFFFF, 0.5), magenta = OverSilver(0xFFFF00FF, 0.5);
  const QRgb red = OverSilver(0xFFFF0000, 0.5), blue = OverSilver(0xFF0000FF, 0.5);
  const QRgb green = OverSilver(0xFF00FF00, 0.5);
  EXPECT_TRUE(shows(A, white));  // no source yet

  AnswerFileDialog(SaveSplitImage(files, "magenta.png", 0xFFFF00FF, 0xFFFF00FF));
  W->AcSourceOpen->trigger();
  for (QPointF at : {A, B, C}) EXPECT_TRUE(shows(at, magenta)) << at.x() << "," << at.y();

  // A red and blue source: its halves lie side by side, a flip swaps them, a turn stacks them.
  AnswerFileDialog(SaveSplitImage(files, "halves.png", 0xFFFF0000, 0xFF0000FF));
  W->AcSourceOpen->trigger();
  ASSERT_TRUE(shows(A, red) || shows(A, blue));
  const QRgb first = shows(A, red) ? red : blue, second = first == red ? blue : red;
  EXPECT_TRUE(shows(B, second));
  EXPECT_TRUE(shows(C, first));
  W->AcSourceFilpHorizontal->trigger();
  EXPECT_TRUE(shows(A, second));
  EXPECT_TRUE(shows(B, first));
  W->AcSourceRotate->trigger();
  const QRgb top = shows(A, red) ? red : blue;
  EXPECT_TRUE(shows(B, top));
  EXPECT_TRUE(shows(C, top == red ? blue : red));

  // The right side has a plane of its own, seen when the camera is turned with it.
  QTest::mouseClick(W->SideBtn[1], Qt::LeftButton);
  placeInCorner();
  Drag(W->Viewport3D1, c, c - QPoint(90, 0));
  ASSERT_FLOAT_EQ(W->Scene.DummyY->RotationAngle.Y, -90);
  EXPECT_TRUE(shows(A, white));
  AnswerFileDialog(SaveSplitImage(files, "green.png", 0xFF00FF00, 0xFF00FF00));
  W->AcSourceOpen->trigger();
  EXPECT_TRUE(shows(A, green));

  // Back to the front: its turned picture again; Source > Reset empties it (and resets the
  // placement, which goes back to the corner).
  QTest::mouseClick(W->SideBtn[0], Qt::LeftButton);
  Drag(W->Viewport3D1, c, c + QPoint(90, 0));
  EXPECT_TRUE(shows(A, top));
  EXPECT_TRUE(shows(C, top == red ? blue : red));
  W->AcSourceReset->trigger();
  placeInCorner();
  EXPECT_TRUE(shows(A, white));
  EXPECT_TRUE(shows(C, white));
}

TEST_F(MainWindow, ThePlaneHoldsABigSourceAtTheSizeItShowsAndASmallOneAsItIs) {
  OpenWindow();
  ASSERT_GE(W->Viewport3D1->MaxTextureSize(), 2048) << "the view's OpenGL is not up";
  const Bitmap& plane = W->Scene.PlaneTextureMaterialSource->Texture();

  SaveImageFile(files.File("big.png"), QuadrantBitmap(3000, 1500, kRed, kGreen, kBlue, kYellow));
  AnswerFileDialog(files.File("big.png"));
  W->AcSourceOpen->trigger();
  RunEventLoop();
  EXPECT_EQ(SourceBitmaps[0].Width(), 3000);  // the bake's, full size
  EXPECT_EQ(SourceBitmaps[0].Height(), 1500);
  EXPECT_EQ(plane.Width(), 2048);
  EXPECT_EQ(plane.Height(), 1024);
  EXPECT_EQ(QuadrantMiddles(plane), (std::array{kRed, kGreen, kBlue, kYellow}));

  Bitmap photo(512, 384);
  std::mt19937 noise{7};
  for (std::size_t i = 0; i < photo.ByteCount(); ++i) photo.Bits()[i] = i % 4 == 3 ? 255 : std::uint8_t(noise());
  SaveImageFile(files.File("photo.png"), photo);
  AnswerFileDialog(files.File("photo.png"));
  W->AcSourceOpen->trigger();
  RunEventLoop();
  ASSERT_EQ(SourceBitmaps[0].Width(), 512);
  EXPECT_TRUE(plane == SourceBitmaps[0]);
}

TEST_F(MainWindow, WithoutOpenGLTheViewShowsItsWholeNoticeWrapped) {
  TViewport3D::SetOpenGLDisabledForTesting(true);
  OpenWindow();
  TViewport3D::SetOpenGLDisabledForTesting(false);
  ASSERT_FALSE(W->Viewport3D1->HasOpenGL());
  const QString notice = W->Viewport3D1->Message();
  EXPECT_EQ(notice, "No 3D view: this system offers no OpenGL 3.3 core profile.");
  SaveScreenshot(*W, "no_opengl");
  // The notice's ink: every pixel of the view that is not its silver background.
  const QImage view = W->Viewport3D1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QRect ink;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x)
      if (view.pixel(x, y) != qRgb(0xC0, 0xC0, 0xC0)) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  // At this size the sentence is wider than the view: it shows whole, clear of every edge (a
  // notice cut off runs into both sides), on more than one line.
  const QFontMetrics metrics(W->Viewport3D1->findChild<QLabel*>()->font());
  EXPECT_GT(metrics.horizontalAdvance(notice), view.width());
  EXPECT_GT(ink.left(), 0);
  EXPECT_LT(ink.right(), view.width() - 1);
  EXPECT_GT(ink.top(), 0);
  EXPECT_LT(ink.bottom(), view.height() - 1);
  EXPECT_GT(ink.height(), metrics.height());
}

TEST_F(MainWindow, TextureSizeEmptiesEveryLayer) {
  OpenWindow();
  Textures[0]->Tx[2].b = true;
  W->AcTextureSize1024->trigger();
  EXPECT_EQ(TxWidth, 1024);
  EXPECT_FALSE(Textures[0]->Tx[2].b);
  EXPECT_EQ(Textures[0]->Tx[2].bmp.Width(), 1024);
  EXPECT_EQ(W->StatusBarLabel4->text(), "Size:1024x1024");
  RunEventLoop();
  EXPECT_TRUE(W->AcTextureSize1024->isChecked());
  EXPECT_FALSE(W->AcTextureSize0512->isChecked());
}

TEST_F(MainWindow, TextureOpenPreselectsGroupZeroAndTheCurrentLayer) {
  OpenWindow();
  for (const auto& [side, layer] : {std::pair{6, 6}, std::pair{3, 3}}) {
    W->SideBtnXClick(side);
    int shownLayer = -1;
    int shownRow = -1;
    const auto answer = WhenModal([&](QDialog&) {
      shownLayer = TextureDlg->CrLayer;
      shownRow = TextureDlg->ListBox1->currentRow();
      QTest::mouseClick(TextureDlg->Button2, Qt::LeftButton);  // Cancel
    });
    W->AcTextureOpen->trigger();
    EXPECT_EQ(shownLayer, layer);
    EXPECT_EQ(shownRow, 0);
  }
  EXPECT_TRUE(fileRequests.empty());  // cancelled before the file dialog
}

// Texture > Open with the chosen group Ctrl+clicked away: OK is not available and Return does
// nothing; choosing a group makes OK available again, and the picture goes into it.
TEST_F(MainWindow, TextureOpenWaitsForAGroup) {
  OpenWindow();
  const std::string picture = files.File("p.png");
  SaveImageFile(picture, QuadrantPhoto());
  struct {
    bool okWithout = true, openAfterReturn = false, okWith = false;
  } seen;
  const auto answer = WhenModal([&seen](QDialog& dialog) {
    QListWidget& list = *TextureDlg->ListBox1;
    const QPoint group = list.visualItemRect(list.item(0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, group);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    seen.okWithout = TextureDlg->Button1->isEnabled();
    QTest::keyClick(&list, Qt::Key_Return);
    seen.openAfterReturn = dialog.isVisible();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, group);
    seen.okWith = TextureDlg->Button1->isEnabled();
    QTest::mouseClick(TextureDlg->Button1, Qt::LeftButton);
  });
  AnswerFileDialog(picture);
  W->AcTextureOpen->trigger();
  EXPECT_FALSE(seen.okWithout);
  EXPECT_TRUE(seen.openAfterReturn);
  EXPECT_TRUE(seen.okWith);
  EXPECT_EQ(fileRequests.size(), 1u);
  EXPECT_TRUE(Textures[0]->Tx[VeDir].b);
  EXPECT_EQ(W->StatusBarLabel2->toolTip(), "Texture: p.png");
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindow, TemplatesTakeTheChosenFiltersExtension) {
  OpenWindow();
  AnswerFileDialog(files.File("a.tga"), 1);
  W->AcSourceSave->trigger();
  AnswerFileDialog(files.File("b"), 2);
  W->AcSourceSave->trigger();
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"a.png", "b.tga"}));
  Bitmap b;
  LoadImageFile(files.File("a.png"), b);
  EXPECT_EQ(b.Width(), 255);
  EXPECT_EQ(W->StatusBarLabel3->text(), "Source: b.tga");
  EXPECT_EQ(fileRequests[0].Title, "Save Source Texture");
  EXPECT_EQ(fileRequests[0].Filter, "PNG File|*.png|TGA File|*.tga");
}

// Texture > Save where no file can be made: the box names the file the person chose, and why.
TEST_F(MainWindow, AFailedTextureSaveNamesTheChosenFile) {
  OpenWindow();
  struct Case {
    std::string chosen, reason;
  };
  WriteTextFile(files.File("plain"), "not a folder");
  std::vector<Case> cases = {{files.File("gone/tex.png"), "No such file or directory"},
                             {files.File("plain/tex.psd"), "Not a directory"}};
  const std::string readOnly = files.File("read-only");
  std::filesystem::create_directory(readOnly);
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (geteuid() != 0) cases.push_back({readOnly + "/tex.tga", "Permission denied"});  // root writes anywhere
  for (const Case& c : cases) {
    messages.clear();
    AnswerFileDialog(c.chosen);
    W->AcTextureSave->trigger();
    ASSERT_EQ(messages.size(), 1u) << c.chosen;
    EXPECT_EQ(messages[0], "The texture could not be saved: Cannot create file \"" + c.chosen + "\": " + c.reason);
    EXPECT_EQ(W->StatusBarLabel2->text(), "Texture: ");
  }
  EXPECT_TRUE(std::filesystem::is_empty(readOnly));
  EXPECT_EQ(files.Entries().size(), 2u);  // "plain" and "read-only" only
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

TEST_F(MainWindow, ViewportOrbitsPansAndZoomsFromThePress) {
  OpenWindow();
  QWidget* view = W->Viewport3D1;
  const QPoint c = view->rect().center();
  Drag(view, c, c + QPoint(90, 0));
  EXPECT_FLOAT_EQ(W->Scene.DummyY->RotationAngle.Y, 90);
  Drag(view, c, c + QPoint(0, 30));
  EXPECT_FLOAT_EQ(W->Scene.DummyX->RotationAngle.X, -30);
  EXPECT_FLOAT_EQ(W->Scene.DummyLY->RotationAngle.Y, 0);  // Lens Light off: the light stays

  W->CbLensLight->setChecked(true);
  Drag(view, c, c + QPoint(10, 0));
  EXPECT_FLOAT_EQ(W->Scene.DummyLY->RotationAngle.Y, 100);
  EXPECT_FLOAT_EQ(W->Scene.DummyLX->RotationAngle.X, -30);

  Drag(view, c, c + QPoint(150, 0), Qt::ShiftModifier);  // pan: 1/150 unit per pixel at distance 5
  EXPECT_NEAR(W->Scene.Camera1->Position.X, -1.0, 1e-6);

  // From the start distance the tenth step away reaches the far limit, the eighth towards the near.
  W->Scene.Camera1->Position.Z = -5;
  for (int i = 0; i < 9; ++i) Wheel(view, c, -120);
  EXPECT_GT(W->Scene.Camera1->Position.Z, -20.0f);
  Wheel(view, c, -120);
  EXPECT_EQ(W->Scene.Camera1->Position.Z, -20.0f);
  W->Scene.Camera1->Position.Z = -5;
  const float nearer[] = {-4.25f, -3.6125f, -3.0706f, -2.6100f, -2.2185f, -1.8857f, -1.6029f, -1.5f};
  for (float expected : nearer) {
    Wheel(view, c, 120);
    EXPECT_NEAR(W->Scene.Camera1->Position.Z, expected, 1e-4);
  }
}

TEST_F(MainWindow, ADropOfOneModelOpensItAndADropOfTwoDoesNothing) {
  OpenWindow();
  const std::string model = CornerModelObj(files);
  Drop(W->Viewport3D1, {model, model});
  EXPECT_EQ(W->StatusBarLabel1->text(), "Model: ");
  Drop(W->Viewport3D1, {model});
  EXPECT_EQ(W->StatusBarLabel1->text(), "Model: tri.obj");
  EXPECT_EQ(W->CS.CS[0].c, 1);
}

TEST_F(MainWindow, PaneKeysNudgeThePlacementAndZoom) {
  OpenWindow();
  W->Image1->setFocus();
  const TSourcePlacement start = SourcePlacements[0];
  QTest::keyClick(W->Image1, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(SourcePlacements[0].YOffset, start.YOffset - 0.01);
  QTest::keyClick(W->Image1, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(SourcePlacements[0].XSize, start.XSize + 0.0001);
  QTest::keyClick(W->Image1, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(SourcePlacements[0].XSize, start.XSize + 0.0001 - 0.01);
  QTest::keyClick(W->Image1, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(SourcePlacements[0].YOffset, start.YOffset - 0.01 + 0.001);
  const double zoom = PaneZoomX;
  QTest::keyClick(W->Image1, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(PaneZoomX, zoom * EditScaleFactor);
  QTest::keyClick(W->Image1, Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(PaneZoomX, zoom * EditScaleFactor / EditScaleFactor);
}

// A key pressed and released as the X server delivers it: Qt's key, the modifiers, the text typed.
void TypeKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(w, &release);
}

TEST_F(MainWindow, PaneKeysAreKeysNotCharacters) {
  OpenWindow();
  W->Image1->setFocus();
  ASSERT_TRUE(W->Image1->hasFocus());
  const TSourcePlacement start = SourcePlacements[0];
  const double zoom = PaneZoomX;
  // Characters whose codes equal those of the arrow keys (0x7B .. 0x7E) and of the minus key
  // (0x1B, Ctrl+[), and a "+" key of its own, change nothing.
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
  } characters[] = {{Qt::Key_BraceLeft, shift, "{"},  {Qt::Key_AsciiTilde, shift, "~"},
                    {Qt::Key_Bar, shift, "|"},        {Qt::Key_BraceRight, shift, "}"},
                    {Qt::Key_BracketLeft, ctrl, "\x1b"}, {Qt::Key_Plus, ctrl, "+"}};
  for (const auto& c : characters) {
    TypeKey(W->Image1, c.key, c.modifiers, c.text);
    const TSourcePlacement& P = SourcePlacements[0];
    EXPECT_TRUE(P.XOffset == start.XOffset && P.YOffset == start.YOffset && P.XSize == start.XSize &&
                P.YSize == start.YSize)
        << c.text.toStdString();
    EXPECT_EQ(PaneZoomX, zoom) << c.text.toStdString();
  }

  // The minus and equal keys zoom with Shift held too (Qt reports "_" and "+"), as do the keypad's.
  TypeKey(W->Image1, Qt::Key_Underscore, ctrl | shift, "_");
  EXPECT_DOUBLE_EQ(PaneZoomX, zoom * EditScaleFactor);
  TypeKey(W->Image1, Qt::Key_Plus, ctrl | shift, "+");
  EXPECT_DOUBLE_EQ(PaneZoomX, zoom);
  TypeKey(W->Image1, Qt::Key_Plus, ctrl | Qt::KeypadModifier, "+");
  EXPECT_DOUBLE_EQ(PaneZoomX, zoom * EditScaleFactor);
  TypeKey(W->Image1, Qt::Key_Minus, ctrl | Qt::KeypadModifier, "-");
  EXPECT_DOUBLE_EQ(PaneZoomX, zoom);
  TypeKey(W->Image1, Qt::Key_Right, shift, "");
  EXPECT_DOUBLE_EQ(SourcePlacements[0].XOffset, start.XOffset + 0.01);
}

TEST_F(MainWindow, PaneWheelZoomsOnEveryThirdEventAndDropsTakeOneImage) {
  OpenWindow();
  const QPoint c = W->Image1->rect().center();
  QCursor::setPos(W->Image1->mapToGlobal(c));
  const double zoom = PaneZoomX;
  Wheel(W->Image1, c, 120);
  Wheel(W->Image1, c, 120);
  EXPECT_EQ(PaneZoomX, zoom);
  Wheel(W->Image1, c, 120);
  EXPECT_NE(PaneZoomX, zoom);

  Bitmap img(8, 4);
  img.Clear(0xFFFF0000);
  SaveImageFile(files.File("red.png"), img);
  Drop(W->Image1, {files.File("red.png"), files.File("red.png")});
  EXPECT_EQ(SourceBitmaps[0].Width(), 0);
  Drop(W->Image1, {files.File("red.png")});
  EXPECT_EQ(SourceBitmaps[0].Width(), 8);
  EXPECT_EQ(W->StatusBarLabel3->text(), "Source: red.png");
  RunEventLoop();
  EXPECT_TRUE(W->AcSourceRotate->isEnabled());
}

TEST_F(MainWindow, ThePanePopupMenuEndsThePress) {
  OpenWindow();
  const QPoint c = W->Image1->rect().center();
  QTest::mousePress(W->Image1, Qt::RightButton, {}, c);
  EXPECT_EQ(W->MouseDown, 1);
  ASSERT_TRUE(W->PopupMenu1->isVisible());
  W->PopupMenu1->close();  // the release went to the menu
  EXPECT_EQ(W->MouseDown, 0);
}

TEST_F(MainWindow, ThePaneKeepsItsSilhouetteWhileABakeOwnsTheDepthMap) {
  UseLongShadeBakeSettings();
  OpenWindow();
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  const Bitmap before = SilhouetteBitmap;
  TOBJStates other;
  CSReset(other, nullptr);
  CSMaximize(other);
  for (TObjFace& f : other.CS[0].f)
    for (TDbl3D& v : f.v) v[0] *= 0.5;  // a narrower model: another silhouette
  bool kept = false;
  const auto answer = WhenModal([&](QDialog&) {
    VeBmpDisp(other, *W->Image1, 777);  // a drawing during the bake
    kept = SilhouetteBitmap == before;
    QTest::mouseClick(DrawDlg->BtCancel, Qt::LeftButton);
  });
  W->AcTextureBakeShadow->trigger();
  EXPECT_TRUE(kept);
  VeBmpDisp(other, *W->Image1, 777);  // after it, the drawing builds its silhouette again
  EXPECT_FALSE(SilhouetteBitmap == before);
}

TEST_F(MainWindow, ASourceThatIsNoImageIsReportedAndChangesNothing) {
  OpenWindow();
  WriteTextFile(files.File("broken.png"), "not a picture");
  AnswerFileDialog(files.File("broken.png"));
  W->AcSourceOpen->trigger();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(SourceBitmaps[0].Width(), 0);
  EXPECT_EQ(W->StatusBarLabel3->text(), "Source: ");
  EXPECT_FALSE(W->isUpdateImage1);
}

TEST_F(MainWindow, ALongModelNameIsShortenedToTheLabel) {
  const std::string longName = files.File(std::string(60, 'm') + ".obj");
  WriteTextFile(longName, ReadTextFile(CornerModelObj(files)));
  OpenWindow(longName);
  const QString shown = W->StatusBarLabel1->text();
  EXPECT_TRUE(shown.startsWith("Model: mmm"));
  EXPECT_TRUE(shown.endsWith("..."));
  EXPECT_LE(QFontMetrics(W->StatusBarLabel1->font()).horizontalAdvance(shown), 120);
}

TEST_F(MainWindow, SettingsChangedInThePanelSurviveARestart) {
  OpenWindow();
  W->SbAORt->SetValue(40);
  W->CbLensLight->setChecked(true);
  CloseWindow();
  ResetSettingsToDefaults();
  OpenWindow();
  EXPECT_EQ(AOValue, 40);
  EXPECT_EQ(W->SbAORt->Value(), 40);
  EXPECT_TRUE(W->CbLensLight->isChecked());
}

// The specular exponent keeps the setting's range, 0 to 50: Kp=20 in Setup.ini shows as 20 and is
// written back as 20; 10 typed into the box stays 10, the arrow key steps by 1, and a number beyond
// 50 becomes 50.
TEST_F(MainWindow, TheSpecularExponentKeepsTheSettingsRange) {
  std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
  WriteTextFile(SettingsFile(), "[Shading]\nKp=20\n");
  OpenWindow();
  EXPECT_EQ(Kp, 20);
  EXPECT_EQ(W->SbKp->Text(), "20");
  ClickMenuItem(W->menuBar(), "File", W->AcFileExit);
  CloseWindow();
  EXPECT_NE(ReadTextFile(SettingsFile()).find("\nKp=20\n"), std::string::npos);

  ResetSettingsToDefaults();
  OpenWindow();
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  RunEventLoop();
  TypeInto(W->SbKp, "10", true);
  EXPECT_EQ(Kp, 10);
  EXPECT_EQ(W->SbKp->Text(), "10");
  QTest::keyClick(W->SbKp->Edit(), Qt::Key_Up);
  EXPECT_EQ(Kp, 11);
  TypeInto(W->SbKp, "60", true);
  EXPECT_EQ(Kp, 50);
  EXPECT_EQ(W->SbKp->Text(), "50");
  TypeInto(W->SbKp, "10", true);
  ClickMenuItem(W->menuBar(), "File", W->AcFileExit);
  CloseWindow();
  EXPECT_NE(ReadTextFile(SettingsFile()).find("\nKp=10\n"), std::string::npos);
}

TEST_F(MainWindow, AQuietWindowUsesNoProcessorTime) {
  OpenWindow();
  RunEventLoop(200);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  RunEventLoop(1000);
  getrusage(RUSAGE_SELF, &after);
  auto ms = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
  };
  // A loop that kept waking up would take most of the second.
  EXPECT_LT(ms(after) - ms(before), 100.0);
}

}  // namespace
