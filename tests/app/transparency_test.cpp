// A half-transparent cut-out, as other programs save it, through the real window: whatever file
// holds it, it bakes to the straight blend of its colour over what lies below (its soft edge and
// the padded rim of the baked area included), the pane and the 3D view show it in its own colours,
// and layers that hold it are saved and opened again byte for byte.
#include <QAction>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "app_fixture.h"
#include "imaging/tga_psd_test_util.h"
#include "pane_window.h"
#include "scene_picture.h"
#include "ui/image_control.h"
#include "ui/viewport3d.h"

namespace {

using tgapsd_test::HaveImageMagick;
using tgapsd_test::PixelString;
using tgapsd_test::Quote;

constexpr TAlphaColor kCutOutRed = 0xFFDC1E1Eu;  // 220, 30, 30
// The cut-out's half-transparent red at the pane's opacity 0.5.
constexpr double kShownOpacity = 128 / 255.0 * 0.5;

// side x side of red at alpha 128, the outer four rings fading to 0 (alpha 96, 64, 32, 0): a
// cut-out with a soft edge, whose fully transparent pixels hold black as many programs store them.
Bitmap CutOut(int side) {
  Bitmap b(side, side);
  const BitmapData m = b.Map(MapAccess::Write);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int ring = std::min({x, y, side - 1 - x, side - 1 - y});
      const int alpha = std::min(ring, 4) * 32;
      if (alpha > 0) m.SetPixel(x, y, (kCutOutRed & 0x00FFFFFFu) | TAlphaColor(alpha) << 24);
    }
  return b;
}

// The picture written by ImageMagick into path, in the kind its extension names.
void WriteWithImageMagick(const Bitmap& picture, const std::string& path) {
  const std::string raw = path + ".rgba";
  WriteTextFile(raw, PixelString(picture));
  const std::string size = std::to_string(picture.Width()) + "x" + std::to_string(picture.Height());
  // A JPEG at full quality without colour subsampling keeps a flat colour.
  const std::string options = path.ends_with(".jpg") ? " -quality 100 -sampling-factor 1x1" : "";
  const std::string command =
      "convert -size " + size + " -depth 8 rgba:" + Quote(raw) + options + " " + Quote(path) + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::remove(raw.c_str());
}

// The picture as an 8-bit palette PNG whose palette carries the alpha (tRNS), as Qt writes it.
void WritePalettePng(const Bitmap& picture, const std::string& path) {
  QList<QRgb> palette;
  const BitmapData m = picture.Map();
  auto colour = [&m](int x, int y) {
    const std::uint8_t* p = m.PixelAt(x, y);
    return qRgba(p[0], p[1], p[2], p[3]);
  };
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (!palette.contains(colour(x, y))) palette.push_back(colour(x, y));
  QImage indexed(picture.Width(), picture.Height(), QImage::Format_Indexed8);
  indexed.setColorTable(palette);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) indexed.setPixel(x, y, uint(palette.indexOf(colour(x, y))));
  ASSERT_TRUE(indexed.save(QString::fromStdString(path), "PNG"));
}

// What a blend of the straight colour s over the opaque d gives, as the merged texture blends it.
TAlphaColor BlendOver(TAlphaColor s, TAlphaColor d) {
  const double a = ColorA(s), b = 255 - a;
  auto mix = [&](std::uint8_t dc, std::uint8_t sc) { return std::uint8_t(std::trunc((dc * b + sc * a) / 255)); };
  return MakeColor(ColorA(d), mix(ColorR(d), ColorR(s)), mix(ColorG(d), ColorG(s)), mix(ColorB(d), ColorB(s)));
}

// The largest difference between two pictures of one size, over every byte (256: sizes differ).
int MostApart(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int most = 0;
  for (std::size_t i = 0; i < a.ByteCount(); ++i) most = std::max(most, std::abs(int(a.Bits()[i]) - int(b.Bits()[i])));
  return most;
}
int MostApart(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))});
    }
  return most;
}

class Transparency : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    DepthMapWidth = 512;
  }

  // Source > Open the file on the front, starting from empty layers, then Ctrl+B: the front layer.
  Bitmap Bake(const std::string& file) {
    W->AcTextureReset->trigger();
    AnswerFileDialog(file);
    W->AcSourceOpen->trigger();
    Activate();
    QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);
    RunEventLoop();
    EXPECT_TRUE(Textures[0]->Tx[0].b);
    EXPECT_TRUE(messages.empty()) << messages.front();
    return Textures[0]->Tx[0].bmp;
  }

  // The pane and the 3D view as they show on screen.
  QImage PaneOnScreen() { return W->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QImage ViewOnScreen() { return W->Viewport3D1->RenderToImage().convertToFormat(QImage::Format_RGB32); }
};

