// Whole workflows of a person new to the editor, through the real main window: open a model from
// the command line, place photos and bake them, shade, cancel, save, reopen, restart.
#include <QAction>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "app/draw_dlg.h"
#include "app/sumi_dlg.h"
#include "app/texture_dlg.h"
#include "app_fixture.h"
#include "window_input.h"
#include "platform/image_codec.h"
#include "platform/os_paths.h"
#include "ui/image_control.h"
#include "ui/side_button.h"
#include "ui/spin_box.h"
#include "ui/picture_compare.h"
#include "ui/viewport3d.h"

namespace {

// Joins the build-time corpus directory and rel with "/", so "obj/assimp/spider.obj" becomes
// VELUNE_CORPUS_DIR + "/obj/assimp/spider.obj"; nothing checks that the file exists, so tests that
// use it begin with SKIP_WITHOUT_CORPUS().
std::string Corpus(const std::string& rel) { return std::string(VELUNE_CORPUS_DIR) + "/" + rel; }

// A missing corpus directory makes the corpus tests skip rather than fail.
bool HaveCorpus() { return std::filesystem::is_directory(VELUNE_CORPUS_DIR); }

// A bare if, to be used as a statement at the start of a test body; GTEST_SKIP() returns from the
// test, so nothing after it runs.
#define SKIP_WITHOUT_CORPUS() \
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus at " << VELUNE_CORPUS_DIR

// The layer names of a PSD file as ImageMagick reads them (empty when identify is missing).
std::string PsdLayerNames(const std::string& path) {
  std::string names;
  // The '%l,' format prints each image's label followed by a comma, so the unnamed merged image
  // gives a leading comma, as in ",Base,0,1,Grid,"; stderr is dropped, so a missing identify
  // yields no output.
  FILE* p = popen(("identify -format '%l,' '" + path + "' 2>/dev/null").c_str(), "r");
  // A failed popen also gives the empty string, which the caller takes as "cannot check".
  if (!p) return names;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p)) names += buffer;
  // Closes the pipe and waits for identify; its exit status is not looked at.
  pclose(p);
  return names;
}

// How many of the layer's texels hold a colour (alpha above 0).
int PaintedTexels(const Bitmap& layer) {
  int n = 0;
  const BitmapData map = layer.Map();
  for (int y = 0; y < layer.Height(); ++y)
    for (int x = 0; x < layer.Width(); ++x) n += map.PixelAt(x, y)[3] > 0;
  return n;
}

// Painted texels of one layer over every texture of the set.
int PaintedTexelsOfLayer(int layer) {
  int n = 0;
  // Sums one layer index over all TxCount texture groups, e.g. layer 0 for the texels a bake wrote
  // into Tx[0].
  for (int g = 0; g < TxCount; ++g) n += PaintedTexels(Textures[g]->Tx[layer].bmp);
  return n;
}

