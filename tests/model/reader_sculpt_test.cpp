// The sculpt-map reader.
#include <gtest/gtest.h>

#include "imaging/bitmap_ex.h"
#include "model/sculpt_reader.h"
#include "reader_files.h"
#include "settings/settings.h"
#include "support/exif_jpeg.h"
#include "support/exif_png.h"

namespace {

class SculptReader : public ReaderFiles {
 protected:
  // Writes a W x H image whose pixel (x, y) has R = x mod 256, G = y mod 256, B = 128.
  std::string Image(const std::string& name, int W, int H, const std::string& author = "") {
    TFMXBitmapEx b(W, H);
    {
      const BitmapData d = b.Map(MapAccess::Write);
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x)
          d.SetPixel(x, y, MakeColor(255, std::uint8_t(x), std::uint8_t(y), 128));
      }
    }
    if (!author.empty()) b.Author = author;
    const std::string path = Path(name);
    b.SaveToFileEx(path);
    return path;
  }
};

TEST(SculptDecoding, BothConventions) {
  TDbl3D p;
  RgbToDblVectorN(MakeColor(255, 128, 128, 128), p);
  EXPECT_EQ(p, (TDbl3D{0, 0, 0}));
  RgbToDblVectorS(MakeColor(255, 128, 128, 128), p);
  EXPECT_EQ(p, (TDbl3D{1.0 / 128, 1.0 / 128, 1.0 / 128}));
  RgbToDblVectorN(MakeColor(0, 255, 0, 0), p);
  EXPECT_EQ(p, (TDbl3D{1, -127.0 / 128, 1}));
  RgbToDblVectorS(MakeColor(0, 255, 0, 0), p);
  EXPECT_EQ(p, (TDbl3D{1, -127.0 / 128, -127.0 / 128}));
}

TEST_F(SculptReader, GridOfA64By64Map) {
  TOBJState O;
  ObjKind = 2;
  ASSERT_EQ(CSLoadBmp(O, Image("s.png", 64, 64)), 2);
  EXPECT_EQ(ObjKind, 0);  // not a TGA: this program's author text
  EXPECT_EQ(O.name, "Sculpted Prim");
  ASSERT_EQ(O.c, 2048);
  ASSERT_EQ(O.f.size(), 2048u);
  // Pixel (x, y) decodes to ((128 - y) / 128, (128 - x) / 128, 0).
  auto at = [](int x, int y) { return TDbl3D{(128.0 - y) / 128, (128.0 - x) / 128, 0}; };
  const TObjFace& f0 = O.f[0];
  EXPECT_EQ(f0.v[0], at(0, 63));  // grid (0, 0): bottom-left
  EXPECT_EQ(f0.v[1], at(2, 63));  // grid (1, 0)
  EXPECT_EQ(f0.v[2], at(2, 61));  // grid (1, 1)
  EXPECT_EQ(f0.t[0], (TDbl2D{0, 1}));
  EXPECT_EQ(f0.t[2], (TDbl2D{1.0 / 32, 1 - 1.0 / 32}));
  const TObjFace& f1 = O.f[1];
  EXPECT_EQ(f1.v[1], at(0, 61));  // grid (0, 1)
  // The last cell: its top-right corner comes from pixel (63, 0).
  const TObjFace& last = O.f[2047];
  EXPECT_EQ(last.v[0], at(63, 0));
  EXPECT_EQ(last.t[0], (TDbl2D{1, 0}));
  EXPECT_EQ(O.f[2046].v[1], at(63, 1));  // grid (32, 31)
  EXPECT_EQ(f0.n, T3Dbl3D{});
}

TEST_F(SculptReader, OtherAuthorsUseTheOtherDecoding) {
  TOBJState O;
  ASSERT_EQ(CSLoadBmp(O, Image("s.tga", 64, 64, "Someone")), 2);
  EXPECT_EQ(ObjKind, 1);
  EXPECT_EQ(O.f[0].v[0], (TDbl3D{(0 - 127.0) / 128, (63 - 127.0) / 128, 1.0 / 128}));
  ASSERT_EQ(CSLoadBmp(O, Image("z.tga", 64, 64, "ZAREN PROJECT")), 2);
  EXPECT_EQ(ObjKind, 0);
}

