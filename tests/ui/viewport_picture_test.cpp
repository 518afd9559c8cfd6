// Pictures of the viewport (Mesa's software renderer under Xvfb), compared with the project's
// reference pictures (picture_compare.h: at most 1% of the pixels may differ by more than 16 in a
// channel), each with a few pixels checked for what they must show.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/model_load.h"
#include "ui/picture_compare.h"
#include "ui/test_models.h"
#include "ui/viewport_fixture.h"

namespace {

constexpr TPictureTolerance kTolerance{16, 0.01};
constexpr QRgb kSilver = 0xFFC0C0C0;

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }
int Grey(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }

// The default sphere fills a disc of radius about 36 pixels round the middle (100, 75).
TEST_F(ViewportTest, DefaultSphereLitAndFullBright) {
  TOBJStates S;
  CSReset(S, nullptr);
  ShowModel(S);
  ApplyTextures(S);  // settings as at the first start: Full Bright, texture grid
  const QImage full_bright = Render();
  EXPECT_TRUE(MatchesReference(full_bright, "sphere_full_bright", kTolerance));
  FullBright = false;
  ApplyTextures(S);
  const QImage lit = Render();
  EXPECT_TRUE(MatchesReference(lit, "sphere_lit", kTolerance));

  // Without the grid the unlit sphere is the white texture everywhere; lit, it is brightest
  // towards the light (the camera's side) and darkens towards its rim.
  MeshTexure = false;
  ApplyTextures(S);
  const QImage plain_lit = Render();
  FullBright = true;
  ApplyTextures(S);
  const QImage plain = Render();
  for (int x = 70; x <= 130; x += 10) EXPECT_EQ(At(plain, x, 75), 0xFFFFFFFFu) << x;
  EXPECT_EQ(At(plain_lit, 100, 75), 0xFFFFFFFFu);  // ambient + diffuse + specular saturate
  EXPECT_LT(Grey(At(plain_lit, 136, 75)), 140);
  EXPECT_GT(Grey(At(plain_lit, 136, 75)), 32);  // more than the ambient light alone
  EXPECT_LT(Grey(At(plain_lit, 130, 75)), Grey(At(plain_lit, 124, 75)));
  EXPECT_LT(Grey(At(plain_lit, 70, 75)), Grey(At(plain_lit, 76, 75)));
  EXPECT_EQ(At(plain, 5, 5), kSilver);
}

// The square of test_models.h with a texture in four quadrants, at 200 x 150: the square spans
// about x 64..136 and y 39..111.
class TexturedSquare : public ViewportTest {
 protected:
  static constexpr TAlphaColor kTopLeft = 0xFFFF0000u, kTopRight = 0xFF00FF00u;
  static constexpr TAlphaColor kBottomLeft = 0xFF0000FFu, kBottomRight = 0xFFFFFF00u;

  void SetUp() override {
    ViewportTest::SetUp();
    MeshTexure = false;
    S = FacingSquare();
    ShowModel(S);
    BitmapData m = Textures[0]->Tx[0].bmp.Map(MapAccess::Write);
    for (int y = 0; y < m.Height(); ++y)
      for (int x = 0; x < m.Width(); ++x)
        m.SetPixel(x, y, y < m.Height() / 2 ? (x < m.Width() / 2 ? kTopLeft : kTopRight)
                                           : (x < m.Width() / 2 ? kBottomLeft : kBottomRight));
    Textures[0]->Tx[0].b = true;
  }
  // The pixel showing texture coordinate (u, v) of the square.
  static QPoint PixelOf(double u, double v) { return QPoint(int(64 + 72 * u), int(39 + 72 * v)); }
  static QRgb Rgb(TAlphaColor c) { return c | 0xFF000000u; }

  TOBJStates S;
};

