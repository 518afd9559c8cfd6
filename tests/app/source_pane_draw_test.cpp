#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/pane_support.h"
#include "imaging/image_files.h"
#include "support/temp_dir.h"

namespace {

using SourcePaneDraw = PaneTest;

TAlphaColor PixelAt(const Bitmap& b, int x, int y) { return b.Map().GetPixel(x, y); }

// Grey g at opacity a over opaque white, as the pane shows it.
double OverWhite(double g, double a) { return g * a + 255 * (1 - a); }

void ExpectGrey(TAlphaColor p, double grey, int x, int y) {
  EXPECT_EQ(ColorA(p), 255) << x << "," << y;
  EXPECT_NEAR(ColorR(p), grey, 2) << x << "," << y;
  EXPECT_NEAR(ColorG(p), grey, 2) << x << "," << y;
  EXPECT_NEAR(ColorB(p), grey, 2) << x << "," << y;
}

TEST(SourcePaneGrey, Round255ClampsThenRoundsTiesToEven) {
  const struct {
    double d;
    int grey;
  } cases[] = {
      {-5, 0},   {0, 0},
      {127, 115},  // 114.75
      {191, 173},  // 172.58
      {2.7668845315904136, 2},  // exactly 2.5 before rounding: ties go to the even 2
      {254, 230},               // exactly 229.5: the largest grey
      {1023, 230},              // deeper maps still stop at 254
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(round255(c.d), c.grey) << c.d;
}

// The silhouette of a small front model: two rectangles at known depths, upside down rows, clear
// elsewhere, and the depth-map globals empty afterwards.
TEST_F(SourcePaneDraw, SilhouetteGreysOfASmallModel) {
  std::vector<TObjFace> faces;
  AddViewRect(faces, -0.5, -0.5, 0.0, 0.25, 0.5);   // depth 191: grey 173
  AddViewRect(faces, 0.25, 0.25, 0.75, 0.75, 1.0);  // depth 255, clamped to 254: grey 230
  const TOBJStates model = ModelOf(faces);
  Bitmap bmp(255, 255);
  ObjBmp(model, bmp, 128, 255);

  // View-plane point (u, v) is at pixel (128 u + 127, 128 v + 127): v grows downwards.
  EXPECT_EQ(PixelAt(bmp, 95, 95), MakeColor(255, 173, 173, 173));    // (-0.25, -0.25)
  EXPECT_EQ(PixelAt(bmp, 79, 140), MakeColor(255, 173, 173, 173));   // (-0.375, 0.1)
  EXPECT_EQ(PixelAt(bmp, 191, 191), MakeColor(255, 230, 230, 230));  // (0.5, 0.5)
  EXPECT_EQ(PixelAt(bmp, 95, 165), kColorNull);   // (-0.25, 0.3): below the first rectangle
  EXPECT_EQ(PixelAt(bmp, 191, 63), kColorNull);   // (0.5, -0.5): the second one mirrored
  EXPECT_EQ(PixelAt(bmp, 0, 0), kColorNull);

  int opaque = 0, maxGrey = 0;
  const BitmapData m = bmp.Map();
  for (int y = 0; y < 255; ++y)
    for (int x = 0; x < 255; ++x) {
      const TAlphaColor p = m.GetPixel(x, y);
      if (p == kColorNull) continue;
      ++opaque;
      ASSERT_EQ(ColorA(p), 255);
      ASSERT_TRUE(ColorR(p) == ColorG(p) && ColorG(p) == ColorB(p));
      maxGrey = std::max<int>(maxGrey, ColorR(p));
    }
  EXPECT_EQ(maxGrey, 230);
  // 65 x 97 cells and 65 x 65 cells, give or take the cells on their edges.
  EXPECT_NEAR(opaque, 65 * 97 + 65 * 65, 4 * (65 + 97));
  EXPECT_TRUE(DepthMap.empty());
  EXPECT_TRUE(DepthNormals.empty());
}

// For every direction the silhouette lies where the pane's mapping puts the model.
TEST_F(SourcePaneDraw, SilhouetteFollowsTheMappingInEveryDirection) {
  for (int dir = 0; dir < 6; ++dir) {
    SCOPED_TRACE(dir);
    SetDirection(dir);
    std::vector<TObjFace> faces;
    AddViewRect(faces, 0.4, -0.5, 0.6, -0.3, 0.0);
    const TOBJStates model = ModelOf(faces);
    ObjBmp(model, SilhouetteBitmap, 128, 255);
    TDbl2D q;
    D3ToD2(ModelPointAt(0.5, -0.4, 0), q);
    EXPECT_NEAR(q[0], 0.5, 1e-12);
    EXPECT_NEAR(q[1], -0.4, 1e-12);
    const int x = int(std::lround(128 * q[0] + 127)), y = int(std::lround(128 * q[1] + 127));
    EXPECT_EQ(PixelAt(SilhouetteBitmap, x, y), MakeColor(255, 115, 115, 115));
    EXPECT_EQ(PixelAt(SilhouetteBitmap, 254 - x, y), kColorNull);
    EXPECT_EQ(PixelAt(SilhouetteBitmap, x, 254 - y), kColorNull);
  }
}

TEST_F(SourcePaneDraw, ModelWithoutFacesGivesAClearSilhouette) {
  SilhouetteBitmap.Clear(kColorWhite);
  ObjBmp(TOBJStates{}, SilhouetteBitmap, 128, 255);
  const BitmapData m = SilhouetteBitmap.Map();
  for (int y = 0; y < 255; ++y)
    for (int x = 0; x < 255; ++x) ASSERT_EQ(m.GetPixel(x, y), kColorNull);
}

TEST_F(SourcePaneDraw, SilhouetteSizeMustFitTheMap) {
  Bitmap bmp;
  EXPECT_THROW(ObjBmp(TOBJStates{}, bmp, 128, 256), std::invalid_argument);
  EXPECT_THROW(ObjBmp(TOBJStates{}, bmp, 0, -1), std::invalid_argument);
  ObjBmp(TOBJStates{}, bmp, 4, 7);  // a bitmap of another size is sized to the map
  EXPECT_EQ(bmp.Width(), 7);
  EXPECT_EQ(bmp.Height(), 7);
}

// The whole pane for a known view, placement and model: every element where the mappings put it.
class SourcePanePicture : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    // Placement corners at pixels (150.5, 50.5) and (300.5, 250.5), middles at 225.5 and 150.5:
    // pixel centres, so its lines are sharp.
    SourcePlacements[0] = {-0.25, -0.5, 0.75, 1.0};
    SourceThumbnails[0].Clear(MakeColor(255, 0, 0, 255));  // opaque blue
    std::vector<TObjFace> faces;
    AddViewRect(faces, -0.9, 0.3, -0.6, 0.6, 0.5);  // grey 173 at pixels 20.5..80.5, 210.5..270.5
    Model = ModelOf(faces);
    VeBmpDisp(Model, Image);
  }
  TAlphaColor At(int x, int y) const { return PixelAt(Image.Picture(), x, y); }
  TOBJStates Model;
};