// The table of files that hold the cut-out, baked onto the middle of the sphere's front with its
// soft edge: every texel that took anything, the edge and the padded rim included, holds the
// cut-out's red with its alpha, the same from every file (within 1), and the saved texture is the
// straight blend of that texel over white.
TEST_F(Transparency, EveryFileOfTheCutOutBakesToTheStraightBlend) {
  OpenWindow();
  TypePlacement(*W, {-0.6, -0.6, 1.2, 1.2});
  const Bitmap cutOut = CutOut(256);
  const struct {
    const char* name;
    bool magick;  // written by ImageMagick, else by Qt as a palette PNG
  } kinds[] = {{"cut.png", true}, {"cut.tga", true}, {"cut.psd", true}, {"cut.bmp", true}, {"cut8.png", false}};
  Bitmap first;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string path = files.File(k.name);
    if (k.magick)
      ASSERT_NO_FATAL_FAILURE(WriteWithImageMagick(cutOut, path));
    else
      ASSERT_NO_FATAL_FAILURE(WritePalettePng(cutOut, path));
    const Bitmap layer = Bake(path);
    int half = 0, edge = 0;
    const BitmapData m = layer.Map();
    for (int y = 0; y < layer.Height(); ++y)
      for (int x = 0; x < layer.Width(); ++x) {
        const TAlphaColor c = m.GetPixel(x, y);
        if (ColorA(c) == 0) continue;
        ASSERT_TRUE(ColourNear(c | 0xFF000000u, kCutOutRed, 1))
            << std::hex << c << " at " << std::dec << x << "," << y;
        (ColorA(c) == 128 ? half : edge) += 1;
      }
    EXPECT_GT(half, 10000);
    EXPECT_GT(edge, 3000);
    if (first.IsEmpty())
      first = layer;
    else
      EXPECT_LE(MostApart(layer, first), 1);

    // Texture > Save: the merged texture over the white ground.
    const std::string saved = files.File(std::string("saved-") + k.name + ".png");
    AnswerFileDialog(saved);
    W->AcTextureSave->trigger();
    Bitmap texture;
    LoadImageFile(saved, texture);
    ASSERT_EQ(texture.Width(), layer.Width());
    const BitmapData t = texture.Map();
    for (int y = 0; y < layer.Height(); ++y)
      for (int x = 0; x < layer.Width(); ++x)
        ASSERT_EQ(t.GetPixel(x, y), BlendOver(m.GetPixel(x, y), kColorWhite)) << x << "," << y;
  }
  // 220 x 128/255 + 255 x 127/255 = 237.4: the half-transparent red over white.
  EXPECT_EQ(BlendOver(MakeColor(128, 220, 30, 30), kColorWhite), MakeColor(255, 237, 142, 142));

  // Opaque pictures: a flat red from a JPEG bakes as from a PNG.
  Bitmap flat(64, 64);
  flat.Clear(kCutOutRed);
  ASSERT_NO_FATAL_FAILURE(WriteWithImageMagick(flat, files.File("flat.png")));
  ASSERT_NO_FATAL_FAILURE(WriteWithImageMagick(flat, files.File("flat.jpg")));
  const Bitmap fromPng = Bake(files.File("flat.png"));
  EXPECT_LE(MostApart(Bake(files.File("flat.jpg")), fromPng), 1);
}