TEST_F(TexturedSquare, TextureLiesUprightOnTheModel) {
  ApplyTextures(S);
  const QImage image = Render();
  EXPECT_TRUE(MatchesReference(image, "square_tiling_1x1", kTolerance));
  EXPECT_EQ(image.pixel(PixelOf(0.25, 0.25)), Rgb(kTopLeft));
  EXPECT_EQ(image.pixel(PixelOf(0.75, 0.25)), Rgb(kTopRight));
  EXPECT_EQ(image.pixel(PixelOf(0.25, 0.75)), Rgb(kBottomLeft));
  EXPECT_EQ(image.pixel(PixelOf(0.75, 0.75)), Rgb(kBottomRight));
}

TEST_F(TexturedSquare, ScaleTwoShowsTheTextureTwiceEachWay) {
  S.CS[0].UVProf = {2, 2, 0, 0};
  ApplyTextures(S);
  const QImage image = Render();
  EXPECT_TRUE(MatchesReference(image, "square_tiling_2x2", kTolerance));
  // Centred on the middle: quarter-wide bands, starting with the texture's right half.
  const TAlphaColor top_row[4] = {kTopRight, kTopLeft, kTopRight, kTopLeft};
  const TAlphaColor bottom_row[4] = {kBottomRight, kBottomLeft, kBottomRight, kBottomLeft};
  for (int band = 0; band < 4; ++band) {
    const double u = 0.125 + 0.25 * band;
    EXPECT_EQ(image.pixel(PixelOf(u, 0.375)), Rgb(top_row[band])) << band;
    EXPECT_EQ(image.pixel(PixelOf(u, 0.125)), Rgb(bottom_row[band])) << band;
    EXPECT_EQ(image.pixel(PixelOf(u, 0.875)), Rgb(top_row[band])) << band;
  }
}

TEST_F(TexturedSquare, LitModelIsShadedOverItsTexture) {
  FullBright = false;
  ApplyTextures(S);  // lit material: facing the light, ambient + diffuse + specular
  const QImage image = Render();
  const QRgb c = image.pixel(PixelOf(0.25, 0.25));
  EXPECT_EQ(qRed(c), 255);
  EXPECT_GT(qGreen(c), 0x30);  // the specular light is white
  FullBright = true;
  ApplyTextures(S);
  EXPECT_EQ(Render().pixel(PixelOf(0.25, 0.25)), Rgb(kTopLeft));
}

TEST_F(ViewportTest, CorpusModelWithItsTexture) {
  const std::string dir = std::string(VELUNE_CORPUS_DIR) + "/obj/common3d/spot/";
  if (!std::filesystem::exists(dir + "spot_triangulated.obj")) GTEST_SKIP() << "corpus absent";
  TOBJStates S;
  CSLoad(S, dir + "spot_triangulated.obj", nullptr);
  ASSERT_EQ(S.Count, 1);
  MeshTexure = false;
  ShowModel(S);
  ASSERT_TRUE(Textures[0]->TxFromFile(dir + "spot_texture.png", 0));
  ApplyTextures(S);
  // The model stands with its y axis up, so the camera at the start looks at its belly: udder
  // and four hooves. From the other side (model +y) the spotted back with the face shows.
  EXPECT_TRUE(MatchesReference(Render(), "spot_from_below", kTolerance));
  Camera->Position = {0, 0, 5};
  Camera->RotationAngle.Y = 180;
  EXPECT_TRUE(MatchesReference(Render(), "spot_from_above", kTolerance));
}

TEST_F(ViewportTest, ModelWithoutGroupsShowsTheBackground) {
  ShowModel(TOBJStates{});
  ApplyTextures(TOBJStates{});
  const QImage image = Render().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
  for (int y = 0; y < kHeight; y += 7)
    for (int x = 0; x < kWidth; x += 7) ASSERT_EQ(image.pixel(x, y), kSilver) << x << "," << y;
}

TEST_F(ViewportTest, ModelWithEmptyTexturesDrawsWhite) {
  TOBJStates S;
  CSReset(S, nullptr);
  CSToDummyCube(S, *Model);  // materials start with a 0 x 0 texture
  EXPECT_EQ(At(Render(), 100, 75), 0xFFFFFFFFu);
}

}  // namespace