TEST_F(SourcePanePicture, PictureHasTheControlsSize) {
  EXPECT_EQ(Image.Picture().Width(), 400);
  EXPECT_EQ(Image.Picture().Height(), 300);
  EXPECT_EQ(PaneCenterX, 200);
  EXPECT_EQ(PaneCenterY, 150);
  EXPECT_EQ(At(399, 0), kColorWhite);
  EXPECT_EQ(At(0, 299), kColorWhite);
}

TEST_F(SourcePanePicture, FrameAndHandlesSitOnThePlacementCorners) {
  // Frame lines between the handles: the columns 150 and 300, the rows 50 and 250.
  for (int y : {60, 100, 200, 240}) {
    EXPECT_EQ(At(150, y), kColorBlack) << y;
    EXPECT_EQ(At(300, y), kColorBlack) << y;
  }
  for (int x : {160, 200, 250, 290}) {
    EXPECT_EQ(At(x, 50), kColorBlack) << x;
    EXPECT_EQ(At(x, 250), kColorBlack) << x;
  }
  // Eight handles in their numbering: white 5 x 5 inside, black ring 3 pixels from the centre.
  const int handles[8][2] = {{150, 50},  {300, 50},  {150, 250}, {300, 250},
                             {150, 150}, {300, 150}, {225, 50},  {225, 250}};
  for (const auto& h : handles) {
    SCOPED_TRACE(testing::Message() << "handle at " << h[0] << "," << h[1]);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) EXPECT_EQ(At(h[0] + dx, h[1] + dy), kColorWhite);
    for (int d = -3; d <= 3; ++d) {
      EXPECT_EQ(At(h[0] + d, h[1] - 3), kColorBlack);
      EXPECT_EQ(At(h[0] + d, h[1] + 3), kColorBlack);
      EXPECT_EQ(At(h[0] - 3, h[1] + d), kColorBlack);
      EXPECT_EQ(At(h[0] + 3, h[1] + d), kColorBlack);
    }
  }
  // Just outside a handle: the frame or the background, no handle.
  EXPECT_EQ(At(146, 45), kColorWhite);
  EXPECT_EQ(At(154, 45), kColorWhite);
}