TEST_F(SculptReader, AcceptedSizes) {
  struct Case {
    int W, H;
    bool accepted;
    int first_row_y;   // image row of grid row 1 (y = H - 1 - step)
    int second_col_x;  // image column of grid column 1 (x = step)
  };
  const Case cases[] = {
      {64, 64, true, 61, 2},     {512, 512, true, 495, 16}, {128, 32, true, 29, 2},
      {16, 1024, true, 1019, 4}, {4096, 64, true, 47, 16},  {8, 512, true, 509, 2},
      {33, 33, false, 0, 0},     {96, 96, false, 0, 0},     {1024, 1024, false, 0, 0},
      {64, 63, false, 0, 0},     {32, 32, false, 0, 0},     {256, 32, false, 0, 0},
  };
  for (const Case& c : cases) {
    TOBJState O;
    O.name = "before";
    std::string refusal;
    const int r = CSLoadBmp(O, Image("s.png", c.W, c.H), &refusal);
    EXPECT_EQ(r, c.accepted ? 2 : -1) << c.W << "x" << c.H;
    if (!c.accepted) {
      EXPECT_EQ(O.name, "before");
      EXPECT_TRUE(O.f.empty());
      EXPECT_EQ(refusal, Path("s.png") + ": its size, " + std::to_string(c.W) + " x " + std::to_string(c.H) +
                             " pixels, is not a sculpt-map size (square, or 4, 16 or 64 times as wide as high "
                             "or as high as wide, with as many pixels as a square of 64, 128, 256 or 512 "
                             "pixels a side, such as 64 x 64 or 128 x 32)");
      continue;
    }
    EXPECT_EQ(refusal, "");
    ASSERT_EQ(O.c, 2048);
    // Face 1's corner 1 is grid (0, 1); face 0's corner 1 is grid (1, 0).
    auto at = [](int x, int y) {
      return TDbl3D{(128.0 - std::uint8_t(y)) / 128, (128.0 - std::uint8_t(x)) / 128, 0};
    };
    EXPECT_EQ(O.f[1].v[1], at(0, c.first_row_y)) << c.W << "x" << c.H;
    EXPECT_EQ(O.f[0].v[1], at(c.second_col_x, c.H - 1)) << c.W << "x" << c.H;
  }
}

// A photo's orientation tag does not turn a sculpt map, whose pixel places are its grid: a map
// tagged with a quarter turn reads as the same map tagged upright, as JPEG data and as PNG data
// with an eXIf chunk (both in .png files, which the codec reads by their content).
TEST_F(SculptReader, AnOrientationTagDoesNotTurnTheMap) {
  TFMXBitmapEx map(128, 32);
  {
    const BitmapData d = map.Map(MapAccess::Write);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 128; ++x) d.SetPixel(x, y, MakeColor(255, std::uint8_t(2 * x), std::uint8_t(8 * y), 128));
  }
  for (const auto save : {SaveJpegWithOrientation, SavePngWithOrientation}) {
    save(Path("plain.png"), map, 1);
    save(Path("turned.png"), map, 6);
    TOBJState plain, turned;
    ASSERT_EQ(CSLoadBmp(plain, Path("plain.png")), 2);
    ASSERT_EQ(CSLoadBmp(turned, Path("turned.png")), 2);
    ASSERT_EQ(turned.f.size(), plain.f.size());
    for (std::size_t i = 0; i < plain.f.size(); ++i) ASSERT_EQ(turned.f[i].v, plain.f[i].v) << i;
  }
}

TEST_F(SculptReader, UnreadableImage) {
  const struct {
    std::string path;
    std::string why;  // in the refusal, after the path
  } cases[] = {
      {Write("bad.png", "not an image"), ": cannot decode image: "},
      {Path("absent.png"), ""},
      {Write("notes.tga", "These are notes, not a picture."), ": not a TGA file"},
      // An 8-bit greyscale TGA of 64 x 64: the size of a sculpt map, but no colours.
      {Write("grey.tga", std::string("\0\0\3\0\0\0\0\0\0\0\0\0\x40\0\x40\0\x08\x20", 18) +
                             std::string(64 * 64, '\x80')),
       ": greyscale TGA images are not supported"},
  };
  for (const auto& c : cases) {
    TOBJState O;
    ObjKind = 2;
    std::string refusal;
    EXPECT_EQ(CSLoadBmp(O, c.path, &refusal), -1) << c.path;
    EXPECT_EQ(ObjKind, 2);
    EXPECT_TRUE(O.f.empty());
    EXPECT_NE(refusal.find(c.path + c.why), std::string::npos) << refusal;
  }
}

TEST(SculptCorpus, PrimstarMapsLoadAs2048Faces) {
  const std::filesystem::path dir = std::filesystem::path(VELUNE_CORPUS_DIR) / "sculpt";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "corpus absent";
  int n = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.path().extension() != ".png") continue;
    TOBJState O;
    EXPECT_EQ(CSLoadBmp(O, e.path().string()), 2) << e.path();
    EXPECT_EQ(O.c, 2048) << e.path();
    ++n;
  }
  EXPECT_GT(n, 0);
}

}  // namespace
