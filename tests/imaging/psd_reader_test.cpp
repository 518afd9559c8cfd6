/*
 * Builds PSD files byte by byte and checks what PSDLoadFrmoFile makes of them. PsdSpec describes a
 * file, PsdBytes lays it out, and Load writes the bytes to a temporary in.psd and reads them back
 * into a bitmap together with the refusal text. When the compression code is 1, PsdBytes packs the
 * planes with CompressBytes. The cases cover which planes become colour and alpha in RGB,
 * greyscale and 1-bit files, the message for each refused kind and for lengths that point past the
 * data, the skipped layer section, zip data loaded as opaque white, and images without pixels.
 * Each refusal must leave the caller's bitmap as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/packbits.h"
#include "imaging/psd.h"
#include "platform/file_stream.h"
#include "tga_psd_test_util.h"

using namespace tgapsd_test;

namespace {

// A PSD file as another program might write it; planes hold each channel's rows unpacked.
struct PsdSpec {
  // The defaults describe a 3 x 2 RGB image at 8 bits a channel with no colour data, resources or
  // layers; each case changes only the fields it needs.
  std::string signature = "8BPS";
  int version = 1;
  int channels = 3;
  std::int32_t width = 3;
  std::int32_t height = 2;
  int depth = 8;
  int mode = 3;
  Bytes color_data;
  Bytes resources;
  Bytes layer_section;  // the section after its length field
  // Written as the two-byte code after the three sections. Only code 1 makes PsdBytes pack the
  // planes; with any other code the planes are appended as they are.
  int compression = 0;
  std::vector<Bytes> planes;  // one per channel, height rows of the row length
};

// Lays out the 26-byte header, then colour data, resources and layer section, each behind a
// four-byte big-endian length, then the compression code, which sits at offset 38 when the three
// parts are empty. The PackBits table of row lengths, channel by channel and row by row, must come
// before every packed row, so the rows are collected first and appended after the table is
// complete.
Bytes PsdBytes(const PsdSpec& s) {
  Bytes b(s.signature.begin(), s.signature.end());
  PutBE16(b, unsigned(s.version));
  b.insert(b.end(), 6, 0);
  PutBE16(b, unsigned(s.channels));
  // Height is written before width, and both are cast to unsigned, so a negative height is stored
  // as its two's complement.
  PutBE32(b, std::uint32_t(s.height));
  PutBE32(b, std::uint32_t(s.width));
  PutBE16(b, unsigned(s.depth));
  PutBE16(b, unsigned(s.mode));
  for (const Bytes* part : {&s.color_data, &s.resources, &s.layer_section}) {
    PutBE32(b, std::uint32_t(part->size()));
    b.insert(b.end(), part->begin(), part->end());
  }
  PutBE16(b, unsigned(s.compression));
  if (s.compression == 1) {
    const std::size_t row = std::size_t(PSDLineLength(s.width, s.depth));
    std::vector<Bytes> packed;
    for (const Bytes& plane : s.planes)
      for (int y = 0; y < s.height; ++y) {
        packed.emplace_back();
        CompressBytes(plane.data() + std::size_t(y) * row, row, packed.back());
        PutBE16(b, unsigned(packed.back().size()));
      }
    for (const Bytes& p : packed) b.insert(b.end(), p.begin(), p.end());
  } else {
    for (const Bytes& plane : s.planes) b.insert(b.end(), plane.begin(), plane.end());
  }
  return b;
}

// Values wrap through the byte cast, so a long ramp goes on from 255 to 0.
Bytes Ramp(int n, int start, int step) {
  Bytes v;
  for (int i = 0; i < n; ++i) v.push_back(std::uint8_t(start + i * step));
  return v;
}

// RGB spec of 3 x 2 with the given number of channels, plane c counting from 10 * (c + 1).
PsdSpec Rgb(int channels, int compression = 0) {
  PsdSpec s;
  s.channels = channels;
  s.compression = compression;
  // With width 3 and height 2 each plane holds six bytes, so plane 2 runs from 30 to 35, and pixel
  // (1, 1) of a four-channel file reads 14, 24, 34, 44.
  for (int c = 0; c < channels; ++c) s.planes.push_back(Ramp(6, 10 * (c + 1), 1));
  return s;
}

struct LoadResult {
  bool ok;
  Bitmap bmp;
  std::string refusal;  // why the file was refused
};

// Each call overwrites the same in.psd. The starting bitmap is passed in so a refusal can be
// checked to leave it untouched; the default is 1 x 1.
LoadResult Load(const TempFolder& dir, const Bytes& bytes, Bitmap start = Bitmap(1, 1)) {
  WriteBytes(dir.File("in.psd"), bytes);
  LoadResult r{false, std::move(start), {}};
  r.ok = PSDLoadFrmoFile(dir.File("in.psd"), r.bmp, &r.refusal);
  return r;
}

// Returns the pixel's four bytes in memory order; the tests expect plane 0 in byte 0 and alpha in
// byte 3.
std::array<int, 4> Px(const Bitmap& bmp, int x, int y) {
  const std::uint8_t* p = bmp.Map().PixelAt(x, y);
  return {p[0], p[1], p[2], p[3]};
}

TEST(PsdReader, ChannelsOfRgbFiles) {
  struct Case {
    int channels;
    bool alpha_from_plane_3;
  };
  TempFolder dir;
  // A fourth plane becomes alpha and a fifth is ignored; with three planes alpha is 255. Pixel i
  // sits at (i % 3, i / 3), so i = 4 is (1, 1).
  for (const Case& c : std::vector<Case>{{3, false}, {4, true}, {5, true}}) {
    for (int compression : {0, 1}) {
      const LoadResult r = Load(dir, PsdBytes(Rgb(c.channels, compression)));
      ASSERT_TRUE(r.ok);
      ASSERT_EQ(r.bmp.Width(), 3);
      ASSERT_EQ(r.bmp.Height(), 2);
      for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Px(r.bmp, i % 3, i / 3), (std::array<int, 4>{10 + i, 20 + i, 30 + i, c.alpha_from_plane_3 ? 40 + i : 255}))
            << c.channels << " channels, compression " << compression;
    }
  }
}

TEST(PsdReader, GreyscaleChannels) {
  struct Case {
    int channels;
    int alpha0;  // alpha of pixel 0
  };
  TempFolder dir;
  // Grey comes from plane 0 into the first three bytes. The table gives the alpha of pixel 0 for
  // each channel count: 255 for one channel, plane 1 (20) for two or three, and plane 3 (40) for
  // four.
  for (const Case& c : std::vector<Case>{{1, 255}, {2, 20}, {3, 20}, {4, 40}}) {
    PsdSpec s = Rgb(c.channels);
    s.mode = 1;
    const LoadResult r = Load(dir, PsdBytes(s));
    ASSERT_TRUE(r.ok) << c.channels;
    EXPECT_EQ(Px(r.bmp, 0, 0), (std::array<int, 4>{10, 10, 10, c.alpha0})) << c.channels;
    // Pixel (2, 1) is pixel 5, so its grey is 10 + 5.
    EXPECT_EQ(Px(r.bmp, 2, 1)[1], 15);
  }
}

TEST(PsdReader, OneBitBitmapFilesIgnoreSpareBits) {
  PsdSpec s;
  s.mode = 0;
  s.depth = 1;
  s.channels = 1;
  s.width = 10;  // two bytes a row, six spare bits
  // A set bit reads as black and a clear bit as white. Row 0 is the first ten bits of 10110000
  // 01111111, which gives 0, 255, 0, 0, 255, 255, 255, 255, 255, 0; the six bits left over in its
  // second byte change nothing.
  s.planes = {{0b10110000, 0b01111111, 0b00000000, 0b11000000}};
  TempFolder dir;
  for (int compression : {0, 1}) {
    s.compression = compression;
    const LoadResult r = Load(dir, PsdBytes(s));
    ASSERT_TRUE(r.ok);
    const int row0[10] = {0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    const int row1[10] = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0};
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(Px(r.bmp, x, 0), (std::array<int, 4>{row0[x], row0[x], row0[x], 255})) << x;
      EXPECT_EQ(Px(r.bmp, x, 1), (std::array<int, 4>{row1[x], row1[x], row1[x], 255})) << x;
    }
  }
}

TEST(PsdReader, RefusedFilesLeaveTheBitmapAndSayWhy) {
  struct Case {
    const char* name;
    PsdSpec spec;
    std::string refusal;
  };
  auto with = [](auto change) {
    PsdSpec s = Rgb(3);
    change(s);
    return s;
  };
  const std::string image = "unsupported PSD image (";
  // Each case changes one thing in a good three-channel file. The size check applies even to zip
  // data, which is not decoded. A height of -2 is written unsigned, so the message shows
  // 4294967294. Indexed mode is refused even with a 768-byte palette, and RGB is refused whenever
  // it carries colour data.
  const std::vector<Case> cases = {
      {"signature", with([](PsdSpec& s) { s.signature = "8BPX"; }), "not a PSD file"},
      {"PSB version 2", with([](PsdSpec& s) { s.version = 2; }), "unsupported PSD version 2"},
      {"16-bit", with([](PsdSpec& s) { s.depth = 16; }), image + "RGB, 16 bits per channel)"},
      {"32-bit", with([](PsdSpec& s) { s.depth = 32; }), image + "RGB, 32 bits per channel)"},
      {"CMYK", with([](PsdSpec& s) { s.mode = 4; }), image + "CMYK, 8 bits per channel)"},
      {"Lab", with([](PsdSpec& s) { s.mode = 9; }), image + "Lab, 8 bits per channel)"},
      {"indexed", with([](PsdSpec& s) { s.mode = 2; s.color_data = Bytes(768, 1); }),
       image + "indexed colour, 8 bits per channel)"},
      {"duotone", with([](PsdSpec& s) { s.mode = 8; }), image + "duotone, 8 bits per channel)"},
      {"multichannel", with([](PsdSpec& s) { s.mode = 7; }), image + "multichannel, 8 bits per channel)"},
      {"mode 5", with([](PsdSpec& s) { s.mode = 5; }), image + "colour mode 5, 8 bits per channel)"},
      {"colour data in RGB", with([](PsdSpec& s) { s.color_data = Bytes(4, 0); }), image + "colour mode data)"},
      {"RGB at 1 bit", with([](PsdSpec& s) { s.depth = 1; }), image + "RGB, 1 bit per channel)"},
      {"bitmap at 8 bits", with([](PsdSpec& s) { s.mode = 0; }), image + "bitmap, 8 bits per channel)"},
      {"width over 30000", with([](PsdSpec& s) { s.width = 30001; }),
       image + "30001 x 2 pixels, at most 30000 a side)"},
      {"zip, height over 30000", with([](PsdSpec& s) { s.compression = 2; s.height = 30001; }),
       image + "3 x 30001 pixels, at most 30000 a side)"},
      {"negative height", with([](PsdSpec& s) { s.height = -2; }),
       image + "3 x 4294967294 pixels, at most 30000 a side)"},
      {"57 channels", with([](PsdSpec& s) { s.channels = 57; }), image + "57 channels)"},
      {"no channel", with([](PsdSpec& s) { s.channels = 0; s.planes.clear(); }), image + "0 channels)"},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    // Distinct pixels in a 2 x 2 bitmap, so any write by a refused load would show.
    const Bitmap before = MakeBitmap(2, 2, [](int x, int y) { return std::array<int, 4>{x, y, 3, 4}; });
    const LoadResult r = Load(dir, PsdBytes(c.spec), before);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.bmp, before) << c.name;
    EXPECT_EQ(r.refusal, c.refusal) << c.name;
  }
}

TEST(PsdReader, HostileLengthsAndCountsAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool damaged = false;  // a packed row too short for its pixels, else data that runs out
  };
  // A good three-channel PackBits file; each patched case overwrites bytes at one offset and keeps
  // the rest.
  const Bytes good = PsdBytes(Rgb(3, 1));
  auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> v) {
    Bytes b = good;
    std::copy(v.begin(), v.end(), b.begin() + std::ptrdiff_t(at));
    return b;
  };
  // Offsets in the file: resources length 30, layer section length 34, compression 38, counts 40.
  PsdSpec huge = Rgb(3, 1);
  // 30000 a side passes the size check, yet these files hold almost none of the bytes such an
  // image needs.
  huge.width = huge.height = 30000;
  huge.planes.clear();
  // With the planes cleared, PsdBytes writes no row-count table at all. The zeros appended next
  // stand for 3 channels of 30000 rows at two bytes a count, so every row is declared empty.
  Bytes huge_packbits = PsdBytes(huge);  // a table of zero row counts, no rows
  huge_packbits.resize(huge_packbits.size() + 2 * 3 * 30000, 0);
  PsdSpec huge_raw = huge;
  huge_raw.compression = 0;
  // Offset 40 holds the first row's packed length: 0x7FFF runs past the end, while 1 leaves a row
  // too short for its three pixels. Cutting at 39 bytes splits the compression field. Cutting at
  // 45 ends the six-entry table after two and a half counts.
  const std::vector<Case> cases = {
      {"resources past the end", patched(30, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"layer section past the end", patched(34, {0xFF, 0xFF, 0xFF, 0xF0})},
      {"row byte count past the end", patched(40, {0x7F, 0xFF})},
      {"row too short to fill itself", patched(40, {0x00, 0x01}), true},
      {"truncated rows", Bytes(good.begin(), good.end() - 1)},
      {"truncated header", Bytes(good.begin(), good.begin() + 20)},
      {"no compression field", Bytes(good.begin(), good.begin() + 39)},
      {"count table cut", Bytes(good.begin(), good.begin() + 45)},
      {"30000 x 30000 PackBits without a table", PsdBytes(huge)},
      {"30000 x 30000 PackBits with empty rows", huge_packbits, true},
      {"30000 x 30000 raw with no rows", PsdBytes(huge_raw)},
      {"empty file", {}},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    const Bitmap before(1, 1);
    const LoadResult r = Load(dir, c.bytes, before);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.bmp, before) << c.name;
    // Data that runs out is said so, and damaged rows; a file too short for its signature is no PSD
    // file.
    EXPECT_EQ(r.refusal, c.bytes.size() < 4 ? "not a PSD file"
                         : c.damaged        ? "its image data is damaged (a packed row too short for its pixels)"
                                            : "the file ends before its image data")
        << c.name;
  }
}

TEST(PsdReader, LayerSectionIsSkippedWhateverItsCount) {
  struct Case {
    const char* name;
    std::uint32_t length;  // the section's length field
    Bytes section;
  };
  // Each section is written as given, then the two low bytes of its length field (offsets 36 and
  // 37) are set to the case's length, so the stated length can differ from the bytes that follow.
  // The first section holds a four-byte layer-info length followed by a layer count of 0xFFFE,
  // which is negative as a signed 16-bit value.
  const std::vector<Case> cases = {
      {"negative layer count", 12, {0, 0, 0, 4, 0xFF, 0xFE, 0xAA, 0xAA, 0, 0, 0, 0}},
      {"under 6 bytes: nothing more is read", 5, {}},
      {"empty", 0, {}},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    PsdSpec s = Rgb(3, 1);
    s.layer_section = c.section;
    Bytes b = PsdBytes(s);
    b[36] = std::uint8_t(c.length >> 8);
    b[37] = std::uint8_t(c.length);
    const LoadResult r = Load(dir, b);
    ASSERT_TRUE(r.ok) << c.name;
    // Pixel (1, 0) is pixel 1 of each ramp, so 11, 21, 31 with opaque alpha from three channels.
    EXPECT_EQ(Px(r.bmp, 1, 0), (std::array<int, 4>{11, 21, 31, 255})) << c.name;
  }
}

TEST(PsdReader, PackBitsNoOpHeaderIsSkipped) {
  PsdSpec s;
  s.channels = 1;
  s.mode = 1;
  s.width = 3;
  s.height = 1;
  // With no planes and compression 0, the file ends with the compression field at 38. Cutting it
  // to 38 bytes lets code 1, one row count of 6 and the packed row be written by hand.
  Bytes b = PsdBytes(s);
  b.resize(38);
  PutBE16(b, 1);
  PutBE16(b, 6);
  // The first 0x80 is skipped, 0x00 gives the literal 7, the second 0x80 is skipped, and 0xFF
  // repeats 9 twice, which fills the three pixels.
  b.insert(b.end(), {0x80, 0x00, 7, 0x80, 0xFF, 9});
  TempFolder dir;
  const LoadResult r = Load(dir, b);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Px(r.bmp, 0, 0)[0], 7);
  EXPECT_EQ(Px(r.bmp, 1, 0)[0], 9);
  EXPECT_EQ(Px(r.bmp, 2, 0)[0], 9);
}

// Zip data is not decoded: the image is opaque white at the header's size, however short the
// data after the code (zip codes much less than raw or even PackBits data).
TEST(PsdReader, ZipCompressedGivesOpaqueWhite) {
  // zlib stream of the 3 x 100 x 100 bytes of a white image, as a writer would store it.
  const Bytes white_zlib = {0x78, 0xda, 0xed, 0xc1, 0x31, 0x01, 0x00, 0x00, 0x00, 0xc2, 0xa0, 0xfe, 0xa9,
                            0x67, 0x09, 0x4f, 0xa0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3e, 0x06, 0xbb, 0x7b, 0xc1, 0x9d};
  struct Case {
    const char* name;
    int compression;
    int channels;
    Bytes data;
  };
  const std::vector<Case> cases = {
      {"zip, 52 bytes", 2, 3, white_zlib},
      {"zip with prediction, 52 bytes", 3, 3, white_zlib},
      {"zip with alpha channel, no data", 2, 4, {}},
      {"unknown code, a few bytes", 0xFFFF, 3, {1, 2, 3}},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    // For any code other than 1, PsdBytes appends the one plane unchanged, so the file holds only
    // the case's bytes after its compression code.
    PsdSpec s = Rgb(c.channels, c.compression);
    s.width = s.height = 100;
    s.planes = {c.data};
    const LoadResult r = Load(dir, PsdBytes(s));
    ASSERT_TRUE(r.ok) << c.name;
    ASSERT_EQ(r.bmp.Width(), 100) << c.name;
    ASSERT_EQ(r.bmp.Height(), 100) << c.name;
    for (std::size_t k = 0; k < r.bmp.ByteCount(); ++k) ASSERT_EQ(r.bmp.Bits()[k], 255) << c.name;
  }
}

TEST(PsdReader, ImagesWithoutPixelsLoadEmpty) {
  TempFolder dir;
  for (int compression : {0, 1, 2}) {
    PsdSpec s = Rgb(3, compression);
    s.width = 0;
    // A width of 0 makes every row empty. The height of 2 must still come through in the loaded
    // bitmap.
    s.planes.assign(3, Bytes());
    Bytes b = PsdBytes(s);
    if (compression == 1) b.insert(b.end(), {0x80, 0x00, 3});  // stray packed bytes, unused
    const LoadResult r = Load(dir, b);
    ASSERT_TRUE(r.ok) << compression;
    EXPECT_EQ(r.bmp.Width(), 0);
    EXPECT_EQ(r.bmp.Height(), 2);
  }
}

// A refused file returns false with a reason, but a file that cannot be opened raises FileError.
TEST(PsdReader, MissingFileRaises) {
  TempFolder dir;
  Bitmap bmp;
  EXPECT_THROW(PSDLoadFrmoFile(dir.File("missing.psd"), bmp), FileError);
}

}  // namespace