TEST_F(SourcePanePicture, ThumbnailFillsThePlacementAtHalfOpacity) {
  // Blue at 0.5 over white, inside the frame only.
  for (const auto& p : {std::pair{151, 60}, std::pair{290, 249}, std::pair{180, 120}}) {
    const TAlphaColor c = At(p.first, p.second);
    EXPECT_NEAR(ColorR(c), 128, 2) << p.first << "," << p.second;
    EXPECT_NEAR(ColorB(c), 255, 1) << p.first << "," << p.second;
  }
  EXPECT_EQ(At(148, 100), kColorWhite);
  EXPECT_EQ(At(302, 100), kColorWhite);
  EXPECT_EQ(At(180, 48), kColorWhite);
  EXPECT_EQ(At(180, 252), kColorWhite);
}

TEST_F(SourcePanePicture, AxesRunFromTheOriginInTheirColours) {
  // Front view: x to the right (red), z upwards (blue), y along the view shows nothing.
  EXPECT_EQ(At(350, 150), 0xFFFF0000u);  // +x, right of the placement
  EXPECT_EQ(At(399, 150), 0xFFFF0000u);  // runs to the edge (5 units is beyond it)
  EXPECT_EQ(At(50, 150), 0xFF990000u);   // -x
  EXPECT_EQ(At(200, 20), 0xFF0000FFu);   // +z, above the placement
  EXPECT_EQ(At(200, 0), 0xFF0000FFu);
  EXPECT_EQ(At(200, 280), 0xFF000099u);  // -z
  EXPECT_EQ(At(350, 149), kColorWhite);  // one pixel wide
  EXPECT_EQ(At(350, 151), kColorWhite);
  EXPECT_EQ(At(199, 20), kColorWhite);
  EXPECT_EQ(At(201, 20), kColorWhite);
  const BitmapData m = Image.Picture().Map();
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      const TAlphaColor p = m.GetPixel(x, y);
      ASSERT_FALSE(ColorG(p) > ColorR(p) + 40 && ColorG(p) > ColorB(p) + 40) << x << "," << y;
    }
}

// Each pane pixel whose two nearest silhouette pixels (along both axes) agree shows them: grey at
// 0.8 over white, or white; where the stretched silhouette's pixels change it may blend.
TEST_F(SourcePanePicture, SilhouetteIsStretchedOverTheModelsExtent) {
  TPointF a, b;
  D2ToF2({-1, -1}, a);
  D2ToF2({1, 1}, b);
  EXPECT_EQ(a.X, 0.5f);
  EXPECT_EQ(a.Y, -49.5f);
  EXPECT_EQ(b.X, 400.5f);
  EXPECT_EQ(b.Y, 350.5f);
  const double grey = OverWhite(173, double(0.8f));
  const BitmapData sil = SilhouetteBitmap.Map();
  auto opaque = [&](int sx, int sy) {
    return sx >= 0 && sy >= 0 && sx < 255 && sy < 255 && ColorA(sil.GetPixel(sx, sy)) != 0;
  };
  int greyPixels = 0;
  for (int y = 190; y < 290; ++y)
    for (int x = 0; x < 120; ++x) {
      // Source position of the pixel's centre, and its two bilinear neighbours per axis.
      const double sx = (x + 0.5 - a.X) * 255 / (b.X - a.X) - 0.5;
      const double sy = (y + 0.5 - a.Y) * 255 / (b.Y - a.Y) - 0.5;
      const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
      const bool all = opaque(x0, y0) && opaque(x0 + 1, y0) && opaque(x0, y0 + 1) && opaque(x0 + 1, y0 + 1);
      const bool none = !opaque(x0, y0) && !opaque(x0 + 1, y0) && !opaque(x0, y0 + 1) && !opaque(x0 + 1, y0 + 1);
      if (all) {
        ExpectGrey(At(x, y), grey, x, y);
        ++greyPixels;
      } else if (none) {
        ASSERT_EQ(At(x, y), kColorWhite) << x << "," << y;
      }
    }
  EXPECT_NEAR(greyPixels, 60 * 60, 4 * 60);
  // The rectangle's own pixels, 20.5 to 80.5 and 210.5 to 270.5, to within a pixel.
  ExpectGrey(At(22, 212), grey, 22, 212);
  ExpectGrey(At(78, 268), grey, 78, 268);
  EXPECT_EQ(At(18, 240), kColorWhite);
  EXPECT_EQ(At(83, 240), kColorWhite);
  EXPECT_EQ(At(50, 208), kColorWhite);
  EXPECT_EQ(At(50, 273), kColorWhite);
}

