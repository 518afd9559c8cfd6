/*
 * Builds TGA files byte by byte or saves bitmaps with TGASaveToFile, then reads them back through
 * ReadTGAStream or TGALoadFromFile and checks pixels, parameters and the written bytes. TgaSpec
 * describes a file and TgaBytes lays it out as an 18-byte header, the ID, the pixel data, an
 * optional extension area and an optional 26-byte footer. ReadTga writes those bytes to "in.tga"
 * in a temporary folder and decodes them into a caller-chosen starting bitmap, so tests can see
 * whether a refusal left it untouched. Saved files are inspected through the footer, whose first
 * four bytes give the extension area's offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "imaging/tga.h"
#include "tga_psd_test_util.h"

using namespace tgapsd_test;

namespace {

// A TGA file as another program might write it: header, ID, data, then optionally an
// extension area and the 2.0 footer.
struct TgaSpec {
  int type = 2;
  int width = 2;
  int height = 2;
  int depth = 24;
  // Bit 0x20 puts the first stored row at the top; OriginBitsOrderRowsAndPixels shows the other
  // descriptor values.
  int descriptor = 0x20;
  std::string id;
  // Raw file bytes after the ID; nothing ties their length to width, height or depth, which is how
  // truncated and oversized files are built.
  Bytes data;
  bool footer = false;
  std::uint32_t ext_offset = 0;  // 0: none; otherwise the area is written and its offset used
  Bytes ext;                     // the 495-byte area, when ext_offset is set
};

// Header bytes that TgaBytes does not set stay zero, so the colour map fields and origin
// coordinates are all zero.
Bytes TgaBytes(const TgaSpec& s) {
  Bytes b(18, 0);
  b[0] = std::uint8_t(s.id.size());
  b[2] = std::uint8_t(s.type);
  // Width and height are stored little-endian in 16 bits, so 65535 is the largest size TgaBytes
  // can express.
  b[12] = std::uint8_t(s.width);
  b[13] = std::uint8_t(s.width >> 8);
  b[14] = std::uint8_t(s.height);
  b[15] = std::uint8_t(s.height >> 8);
  b[16] = std::uint8_t(s.depth);
  b[17] = std::uint8_t(s.descriptor);
  b.insert(b.end(), s.id.begin(), s.id.end());
  b.insert(b.end(), s.data.begin(), s.data.end());
  std::uint32_t ext_at = 0;
  // ext_offset acts only as a switch: the offset written into the footer is where the area
  // actually lands. For example, with no ID and 12 data bytes the area starts at 18 + 12 = 30.
  if (s.ext_offset != 0) {
    ext_at = std::uint32_t(b.size());
    b.insert(b.end(), s.ext.begin(), s.ext.end());
  }
  if (s.footer) {
    // A zero offset in the footer means the file has no extension area.
    const std::uint32_t off = s.ext_offset != 0 ? ext_at : 0;
    for (int k = 0; k < 4; ++k) b.push_back(std::uint8_t(off >> (8 * k)));
    // Four zero bytes for the developer directory offset; together with the 18-byte signature this
    // makes the 26 bytes that tests find with b.size() - 26.
    b.insert(b.end(), 4, 0);
    const std::string sig = "TRUEVISION-XFILE.";
    b.insert(b.end(), sig.begin(), sig.end());
    b.push_back(0);
  }
  return b;
}

// The first two bytes, 0xEF and 0x01, are 495 stored little-endian, the area's own size field. The
// author text is copied from offset 2 and relies on the zero fill for its terminator.
Bytes ExtensionArea(const std::string& author, const int stamp[6]) {
  Bytes e(495, 0);
  e[0] = 0xEF;
  e[1] = 0x01;
  std::copy(author.begin(), author.end(), e.begin() + 2);
  for (int k = 0; k < 6; ++k) {
    // stamp holds month, day, year, hour, minute and second, each stored as a little-endian 16-bit
    // word from offset 367.
    e[367 + 2 * k] = std::uint8_t(stamp[k]);
    e[368 + 2 * k] = std::uint8_t(stamp[k] >> 8);
  }
  return e;
}

struct Loaded {
  Bitmap bmp;
  TTGAParamsVals prm;
};

// Each call overwrites the same "in.tga", and some tests reopen that file afterwards with
// TGALoadFromFile.
Loaded ReadTga(const TempFolder& dir, const Bytes& bytes, Bitmap start = Bitmap()) {
  const std::string path = dir.File("in.tga");
  WriteBytes(path, bytes);
  Loaded r{std::move(start), {}};
  FileStream f = FileStream::OpenRead(path);
  ReadTGAStream(f, r.bmp, r.prm);
  return r;
}

std::array<int, 4> Px(const Bitmap& bmp, int x, int y) {
  // Returns the channels in the bitmap's own byte order, R, G, B, A.
  const std::uint8_t* p = bmp.Map().PixelAt(x, y);
  return {p[0], p[1], p[2], p[3]};
}

Bitmap Sample(int w, int h) {
  return MakeBitmap(w, h, [](int x, int y) {
    // Channel values past 255 wrap when MakeBitmap stores them as bytes. Alpha falls from 255 as x
    // and y grow, so pixels are translucent.
    return std::array<int, 4>{x * 37 + y, y * 11 + 3, (x ^ y) * 5, 255 - x * 3 - y};
  });
}

TEST(TgaFile, SavedWithAlphaReadsBackWithLayoutOfThirtyTwoBits) {
  TempFolder dir;
  const Bitmap src = Sample(13, 7);
  TGASaveToFile(dir.File("a.tga"), src, "ZAREN PROJECT Ver.3.0", true);
  const Bytes b = ReadBytes(dir.File("a.tga"));
  const std::size_t pixels = 13 * 7 * 4;
  // 18 header bytes, a 1-byte ID, 13 × 7 × 4 = 364 pixel bytes, the 495-byte extension area and
  // the 26-byte footer.
  ASSERT_EQ(b.size(), 18 + 1 + pixels + 495 + 26);
  EXPECT_EQ(b[0], 1);      // ID length: the empty descriptor's zero byte
  EXPECT_EQ(b[2], 2);      // uncompressed
  EXPECT_EQ(b[16], 32);
  EXPECT_EQ(b[17], 0x28);  // top-down, 8 alpha bits
  // The extension area follows the pixel data directly, at 19 + 364 = 383.
  EXPECT_EQ(LE32(b, b.size() - 26), 19 + pixels);
  // The file stores blue first, so its byte 19 equals byte 2 (blue) of the bitmap's first RGBA
  // pixel, and byte 22 its alpha.
  EXPECT_EQ(b[19], src.Bits()[2]);  // first pixel as B, G, R, A
  EXPECT_EQ(b[22], src.Bits()[3]);
  std::string author;
  Bitmap back;
  TGALoadFromFile(dir.File("a.tga"), back, author);
  EXPECT_EQ(back, src);
  EXPECT_EQ(author, "ZAREN PROJECT Ver.3.0");
}

TEST(TgaFile, ExtensionAreaOfSaveToFileHoldsFixedFields) {
  TempFolder dir;
  TGASaveToFile(dir.File("a.tga"), Sample(1, 1), "me", true);
  const Bytes b = ReadBytes(dir.File("a.tga"));
  const std::size_t e = LE32(b, b.size() - 26);
  EXPECT_EQ(LE16(b, e), 495u);
  // The saved date is fixed at month 12, day 30, year 1899, with all time fields zero.
  EXPECT_EQ(LE16(b, e + 367), 12u);    // month
  EXPECT_EQ(LE16(b, e + 369), 30u);    // day
  EXPECT_EQ(LE16(b, e + 371), 1899u);  // year
  // Offsets 373 to 377 are hour, minute and second; 470, 474 and 478 must be zero, while their
  // paired words at 476 and 480 hold 10000.
  for (std::size_t k : {e + 373, e + 375, e + 377, e + 470, e + 474, e + 478}) EXPECT_EQ(LE16(b, k), 0u) << k;
  EXPECT_EQ(LE16(b, e + 476), 10000u);
  EXPECT_EQ(LE16(b, e + 480), 10000u);
  // The signature fills the last 18 bytes, ending in a zero byte.
  EXPECT_EQ(std::string(b.end() - 18, b.end() - 1), "TRUEVISION-XFILE.");
  EXPECT_EQ(b.back(), 0);
}

TEST(TgaFile, AuthorIsCutToFortyCharacters) {
  struct Case {
    std::string author;
    std::string stored;
  };
  const std::string forty(40, 'a');
  for (const Case& c : std::vector<Case>{{forty, forty}, {forty + "bcd", forty}, {"", ""}}) {
    TempFolder dir;
    TGASaveToFile(dir.File("a.tga"), Sample(2, 2), c.author, true);
    const Bytes b = ReadBytes(dir.File("a.tga"));
    const std::size_t e = LE32(b, b.size() - 26);
    // The author field starts at e + 2, so e + 42 is its 41st byte; it must be zero even when 43
    // characters were passed.
    EXPECT_EQ(b[e + 42], 0);
    // A starting value of "x" shows that an empty stored author overwrites the caller's string.
    std::string author = "x";
    Bitmap back;
    TGALoadFromFile(dir.File("a.tga"), back, author);
    EXPECT_EQ(author, c.stored);
  }
}

TEST(TgaFile, ParametersRoundTripThroughTheStream) {
  TempFolder dir;
  TTGAParamsVals out;
  out.AlphaUsed = true;
  out.TGA_Compressed = true;  // cleared: 32-bit files are never compressed
  // A descriptor with an embedded zero byte, four bytes long.
  out.TGA_Descriptor = std::string("id\0x", 4);
  out.TGA_Author = "someone";
  out.TGA_ImageName = "job 7";
  out.TGA_Background = CreateRGB(10, 20, 30);
  out.TGA_AspectRatio = 1.25;
  out.TGA_Gamma = 2.2;
  out.TGA_Date = 45000.5;  // 15 March 2023, 12:00:00
  const Bitmap src = Sample(3, 2);
  {
    AtomicFileWriter w(dir.File("p.tga"));
    WriteTGAStream(w.Stream(), src, out);
    w.Commit(true);
  }
  // WriteTGAStream changes the caller's parameters in place, clearing the compression flag.
  EXPECT_FALSE(out.TGA_Compressed);
  TTGAParamsVals in;
  Bitmap back;
  FileStream f = FileStream::OpenRead(dir.File("p.tga"));
  ReadTGAStream(f, back, in);
  EXPECT_EQ(back, src);
  EXPECT_EQ(in.TGA_Descriptor, std::string("id\0x\0", 5));  // the ID as stored, zero byte included
  EXPECT_EQ(in.TGA_Author, "someone");
  EXPECT_EQ(in.TGA_ImageName, "job 7");
  EXPECT_TRUE(EqualRGB(in.TGA_Background, CreateRGB(10, 20, 30)));
  EXPECT_DOUBLE_EQ(in.TGA_AspectRatio, 1.25);
  EXPECT_DOUBLE_EQ(in.TGA_Gamma, 2.2);
  EXPECT_DOUBLE_EQ(in.TGA_Date, 45000.5);
  EXPECT_FALSE(in.TGA_Compressed);
  EXPECT_EQ(in.Width, 3);
  EXPECT_EQ(in.OriginalHeight, 2);
  EXPECT_EQ(in.BitsPerSample, 8);
  // The reader reports every loaded image as four 8-bit samples per pixel, whether or not the file
  // carries alpha.
  EXPECT_EQ(in.SamplesPerPixel, 4);
}

// Three files without a usable extension area must give an empty author, aspect ratio 1.0 and
// gamma 2.2.
TEST(TgaFile, WithoutExtensionAreaTheDefaultsApply) {
  const int stamp[6] = {1, 1, 2000, 0, 0, 0};
  struct Case {
    const char* name;
    TgaSpec spec;
  };
  TgaSpec base;
  base.data = Bytes(2 * 2 * 3, 9);
  TgaSpec no_footer = base;
  TgaSpec zero_offset = base;
  zero_offset.footer = true;
  TgaSpec outside = base;  // offset pointing past the end of the file
  outside.footer = true;
  outside.ext_offset = 1;
  outside.ext = ExtensionArea("x", stamp);
  Bytes outside_bytes = TgaBytes(outside);
  // Replaces the low byte of the offset 30 with 0xF0, giving 240. An area there would need 495
  // bytes, up to 735, but the file has only 18 + 12 + 495 + 26 = 551 bytes.
  outside_bytes[outside_bytes.size() - 26] = 0xF0;
  TempFolder dir;
  for (const Bytes& file : {TgaBytes(no_footer), TgaBytes(zero_offset), outside_bytes}) {
    const Loaded r = ReadTga(dir, file);
    EXPECT_EQ(r.prm.TGA_Author, "");
    EXPECT_EQ(r.prm.TGA_AspectRatio, 1.0);
    EXPECT_EQ(r.prm.TGA_Gamma, 2.2);
    EXPECT_EQ(r.bmp.Width(), 2);
  }
  std::string author = "before";
  WriteBytes(dir.File("n.tga"), TgaBytes(no_footer));
  Bitmap bmp;
  // The caller's "before" is cleared to an empty author when the file has no area.
  TGALoadFromFile(dir.File("n.tga"), bmp, author);
  EXPECT_EQ(author, "");
}

TEST(TgaFile, ImpossibleDatesKeepToday) {
  TempFolder dir;
  TgaSpec plain;
  plain.data = Bytes(12, 0);
  // A file without any date yields the reader's default date, a whole number of days with no time
  // part.
  const Loaded today_ref = ReadTga(dir, TgaBytes(plain));
  const double today = today_ref.prm.TGA_Date;
  EXPECT_EQ(today, std::floor(today));
  struct Case {
    std::array<int, 6> stamp;  // month, day, year, hour, minute, second
    bool valid;
  };
  // Rejected stamps include day 31 of February, February 29 in the non-leap year 2001, month 13,
  // hour 24, year 2500 and month 0.
  for (const Case& c : std::vector<Case>{{{2, 31, 2001, 0, 0, 0}, false},
                                         {{2, 29, 2001, 0, 0, 0}, false},
                                         {{13, 1, 2001, 0, 0, 0}, false},
                                         {{1, 1, 2001, 24, 0, 0}, false},
                                         {{1, 1, 2500, 0, 0, 0}, false},
                                         {{0, 1, 2001, 0, 0, 0}, false},
                                         {{2, 29, 2000, 6, 0, 0}, true}}) {
    TgaSpec s;
    s.data = Bytes(12, 0);
    s.footer = true;
    s.ext_offset = 1;
    s.ext = ExtensionArea("a", c.stamp.data());
    const Loaded r = ReadTga(dir, TgaBytes(s));
    // The valid stamp is February 29 of the leap year 2000 at 06:00, so its fraction is 6 / 24 =
    // 0.25.
    EXPECT_EQ(r.prm.TGA_Date, c.valid ? 36585.25 : today) << c.stamp[0] << "/" << c.stamp[1];
    EXPECT_EQ(r.prm.TGA_Author, "a");
  }
}

// For each refused type and depth, ReadTGAStream leaves the bitmap as it was but still reads the
// extension author, and TGALoadFromFile returns false with a refusal text.
TEST(TgaFile, UnsupportedKindsLeaveTheBitmapAloneAndSayWhy) {
  struct Case {
    int type;
    int depth;
    std::string refusal;
  };
  const std::string mapped = "colour-mapped TGA images are not supported";
  const std::string grey = "greyscale TGA images are not supported";
  TempFolder dir;
  // Types 1, 9, 32 and 33 are colour-mapped and 3 and 11 greyscale; type 0 holds no image, and 't'
  // (116) and 4 are not TGA types at all.
  for (const Case& c : std::vector<Case>{{2, 16, "TGA images of 16 bits per pixel are not supported"},
                                         {2, 15, "TGA images of 15 bits per pixel are not supported"},
                                         {2, 8, "TGA images of 8 bits per pixel are not supported"},
                                         {1, 8, mapped},
                                         {9, 8, mapped},
                                         {32, 8, mapped},
                                         {33, 8, mapped},
                                         {3, 8, grey},
                                         {11, 8, grey},
                                         {10, 16, "TGA images of 16 bits per pixel are not supported"},
                                         {0, 24, "the TGA file holds no image"},
                                         {'t', 24, "not a TGA file"},
                                         {4, 24, "not a TGA file"}}) {
    TgaSpec s;
    s.type = c.type;
    s.depth = c.depth;
    s.data = Bytes(64, 0x55);
    s.footer = true;
    s.ext_offset = 1;
    const int stamp[6] = {};
    s.ext = ExtensionArea("kept", stamp);
    const Bitmap before = Sample(3, 3);
    const Loaded r = ReadTga(dir, TgaBytes(s), before);
    EXPECT_EQ(r.bmp, before) << c.type << "/" << c.depth;
    EXPECT_EQ(r.prm.TGA_Author, "kept");
    std::string author, refusal;
    Bitmap bmp = before;
    // Reopens the "in.tga" that ReadTga just wrote.
    EXPECT_FALSE(TGALoadFromFile(dir.File("in.tga"), bmp, author, &refusal));
    EXPECT_EQ(author, "kept");
    EXPECT_EQ(bmp, before);
    EXPECT_EQ(refusal, c.refusal) << c.type << "/" << c.depth;
  }
  // An accepted image says so.
  TgaSpec plain;
  plain.data = Bytes(12, 0);
  WriteBytes(dir.File("in.tga"), TgaBytes(plain));
  Bitmap bmp;
  std::string author, refusal;
  EXPECT_TRUE(TGALoadFromFile(dir.File("in.tga"), bmp, author, &refusal));
  // A successful load also clears the refusal string.
  EXPECT_EQ(refusal, "");
}

// One 24-bit row written run-length encoded, as its packet headers.
std::vector<int> PacketHeaders(const std::vector<int>& row_colours) {
  TempFolder dir;
  const int w = int(row_colours.size());
  const Bitmap row = MakeBitmap(w, 1, [&](int x, int) {
    const int c = row_colours[std::size_t(x)];
    // The low byte of each value becomes red and the next byte green, so different values up to
    // 65535 give different pixels.
    return std::array<int, 4>{c & 255, c >> 8, 7, 255};
  });
  TGASaveToFile(dir.File("r.tga"), row, "", false);
  const Bytes b = ReadBytes(dir.File("r.tga"));
  EXPECT_EQ(b[2], 10);
  EXPECT_EQ(b[16], 24);
  EXPECT_EQ(b[17], 0x20);
  std::vector<int> heads;
  const std::size_t end = LE32(b, b.size() - 26);
  // Packets begin at 19, after the header and the one ID byte, and end where the extension area
  // starts.
  for (std::size_t at = 19; at < end;) {
    const int h = b[at];
    heads.push_back(h);
    // A header with the high bit set is a run: one 3-byte pixel repeated (h & 0x7F) + 1 times.
    // Otherwise it is raw: (h & 0x7F) + 1 pixels follow, so 0x02 is followed by 9 bytes.
    at += 1 + 3 * (h & 0x80 ? 1 : (h & 0x7F) + 1);
  }
  return heads;
}

std::vector<int> Distinct(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

TEST(TgaFile, RunLengthPacketsOfOneRow) {
  struct Case {
    const char* name;
    std::vector<int> row;
    std::vector<int> heads;
  };
  const std::vector<Case> cases = {
      {"300 equal", std::vector<int>(300, 5), {0xFF, 0xFF, 0xAB}},
      {"300 distinct", Distinct(300), {126, 126, 45}},
      {"128 distinct", Distinct(128), {0x7F}},
      {"129 distinct", Distinct(129), {126, 0x01}},
      {"A A B C C C", {1, 1, 2, 3, 3, 3}, {0x81, 0x00, 0x82}},
      {"one pixel", {4}, {0x00}},
      {"A B B", {1, 2, 2}, {0x00, 0x81}},
  };
  for (const Case& c : cases) EXPECT_EQ(PacketHeaders(c.row), c.heads) << c.name;
}

TEST(TgaFile, RunLengthFileReadsBackWithOpaqueAlpha) {
  TempFolder dir;
  const Bitmap src = MakeBitmap(140, 5, [](int x, int y) {
    // The first 70 pixels of each row share one colour, which gives run packets. Alpha 17 is
    // dropped by the 24-bit save and must read back as 255.
    return std::array<int, 4>{x < 70 ? 9 : x, y, x % 3, 17};
  });
  TGASaveToFile(dir.File("r.tga"), src, "a", false);
  Bitmap back;
  std::string author;
  TGALoadFromFile(dir.File("r.tga"), back, author);
  ASSERT_EQ(back.Width(), 140);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 140; ++x) {
      auto want = Px(src, x, y);
      want[3] = 255;
      ASSERT_EQ(Px(back, x, y), want) << x << "," << y;
    }
}

// Rows larger than the read buffer, with pixels and packets split across its refills.
TEST(TgaFile, ImagesLargerThanTheReadBufferReadBack) {
  const Bitmap src = MakeBitmap(97, 61, [](int x, int y) {
    const int v = (x / 5 + y) % 7 == 0 ? 40 : x * 3 + y;  // short runs among distinct pixels
    return std::array<int, 4>{v & 255, (v * 7) & 255, y, (x + 2 * y) & 255};
  });
  for (const bool alpha : {true, false}) {
    TempFolder dir;
    TGASaveToFile(dir.File("big.tga"), src, "", alpha);
    // The saved file must exceed 16384 bytes, whichever alpha setting is used.
    ASSERT_GT(ReadBytes(dir.File("big.tga")).size(), 2u * 8192u);
    Bitmap back;
    std::string author;
    TGALoadFromFile(dir.File("big.tga"), back, author);
    Bitmap want = src;
    if (!alpha)
      for (std::size_t k = 3; k < want.ByteCount(); k += 4) want.Bits()[k] = 255;
    EXPECT_EQ(back, want) << alpha;
  }
}

TEST(TgaFile, PacketsContinueIntoTheNextRow) {
  struct Case {
    const char* name;
    int depth;
    Bytes data;
    std::vector<std::array<int, 4>> pixels;  // row by row, top first
  };
  const std::vector<Case> cases = {
      // One run of 6 over 3 x 2, then nothing.
      {"run across rows", 24, {0x85, 1, 2, 3}, std::vector<std::array<int, 4>>(6, {3, 2, 1, 255})},
      // Run of 4 (alpha 9) then raw 2.
      {"run with alpha", 32, {0x83, 1, 2, 3, 9, 0x01, 10, 11, 12, 13, 20, 21, 22, 23},
       {{3, 2, 1, 9}, {3, 2, 1, 9}, {3, 2, 1, 9}, {3, 2, 1, 9}, {12, 11, 10, 13}, {22, 21, 20, 23}}},
      // Raw packet of 4 crossing the row end, then a run of 2.
      {"raw across rows", 24, {0x03, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 0x81, 5, 5, 5},
       {{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255}, {5, 5, 5, 255}, {5, 5, 5, 255}}},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    TgaSpec s;
    s.type = 10;
    s.width = 3;
    s.depth = c.depth;
    s.data = c.data;
    const Loaded r = ReadTga(dir, TgaBytes(s));
    ASSERT_EQ(r.bmp.Width(), 3) << c.name;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Px(r.bmp, i % 3, i / 3), c.pixels[std::size_t(i)]) << c.name << " " << i;
    // Run-length type 10 sets TGA_Compressed on reading.
    EXPECT_TRUE(r.prm.TGA_Compressed);
  }
}

TEST(TgaFile, OriginBitsOrderRowsAndPixels) {
  // Pixel values 1..6 stored in file order; where each lands for each descriptor.
  Bytes data;
  // Each stored pixel has blue first, so the value lands in index 2 of the RGBA result.
  for (int v = 1; v <= 6; ++v) data.insert(data.end(), {std::uint8_t(v), 0, 0});
  struct Case {
    int descriptor;
    std::array<int, 6> layout;  // bitmap (0,0) (1,0) (2,0) (0,1) (1,1) (2,1) -> blue value
  };
  TempFolder dir;
  for (const Case& c : std::vector<Case>{{0x20, {1, 2, 3, 4, 5, 6}},
                                         {0x00, {4, 5, 6, 1, 2, 3}},
                                         {0x30, {3, 2, 1, 6, 5, 4}},
                                         {0x10, {6, 5, 4, 3, 2, 1}}}) {
    TgaSpec s;
    s.width = 3;
    s.descriptor = c.descriptor;
    s.data = data;
    const Loaded r = ReadTga(dir, TgaBytes(s));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Px(r.bmp, i % 3, i / 3)[2], c.layout[std::size_t(i)]) << c.descriptor;
  }
}

TEST(TgaFile, ImageIdIsSkipped) {
  TgaSpec s;
  s.width = 1;
  s.height = 1;
  s.id = "ABCDEF";
  s.data = {1, 2, 3};
  TempFolder dir;
  const Loaded r = ReadTga(dir, TgaBytes(s));
  // The six ID bytes are skipped; the pixel bytes 1, 2, 3 as B, G, R give R, G, B 3, 2, 1 with
  // opaque alpha.
  EXPECT_EQ(Px(r.bmp, 0, 0), (std::array<int, 4>{3, 2, 1, 255}));
  EXPECT_EQ(r.prm.TGA_Descriptor, "ABCDEF");
}

// The reader stops with FileError at the end of the data and leaves the bitmap as it was.
TEST(TgaFile, TruncatedFilesRaiseAndLeaveTheBitmap) {
  TgaSpec raw;
  raw.width = 4;
  raw.height = 4;
  raw.id = "ident";
  raw.data = Bytes(4 * 4 * 3, 7);
  TgaSpec rle = raw;
  rle.type = 10;
  // A run of 128 covers more than the 16 pixels; cutting the file's last byte leaves its colour
  // incomplete.
  rle.data = {0xFF, 1, 2, 3};  // a run of 128 covers the 16 pixels
  TgaSpec huge = raw;             // 65535 x 65535 promised by a few bytes
  // Only the 48 data bytes follow the header, far short of the size it claims.
  huge.width = huge.height = 65535;
  TgaSpec huge_rle = huge;
  huge_rle.type = 10;
  TgaSpec rle_short = rle;  // raw packet of 16 pixels with 2 present
  // 0x0F announces 16 raw pixels, 48 bytes, but only 6 bytes (two pixels) are present.
  rle_short.data = {0x0F, 1, 2, 3, 4, 5, 6};
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Bytes full = TgaBytes(raw);
  const Bytes full_rle = TgaBytes(rle);
  const std::vector<Case> cases = {
      {"empty", {}},
      {"inside header", Bytes(full.begin(), full.begin() + 10)},
      {"inside id", Bytes(full.begin(), full.begin() + 20)},
      {"inside pixels", Bytes(full.begin(), full.end() - 1)},
      {"rle packet cut", Bytes(full_rle.begin(), full_rle.end() - 1)},
      {"rle raw packet short", TgaBytes(rle_short)},
      {"huge raw", TgaBytes(huge)},
      {"huge rle", TgaBytes(huge_rle)},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    const Bitmap before = Sample(2, 3);
    Bitmap bmp = before;
    WriteBytes(dir.File("t.tga"), c.bytes);
    // A failed load must leave the caller's author untouched as well.
    std::string author = "unchanged";
    EXPECT_THROW(TGALoadFromFile(dir.File("t.tga"), bmp, author), FileError) << c.name;
    EXPECT_EQ(bmp, before) << c.name;
    EXPECT_EQ(author, "unchanged") << c.name;
  }
}

TEST(TgaFile, ZeroSizedImageLoadsEmpty) {
  TgaSpec s;
  s.width = 0;
  s.height = 5;
  TempFolder dir;
  // A zero width still replaces the 2 × 2 starting bitmap, giving a 0 × 5 one.
  const Loaded r = ReadTga(dir, TgaBytes(s), Sample(2, 2));
  EXPECT_EQ(r.bmp.Width(), 0);
  EXPECT_EQ(r.bmp.Height(), 5);
}

TEST(TgaFile, TooLargeForTheHeaderIsRefusedBeforeWriting) {
  TempFolder dir;
  // 65536 does not fit the header's 16-bit width field, whose largest value is 65535.
  EXPECT_THROW(TGASaveToFile(dir.File("big.tga"), Bitmap(65536, 1), "", true), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("big.tga")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));  // no temporary file left behind
}

TEST(TgaFile, ExistingFileIsReplaced) {
  TempFolder dir;
  WriteBytes(dir.File("a.tga"), Bytes(100000, 1));
  TGASaveToFile(dir.File("a.tga"), Sample(2, 2), "", true);
  // 18 + 1 + 2 × 2 × 4 + 495 + 26 = 556 bytes, so nothing of the former 100000 bytes remains.
  EXPECT_EQ(ReadBytes(dir.File("a.tga")).size(), 18 + 1 + 16 + 495 + 26u);
}

}  // namespace