// A drag with the left button in the 3D view (its picture lets the mouse through to it).
void DragInView(QWidget* view, QPoint from, QPoint to) {
  auto send = [view](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
    QMouseEvent e(type, QPointF(p), view->mapToGlobal(QPointF(p)), b, bs, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // Unlike DragInPane, there is one move straight to the end point; the events are sent
  // synchronously to the view.
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

using Workflow = AppTest;

TEST_F(Workflow, ACorpusModelFromTheCommandLineIsShownAndNamed) {
  SKIP_WITHOUT_CORPUS();
  OpenWindow(Corpus("obj/assimp/spider.obj"));
  EXPECT_EQ(W->StatusBarLabel1->text(), "Model: spider.obj");
  // Holds only for a model with more than one group, where the set of textures follows the model's
  // groups.
  EXPECT_EQ(TxCount, W->CS.Count);
  EXPECT_GT(W->CS.Count, 1);
  // The view is shrunk to the size the reference picture was taken at; the event loop lets the
  // resize and repaint land before rendering.
  W->Viewport3D1->resize(200, 150);
  RunEventLoop();
  EXPECT_TRUE(MatchesReference(W->Viewport3D1->RenderToImage(), "workflow_spider_start"));
}

TEST_F(Workflow, PhotosArePlacedBakedSavedAndReopened) {
  SKIP_WITHOUT_CORPUS();
  OpenWindow(Corpus("obj/assimp/spider.obj"));
  const int groups = TxCount;
  ASSERT_GT(groups, 1);

  // Source > Open a photo for the front.
  AnswerFileDialog(Corpus("obj/assimp/drkwood2.jpg"));
  W->AcSourceOpen->trigger();
  ASSERT_EQ(SourceBitmaps[0].Width(), 768);
  EXPECT_EQ(W->StatusBarLabel3->toolTip(), "Source: drkwood2.jpg");
  EXPECT_EQ(fileRequests.back().Title, "Load Source Texture");

  // Drag the bottom-right corner inwards, move the rectangle, nudge it with the arrow keys.
  RunEventLoop();
  // Moving the bottom-right corner by 0.5 on each axis gives the expected size 1.5, which fits a
  // placement that started 2 wide at offset -1.
  DragInPane(W->Image1, PanePixel(1, 1), PanePixel(0.5, 0.5));
  EXPECT_NEAR(SourcePlacements[0].XSize, 1.5, 0.02);
  EXPECT_NEAR(SourcePlacements[0].YSize, 1.5, 0.02);
  // Dragging the inside of the rectangle by 0.25 moves it: -1 + 0.25 = -0.75.
  DragInPane(W->Image1, PanePixel(0, 0), PanePixel(0.25, 0.25));
  EXPECT_NEAR(SourcePlacements[0].XOffset, -0.75, 0.02);
  W->Image1->setFocus();
  const double x = SourcePlacements[0].XOffset;
  // One Left arrow nudges the offset by 0.001, and the spin box shows the same value.
  QTest::keyClick(W->Image1, Qt::Key_Left);
  EXPECT_DOUBLE_EQ(SourcePlacements[0].XOffset, x - 0.001);
  EXPECT_EQ(W->SbXOffset->Value(), SourcePlacements[0].XOffset);
  RunEventLoop();
  // The 3D placement plane follows the placement's width once the event loop has run.
  EXPECT_FLOAT_EQ(W->Scene.Plane1->Width, float(SourcePlacements[0].XSize));

  // Texture > Bake under "Sunrays".
  W->AcTextureBake->trigger();
  for (int g = 0; g < groups; ++g) ASSERT_TRUE(Textures[g]->Tx[0].b) << g;
  const int sunrays = PaintedTexelsOfLayer(0);
  EXPECT_GT(sunrays, 1000);

  // "X-ray" from the right, with another photo.
  QTest::mouseClick(W->RbBakeType1, Qt::LeftButton, {}, QPoint(8, W->RbBakeType1->height() / 2));
  EXPECT_EQ(BakeType, 1);
  QTest::mouseClick(W->SideBtn[1], Qt::LeftButton);
  AnswerFileDialog(Corpus("obj/assimp/wal67ar_small.jpg"));
  W->AcSourceOpen->trigger();
  // The window is activated first so that the Ctrl+B shortcut reaches it.
  Activate();
  QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);
  ASSERT_TRUE(Textures[0]->Tx[1].b);
  EXPECT_GT(PaintedTexelsOfLayer(1), 1000);
  RunEventLoop();
  SaveScreenshot(*W, "photos-baked");

  // Texture > Save as PNG, TGA and PSD: one file per texture group.
  for (const char* name : {"spider.png", "spider.tga", "spider.psd"}) {
    AnswerFileDialog(files.File(name));
    W->AcTextureSave->trigger();
  }
  // Each format writes one file per group, so three formats give 3 x groups files, named like
  // "spider-00.psd".
  EXPECT_EQ(files.Entries().size(), 3u * groups);
  EXPECT_EQ(W->StatusBarLabel2->toolTip(), "Texture: spider.psd");
  const std::string layers = PsdLayerNames(files.File("spider-00.psd"));
  if (!layers.empty()) {
    EXPECT_EQ(layers, ",Base,0,1,Grid,");  // the merged image first, without a name
  }
  Bitmap saved;
  // The PNG export holds the merged texture, compared byte for byte.
  LoadImageFile(files.File("spider-00.png"), saved);
  EXPECT_EQ(saved, Textures[0]->MeargedBitmap32(false));

  // Texture > Open the PNG into the top layer of group 0.
  const auto answer = WhenModal([](QDialog&) {
    QTest::mouseClick(TextureDlg->SideBtn[5], Qt::LeftButton);
    QTest::mouseClick(TextureDlg->Button1, Qt::LeftButton);
  });
  AnswerFileDialog(files.File("spider-00.png"));
  W->AcTextureOpen->trigger();
  ASSERT_TRUE(Textures[0]->Tx[5].b);
  EXPECT_EQ(Textures[0]->Tx[5].bmp, saved);
  EXPECT_EQ(W->StatusBarLabel2->toolTip(), "Texture: spider-00.png");
  EXPECT_TRUE(messages.empty());
}

TEST_F(Workflow, ShadingThenSumiOnTheShadowSide) {
  DepthMapWidth = 512;
  OpenWindow();
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  W->CbShading->setCurrentIndex(2);
  W->CbLighting->setCurrentIndex(1);
  W->SbShadow->SetValue(100);
  W->SbAORt->SetValue(50);
  W->SbAONm->SetValue(5);
  EXPECT_EQ(ShadingType, 2);
  EXPECT_EQ(LightingType, 1);
  // The shading bake writes layer 6, which is kept to show that the cancelled Sumi run left it
  // untouched.
  W->AcTextureBakeShadow->trigger();
  ASSERT_TRUE(Textures[0]->Tx[6].b);
  const Bitmap shaded = Textures[0]->Tx[6].bmp;

  // With shading index 3, pressing Bake first shows a dialog, whose title is recorded by the
  // handler.
  W->CbShading->setCurrentIndex(3);  // "Sumi": "Aging Metal" asks first
  std::string title;
  auto cancel = WhenModal([&title](QDialog& d) {
    title = d.windowTitle().toStdString();
    QTest::mouseClick(SumiDlg->BtnCancel, Qt::LeftButton);
  });
  QTest::mouseClick(W->BtBake, Qt::LeftButton);
  EXPECT_EQ(title, "Aging Metal");
  EXPECT_EQ(Textures[0]->Tx[6].bmp, shaded);  // nothing started

  // Confirming the same dialog lets the bake run, so layer 6 now differs from the earlier shading.
  auto ok = WhenModal([](QDialog&) { QTest::mouseClick(SumiDlg->BtnOK, Qt::LeftButton); });
  QTest::mouseClick(W->BtBake, Qt::LeftButton);
  EXPECT_NE(Textures[0]->Tx[6].bmp, shaded);
  RunEventLoop();
  SaveScreenshot(*W, "sumi-baked");
}

TEST_F(Workflow, ALongBakeIsCancelledAndTheNextOneWorks) {
  // Long settings keep the worker busy long enough for Cancel to land during the bake.
  UseLongShadeBakeSettings();
  OpenWindow();
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  bool closedUnderRunningWorker = false;
  auto cancel = WhenModal([&](QDialog& d) {
    QTest::mouseClick(DrawDlg->BtCancel, Qt::LeftButton);
    // The dialog stays until its worker has ended.
    closedUnderRunningWorker = !d.isVisible() && DrawDlg->Busy();
  });
  QElapsedTimer clock;
  clock.start();
  W->AcTextureBakeShadow->trigger();
  // The cancelled bake must end within 5 seconds, well short of the long bake's run.
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_FALSE(closedUnderRunningWorker);
  EXPECT_FALSE(DrawDlg->Busy());
  EXPECT_FALSE(DrawDlg->isVisible());

  // The editor goes on: a short bake runs to its end.
  W->SbAORt->SetValue(0);
  W->SbShadow->SetValue(0);
  W->AcTextureBakeShadow->trigger();
  EXPECT_TRUE(Textures[0]->Tx[6].b);
  EXPECT_GT(PaintedTexels(Textures[0]->Tx[6].bmp), 0);
}

TEST_F(Workflow, ABrokenModelGivesOneMessageAndTheSphere) {
  OpenWindow();
  Bitmap photo(16, 16);
  photo.Clear(0xFF3366CC);
  // A source photo is loaded first so that the test can check it survives each failed model load.
  SaveImageFile(files.File("photo.png"), photo);
  AnswerFileDialog(files.File("photo.png"));
  W->AcSourceOpen->trigger();

  const std::string truncatedObj = files.File("truncated.obj");
  // A face with five indices over three vertices, and a vertex line cut off after one number.
  WriteTextFile(truncatedObj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 3 4 5\nv 1 ");
  const std::string invalidDae = files.File("invalid.dae");
  // Unclosed COLLADA elements.
  WriteTextFile(invalidDae, "<COLLADA><library_geometries><geometry id=\"g\"><mesh>");
  for (const std::string& model : {truncatedObj, invalidDae}) {
    // Cleared per model so that each failed load is held to exactly one message and the sphere
    // stays the model.
    messages.clear();
    AnswerFileDialog(model);
    W->AcFileOpen->trigger();
    EXPECT_EQ(messages.size(), 1u) << model;
    EXPECT_EQ(W->CS.CS[0].name, "Sphere") << model;
    EXPECT_EQ(SourceBitmaps[0].Width(), 16);  // the source stays
  }
  EXPECT_EQ(fileRequests.back().Title, "Load Object File / Sculpted Prim File");
}

TEST_F(Workflow, SizeAndPanelSettingsSurviveARestart) {
  OpenWindow();
  // Marked as baked so that the size change can be seen to clear the flag.
  Textures[0]->Tx[0].b = true;
  W->AcTextureSize1024->trigger();
  EXPECT_FALSE(Textures[0]->Tx[0].b);
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  W->CbLighting->setCurrentIndex(3);
  W->SbKs->SetValue(0.35);
  W->SbRotZ->SetValue(45);
  CloseWindow();

  // After the reset, the reopened window can show these values only from the Setup.ini written
  // when it closed.
  ResetSettingsToDefaults();
  OpenWindow();
  EXPECT_EQ(W->StatusBarLabel4->text(), "Size:1024x1024");
  EXPECT_EQ(W->CbLighting->currentText(), "Cook-Torrance");
  EXPECT_EQ(W->SbKs->Value(), 0.35);
  EXPECT_EQ(W->SbRotZ->Text(), "45");
  EXPECT_TRUE(std::filesystem::exists(config.Path() + "/ZAREN PROJECT/" + ExecutableBaseName() + "/Setup.ini"));
}

TEST_F(Workflow, SavingTwiceUnderOneNameKeepsBothFiles) {
  OpenWindow();
  AnswerFileDialog(files.File("tex.png"));
  W->AcTextureSave->trigger();
  EXPECT_TRUE(messages.empty());
  // Saving again under an existing name writes "tex_001.png" beside it, reports that name in one
  // message and shows it in the status bar.
  AnswerFileDialog(files.File("tex.png"));
  W->AcTextureSave->trigger();
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"tex.png", "tex_001.png"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("tex_001.png"), std::string::npos) << messages[0];
  EXPECT_EQ(W->StatusBarLabel2->toolTip(), "Texture: tex_001.png");
}

TEST_F(Workflow, APhotoAndLightFromAboveOnTheSphere) {
  SKIP_WITHOUT_CORPUS();
  OpenWindow();
  // A fixed window size for the screenshot taken further down.
  W->resize(1200, 720);
  RunEventLoop();
  AnswerFileDialog(Corpus("obj/assimp/drkwood2.jpg"));
  W->AcSourceOpen->trigger();
  W->AcTextureBake->trigger();
  ASSERT_GT(PaintedTexels(Textures[0]->Tx[0].bmp), 10000);

  // The light from the upper right: turn the view there, let the light take its angles, turn back.
  QWidget* view = W->Viewport3D1;
  const QPoint c = view->rect().center();
  Activate();
  DragInView(view, c, c + QPoint(-80, 30));
  QTest::mouseClick(W->BtLight, Qt::LeftButton);
  DragInView(view, c, c + QPoint(60, -20));
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  W->CbShading->setCurrentIndex(2);
  W->CbLighting->setCurrentIndex(1);
  W->SbKa->SetValue(0.35);
  W->SbKd->SetValue(0.8);
  W->SbKs->SetValue(0.4);
  W->SbKp->SetValue(1);
  W->AcTextureBakeShadow->trigger();
  ASSERT_TRUE(Textures[0]->Tx[6].b);
  // Turning the grid off clears MeshTexure, so the reference shows the texture alone.
  W->AcTextureGrid->trigger();  // the texture without its grid
  EXPECT_FALSE(MeshTexure);
  RunEventLoop();
  SaveScreenshot(*W, "main-window");

  W->Viewport3D1->resize(200, 150);
  RunEventLoop();
  EXPECT_TRUE(MatchesReference(W->Viewport3D1->RenderToImage(), "workflow_sphere_photo_shaded"));
}

}  // namespace