TEST_F(SourcePaneDraw, EmptyDirectionShowsAWhiteVeilOverTheSilhouette) {
  std::vector<TObjFace> faces;
  AddViewRect(faces, -1, -1, 1, 1, 0.5);  // fills the model's extent at grey 173
  VeBmpDisp(ModelOf(faces), Image);
  // Placement (-1, -1, 2, 2): pixels 0.5 .. 400.5 across, -49.5 .. 350.5 down.
  const double veiled = OverWhite(OverWhite(173, double(0.8f)), 0.5);
  ExpectGrey(PixelAt(Image.Picture(), 100, 100), veiled, 100, 100);
  ExpectGrey(PixelAt(Image.Picture(), 300, 250), veiled, 300, 250);
}

TEST_F(SourcePaneDraw, ScrollAndZoomMoveThePicture) {
  PaneZoomX = PaneZoomY = 100;
  PaneScrollX = 30;
  PaneScrollY = -20;
  SourcePlacements[0] = {0, 0, 0.5, 0.5};
  VeBmpDisp(TOBJStates{}, Image);
  // Corner (0, 0) at (200 - 30 + 0.5, 150 + 20 + 0.5), corner (0.5, 0.5) 50 pixels further.
  EXPECT_EQ(PixelAt(Image.Picture(), 170, 170), kColorWhite);  // handle 0's centre
  EXPECT_EQ(PixelAt(Image.Picture(), 167, 170), kColorBlack);
  EXPECT_EQ(PixelAt(Image.Picture(), 223, 220), kColorBlack);  // handle 3's ring
  EXPECT_EQ(PixelAt(Image.Picture(), 220, 200), kColorBlack);  // right frame line
}

TEST_F(SourcePaneDraw, ControlResizeResizesThePicture) {
  VeBmpDisp(TOBJStates{}, Image);
  Image.resize(321, 123);
  VeBmpDisp(TOBJStates{}, Image);
  EXPECT_EQ(Image.Picture().Width(), 321);
  EXPECT_EQ(Image.Picture().Height(), 123);
  EXPECT_EQ(PaneCenterX, 160.5);
  EXPECT_EQ(PaneCenterY, 61.5);
}

// --- Templates ---

bool StartsWith(const std::string& path, const std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string head(bytes.size(), '\0');
  in.read(head.data(), std::streamsize(head.size()));
  return head == bytes;
}

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

TEST_F(SourcePaneDraw, TemplateOfWidth128IsTheSilhouetteAsPng) {
  TempDir dir;
  std::vector<TObjFace> faces;
  AddViewRect(faces, -0.5, -0.5, 0.0, 0.25, 0.5);
  const TOBJStates model = ModelOf(faces);
  std::string name = dir.File("template.PNG");
  VeObjToFile(model, name, 128);
  EXPECT_EQ(name, dir.File("template.png"));
  ASSERT_TRUE(StartsWith(name, kPngSignature));
  Bitmap loaded, expected;
  ASSERT_GE(BitmapFromFile(name, loaded), 0);
  ObjBmp(model, expected, 128, 255);
  EXPECT_EQ(loaded.Width(), 255);
  EXPECT_EQ(loaded.Height(), 255);
  EXPECT_TRUE(loaded == expected);
  EXPECT_TRUE(DepthMap.empty());
}