// The pane and the 3D view show the cut-out from a TGA as from a PNG, in its own colours: over the
// pane's white and the view's silver background at half the picture's opacity, and baked. The
// placement reaches beside the sphere, where nothing else lies below the picture.
TEST_F(Transparency, ThePaneAndTheViewShowTheTgaAsThePng) {
  OpenWindow();
  TypePlacement(*W, {0, -1, 2, 2});
  ZoomPaneOutFully(*W);
  const Bitmap cutOut = CutOut(256);
  struct Seen {
    QImage pane, plane, baked;
  };
  auto see = [&](const std::string& name) {
    const std::string path = files.File(name);
    WriteWithImageMagick(cutOut, path);
    W->AcTextureReset->trigger();
    AnswerFileDialog(path);
    W->AcSourceOpen->trigger();
    RunEventLoop();
    Seen s;
    s.pane = PaneOnScreen();
    s.plane = ViewOnScreen();
    // Baked, the texture as it stands: unlit, without the grid.
    Activate();
    QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);
    const bool bright = W->AcTextureFullBright->isChecked(), grid = W->AcTextureGrid->isChecked();
    if (!bright) W->AcTextureFullBright->trigger();
    if (grid) W->AcTextureGrid->trigger();
    RunEventLoop();
    s.baked = ViewOnScreen();
    if (!bright) W->AcTextureFullBright->trigger();
    if (grid) W->AcTextureGrid->trigger();
    return s;
  };
  const Seen png = see("cut.png");
  const Seen tga = see("cut.tga");

  // In the pane beside the sphere: the picture at opacity 0.5 over white,
  // 255 - (255 - 220) x 0.251 = 246.2 and 255 - 225 x 0.251 = 198.5.
  TPointF at;
  D2ToF2({1.4, 0.5}, at);
  const QPoint beside(int(at.X), int(at.Y));
  const QRgb overWhite = qRgb(246, 198, 198);
  for (const Seen* s : {&png, &tga}) EXPECT_TRUE(NearColour(s->pane, beside, overWhite)) << std::hex << s->pane.pixel(beside);
  EXPECT_LE(MostApart(png.pane, tga.pane), 1);

  // In the 3D view, the placement plane beside the sphere: the same over the silver.
  const QPoint plane = ScenePixel(*W->Viewport3D1, W->Scene.Camera1, {1.4f, 0.5f, 1});
  for (const Seen* s : {&png, &tga})
    EXPECT_TRUE(NearColour(s->plane, plane, OverSilver(kCutOutRed, kShownOpacity))) << std::hex << s->plane.pixel(plane);
  EXPECT_LE(MostApart(png.plane, tga.plane), 1);

  // Baked, the sphere's right half shows the red over the white ground, 237, 142, 142.
  const QPoint right(W->Viewport3D1->width() / 2 + 30, W->Viewport3D1->height() / 2);
  for (const Seen* s : {&png, &tga})
    EXPECT_TRUE(NearColour(s->baked, right, qRgb(237, 142, 142))) << std::hex << s->baked.pixel(right);
  EXPECT_LE(MostApart(png.baked, tga.baked), 1);
}

// Layers that hold the cut-out are saved and opened again as they are: the files the cut-out comes
// in open into a layer byte for byte alike; a layered PSD keeps the layer's straight colour for
// other programs; the texture saved as PNG and TGA (its layers merged over the white ground) opens
// back as saved.
TEST_F(Transparency, HalfTransparentLayersAreSavedAndOpenedAsTheyAre) {
  OpenWindow();
  const Bitmap cutOut = CutOut(TxWidth);
  for (const char* name : {"cut.png", "cut.tga", "cut.psd"}) {
    ASSERT_NO_FATAL_FAILURE(WriteWithImageMagick(cutOut, files.File(name)));
    EXPECT_EQ(MostApart(OpenIntoTopLayer(files.File(name)), cutOut), 0) << name;
  }
  const Bitmap texture = Textures[0]->MeargedBitmap32(false);

  // The layered PSD: its top layer "5" holds the cut-out as it stands, as another program reads it;
  // its merged image is the texture.
  AnswerFileDialog(files.File("t.psd"));
  W->AcTextureSave->trigger();
  bool ok = false;
  const std::string layer5 = tgapsd_test::RunCommand(
      "convert " + Quote(files.File("t.psd") + "[2]") + " -depth 8 rgba:- 2>/dev/null", ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(layer5 == PixelString(cutOut));
  const std::string merged = tgapsd_test::RunCommand(
      "convert " + Quote(files.File("t.psd") + "[0]") + " -alpha off -depth 8 rgb:- 2>/dev/null", ok);
  ASSERT_TRUE(ok);
  std::string want;
  for (std::size_t i = 0; i < texture.ByteCount(); i += 4) want.append(reinterpret_cast<const char*>(texture.Bits() + i), 3);
  EXPECT_TRUE(merged == want);

  for (const char* name : {"t.png", "t.tga"}) {
    AnswerFileDialog(files.File(name));
    W->AcTextureSave->trigger();
    EXPECT_EQ(MostApart(OpenIntoTopLayer(files.File(name)), texture), 0) << name;
  }
  EXPECT_EQ(MostApart(Textures[0]->MeargedBitmap32(false), texture), 0);
  EXPECT_TRUE(messages.empty());
}

}  // namespace