TEST_F(SourcePaneDraw, TemplateOfWidth1024ShowsDeepSurfacesAt230) {
  TempDir dir;
  std::vector<TObjFace> faces;
  AddViewRect(faces, -0.5, -0.5, 0.5, 0.5, 0.0);  // depth 1023, far beyond 254
  std::string name = dir.File("big.tga");
  VeObjToFile(ModelOf(faces), name, 1024);
  EXPECT_EQ(name, dir.File("big.tga"));
  EXPECT_FALSE(StartsWith(name, kPngSignature));
  Bitmap loaded;
  ASSERT_GE(BitmapFromFile(name, loaded), 0);
  ASSERT_EQ(loaded.Width(), 2047);
  ASSERT_EQ(loaded.Height(), 2047);
  EXPECT_EQ(PixelAt(loaded, 1023, 1023), MakeColor(255, 230, 230, 230));
  EXPECT_EQ(PixelAt(loaded, 100, 100), kColorNull);
}

TEST_F(SourcePaneDraw, TemplateNeverOverwritesAndWritesTgaForOtherExtensions) {
  TempDir dir;
  WriteTextFile(dir.File("t.png"), "keep");
  std::string png = dir.File("t.png");
  VeObjToFile(TOBJStates{}, png, 128);
  EXPECT_EQ(png, dir.File("t_001.png"));
  EXPECT_EQ(ReadTextFile(dir.File("t.png")), "keep");
  std::string other = dir.File("u.bmp");
  VeObjToFile(TOBJStates{}, other, 128);
  EXPECT_EQ(other, dir.File("u.tga"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"t.png", "t_001.png", "u.tga"}));
}

TEST_F(SourcePaneDraw, TemplateErrorsRaise) {
  TempDir dir;
  std::string name = dir.File("missing-folder/t.png");
  EXPECT_ANY_THROW(VeObjToFile(TOBJStates{}, name, 128));
  std::string zero = dir.File("z.png");
  EXPECT_THROW(VeObjToFile(TOBJStates{}, zero, 0), std::invalid_argument);
  EXPECT_TRUE(DepthMap.empty());
}

// --- Bitmaps ---

TEST_F(SourcePaneDraw, CreateGivesWhiteDisplayCopiesEmptySourcesAndDefaults) {
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(SourceThumbnails[i].Width(), 256);
    EXPECT_EQ(SourceThumbnails[i].Height(), 256);
    EXPECT_EQ(PixelAt(SourceThumbnails[i], 255, 255), kColorWhite);
    EXPECT_TRUE(SourceBitmaps[i].IsEmpty());
    EXPECT_EQ(SourcePlacements[i].XOffset, -1.0);
    EXPECT_EQ(SourcePlacements[i].YSize, 2.0);
  }
  EXPECT_EQ(SilhouetteBitmap.Width(), 255);
  EXPECT_EQ(SilhouetteBitmap.Height(), 255);
}

TEST_F(SourcePaneDraw, InitResetsOnlyTheCurrentDirection) {
  for (int i = 0; i < 6; ++i) {
    SourceBitmaps[i].SetSize(4, 4);
    SourceThumbnails[i].Clear(kColorBlack);
    SourcePlacements[i] = {0.5, 0.5, 1, 1};
  }
  SetDirection(3);
  VeBmpInit();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SourceBitmaps[i].IsEmpty(), i == 3);
    EXPECT_EQ(PixelAt(SourceThumbnails[i], 7, 7), i == 3 ? kColorWhite : kColorBlack);
    EXPECT_EQ(SourcePlacements[i].XOffset, i == 3 ? -1.0 : 0.5);
  }
  VeBmpInitAll();
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(SourceBitmaps[i].IsEmpty());
    EXPECT_EQ(PixelAt(SourceThumbnails[i], 7, 7), kColorWhite);
    EXPECT_EQ(SourcePlacements[i].XSize, 2.0);
  }
}

TEST_F(SourcePaneDraw, FreeEmptiesTheBitmaps) {
  VeBmpFree();
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(SourceThumbnails[i].IsEmpty());
    EXPECT_TRUE(SourceBitmaps[i].IsEmpty());
  }
  EXPECT_TRUE(SilhouetteBitmap.IsEmpty());
}

}  // namespace
