/*
 * Checks the PSD writer by saving files into a temporary folder, reading the bytes back and
 * comparing header fields, layer records, PackBits channel data and the merged image against
 * values worked out by hand. Solid and Layers build the input, and Parse walks a written layered
 * file from the layer section through each record and its channel data to the start of the merged
 * image. Parse relies on the fixed offsets below, so it only fits files whose header and
 * image-resource block have the sizes OneLayerFileLayout checks. Some tests also compare against
 * the library's own loader and merged-image composer, and against ImageMagick when it is
 * installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/psd.h"
#include "platform/file_stream.h"
#include "tga_psd_test_util.h"

using namespace tgapsd_test;

namespace {

// Offsets inside a written layered file.
constexpr std::size_t kLayerSection = 62;
// 72 = 62 + 4 (section length) + 4 (info length) + 2 (layer count).
constexpr std::size_t kFirstRecord = 72;
constexpr std::size_t kRecordName = kFirstRecord + 66;  // after rectangle, channels, blend, lengths

// Gives every pixel of a w x h bitmap the same four channel values px.
Bitmap Solid(int w, int h, std::array<int, 4> px) {
  return MakeBitmap(w, h, [&](int, int) { return px; });
}

// Sets LayerCount to the list size and moves each bitmap in. Every other layer field keeps its
// default, and the writer fills in the file size and empty names.
TPSDFile Layers(std::vector<std::pair<std::string, Bitmap>> layers) {
  TPSDFile psd;
  psd.LayerCount = std::uint16_t(layers.size());
  psd.Layer.resize(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    psd.Layer[i].Name = layers[i].first;
    psd.Layer[i].Bitmap = std::move(layers[i].second);
  }
  return psd;
}

// The parts of a written layered file.
struct Parsed {
  // One layer record as Parse reads it. extra is the length of the extra-data field, and
  // name_field is the padded name taken from the end of that field.
  struct Record {
    std::uint32_t top, left, bottom, right;
    std::vector<std::pair<int, std::uint32_t>> channels;  // ID, data length
    std::string blend;
    int opacity;
    std::uint32_t extra;
    Bytes name_field;
  };
  std::uint32_t rows, columns;
  std::uint32_t section_length, info_length;
  int layer_count;
  std::vector<Record> records;
  std::vector<Bytes> channel_data;  // per channel in file order, from the compression field
  std::size_t channel_end;          // just after the last channel's data
  // Offset of the merged image's compression field.
  std::size_t merged_at;
};

// Reads the rows and columns from the header and the two lengths and the layer count from the
// layer section. It then reads the records one after another from kFirstRecord, and after them the
// channel data in record order.
Parsed Parse(const Bytes& b) {
  Parsed p;
  p.rows = BE32(b, 14);
  p.columns = BE32(b, 18);
  p.section_length = BE32(b, kLayerSection);
  p.info_length = BE32(b, kLayerSection + 4);
  // Read as signed 16 bits, so a stored value above 32767 turns negative and no records are read.
  p.layer_count = std::int16_t(BE16(b, kLayerSection + 8));
  std::size_t at = kFirstRecord;
  for (int i = 0; i < p.layer_count; ++i) {
    Parsed::Record r;
    r.top = BE32(b, at);
    r.left = BE32(b, at + 4);
    r.bottom = BE32(b, at + 8);
    r.right = BE32(b, at + 12);
    // The channel count is followed by 6-byte entries: a signed 16-bit ID, then a 32-bit data
    // length.
    const int n = int(BE16(b, at + 16));
    at += 18;
    for (int c = 0; c < n; ++c, at += 6) r.channels.emplace_back(std::int16_t(BE16(b, at)), BE32(b, at + 2));
    r.blend = std::string(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at) + 8);
    // The three bytes after the opacity are skipped. The extra-data length sits 12 bytes after the
    // blend signature.
    r.opacity = b[at + 8];
    r.extra = BE32(b, at + 12);
    // The extra data starts 16 bytes after the blend signature: 8 of signature, 4 flag bytes and 4
    // of length. The name is taken 8 bytes further in, so the mask and blending-range lengths are
    // assumed to be zero.
    const std::size_t name_at = at + 24;
    r.name_field.assign(b.begin() + std::ptrdiff_t(name_at), b.begin() + std::ptrdiff_t(at + 16 + r.extra));
    at += 16 + r.extra;
    p.records.push_back(r);
  }
  // Each length includes the channel's 2-byte compression field, so every chunk starts with it.
  for (const Parsed::Record& r : p.records)
    for (const auto& [id, length] : r.channels) {
      p.channel_data.emplace_back(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + length));
      at += length;
    }
  p.channel_end = at;
  // The section length counts from just after its own 4-byte field. Adding it there lands on the
  // end of the layer-and-mask section, where the merged image begins.
  p.merged_at = kLayerSection + 4 + p.section_length;
  return p;
}

TEST(PsdWriter, OneLayerFileLayout) {
  TempFolder dir;
  TPSDFile psd = Layers({{"Base", Solid(4, 4, {1, 2, 3, 4})}});
  ASSERT_TRUE(PSDLayerSave(dir.File("a.psd"), psd));
  const Bytes b = ReadBytes(dir.File("a.psd"));
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "8BPS");
  EXPECT_EQ(BE16(b, 4), 1u);
  EXPECT_EQ(BE16(b, 12), 3u);  // channels
  EXPECT_EQ(BE16(b, 22), 8u);
  EXPECT_EQ(BE16(b, 24), 3u);
  EXPECT_EQ(BE32(b, 26), 0u);   // colour mode data
  // 28 = 4 signature + 2 ID + 2 for an empty padded name + 4 size + 16 bytes of data. This matches
  // the size read at 42 = 34 + 4 + 2 + 2.
  EXPECT_EQ(BE32(b, 30), 28u);  // image resources
  EXPECT_EQ(std::string(b.begin() + 34, b.begin() + 38), "8BIM");
  EXPECT_EQ(BE16(b, 38), 1005u);
  EXPECT_EQ(BE32(b, 42), 16u);
  // Offsets 46 and 54 each hold 300 in their upper 16 bits.
  EXPECT_EQ(BE32(b, 46), 300u << 16);
  EXPECT_EQ(BE32(b, 54), 300u << 16);
  const Parsed p = Parse(b);
  EXPECT_EQ(p.layer_count, 1);
  ASSERT_EQ(p.records.size(), 1u);
  const Parsed::Record& r = p.records[0];
  // A length byte of 4, then "Base", padded with 1s from 5 bytes to 8. extra = 8 for the two zero
  // lengths + 8 for the name = 16.
  EXPECT_EQ(r.name_field, (Bytes{4, 'B', 'a', 's', 'e', 1, 1, 1}));
  EXPECT_EQ(r.extra, 16u);
  EXPECT_EQ(r.blend, "8BIMnorm");
  EXPECT_EQ(r.bottom, 4u);
  EXPECT_EQ(r.right, 4u);
  ASSERT_EQ(r.channels.size(), 4u);
  // The transparency channel (ID -1) comes first and holds the alpha of 4. R, G and B follow with
  // 1, 2 and 3.
  const int ids[4] = {-1, 0, 1, 2};
  const int bytes[4] = {4, 1, 2, 3};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(r.channels[std::size_t(c)].first, ids[c]);
    // compression 1, four row counts of 2, four rows "0xFD byte"
    Bytes want = {0, 1, 0, 2, 0, 2, 0, 2, 0, 2};
    // In PackBits, 0xFD (-3) repeats the next byte 1 - (-3) = 4 times, so each 4-pixel row packs
    // to 2 bytes.
    for (int y = 0; y < 4; ++y) want.insert(want.end(), {0xFD, std::uint8_t(bytes[c])});
    EXPECT_EQ(p.channel_data[std::size_t(c)], want) << c;
  }
  EXPECT_EQ(p.info_length % 2, 0u);
  EXPECT_EQ(BE32(b, p.merged_at - 4), 0u);  // global layer mask info
  EXPECT_EQ(BE16(b, p.merged_at), 1u);       // merged image: PackBits
  // Merged: red 1, green 2, blue 3 drawn over white at alpha 4: trunc((255*251 + v*4)/255).
  const std::size_t data = p.merged_at + 2 + 2 * 3 * 4;
  // Each packed row is 2 bytes, so the file ends right after the three colour channels. The merged
  // image has no alpha channel.
  EXPECT_EQ(b.size(), data + 3 * 4 * 2);
  // This is the repeated byte of the first red row: (255 * 251 + 1 * 4) / 255 = 64009 / 255,
  // truncated to 251.
  EXPECT_EQ(b[data + 1], 251);
}

TEST(PsdWriter, NameFieldsPadWithOnes) {
  struct Case {
    std::string name;
    std::size_t field;
    std::uint32_t extra;
  };
  for (const Case& c : std::vector<Case>{{"a", 4, 12}, {"Base", 8, 16}, {"sixsix", 8, 16}, {"seven77", 8, 16},
                                         {std::string(300, 'n'), 256, 264}}) {
    TempFolder dir;
    TPSDFile psd = Layers({{c.name, Solid(2, 2, {0, 0, 0, 255})}});
    ASSERT_TRUE(PSDLayerSave(dir.File("n.psd"), psd));
    const Parsed p = Parse(ReadBytes(dir.File("n.psd")));
    const Bytes& f = p.records[0].name_field;
    ASSERT_EQ(f.size(), c.field) << c.name;
    EXPECT_EQ(p.records[0].extra, c.extra);
    const std::size_t length = std::min<std::size_t>(c.name.size(), 255);
    EXPECT_EQ(f[0], length);
    EXPECT_EQ(std::string(f.begin() + 1, f.begin() + 1 + std::ptrdiff_t(length)), c.name.substr(0, length));
    // Every pad byte after the name is 1, never 0.
    for (std::size_t k = 1 + length; k < f.size(); ++k) EXPECT_EQ(f[k], 1) << c.name;
  }
}

TEST(PsdWriter, LayersOfDifferentSizesAndTheirMergedImage) {
  TempFolder dir;
  TPSDFile psd = Layers({{"", Solid(4, 2, {200, 0, 0, 255})}, {"", Solid(2, 5, {0, 200, 0, 255})},
                         {"Top", Solid(3, 3, {1, 1, 1, 0})}});
  // The opacity is written as 255 whatever the layer holds.
  psd.Layer[1].Opacity = 17;  // replaced by 255
  ASSERT_TRUE(PSDLayerSave(dir.File("s.psd"), psd));
  // Saving changes psd itself. It sets Width and Height to the largest layer width and height, and
  // renames empty names to "Layer" plus the layer index.
  EXPECT_EQ(psd.Width, 4);
  EXPECT_EQ(psd.Height, 5);
  EXPECT_EQ(psd.Layer[0].Name, "Layer0");
  EXPECT_EQ(psd.Layer[1].Name, "Layer1");
  EXPECT_EQ(psd.Layer[2].Name, "Top");
  const Bytes b = ReadBytes(dir.File("s.psd"));
  const Parsed p = Parse(b);
  EXPECT_EQ(p.rows, 5u);
  EXPECT_EQ(p.columns, 4u);
  ASSERT_EQ(p.layer_count, 3);
  // The bottom and right values equal each layer's height and width, since every layer sits at 0,
  // 0.
  const std::uint32_t rects[3][2] = {{2, 4}, {5, 2}, {3, 3}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.records[std::size_t(i)].top, 0u);
    EXPECT_EQ(p.records[std::size_t(i)].left, 0u);
    EXPECT_EQ(p.records[std::size_t(i)].bottom, rects[i][0]);
    EXPECT_EQ(p.records[std::size_t(i)].right, rects[i][1]);
    EXPECT_EQ(p.records[std::size_t(i)].opacity, 255);
  }
  // The fully transparent top layer: its transparency rows are runs of zeros.
  EXPECT_EQ(p.channel_data[8], (Bytes{0, 1, 0, 4, 0, 4, 0, 4, 0x02, 0, 0, 0, 0x02, 0, 0, 0, 0x02, 0, 0, 0}));
  Bitmap merged;
  ASSERT_TRUE(PSDLoadFrmoFile(dir.File("s.psd"), merged));
  ASSERT_EQ(merged.Width(), 4);
  ASSERT_EQ(merged.Height(), 5);
  const auto at = [&](int x, int y) {
    const std::uint8_t* q = merged.Map().PixelAt(x, y);
    return std::array<int, 4>{q[0], q[1], q[2], q[3]};
  };
  // Only layer 0 (4 x 2) reaches column 3. Layer 1 (2 x 5) is drawn over it at (0, 0), and points
  // no opaque layer covers stay white.
  EXPECT_EQ(at(3, 0), (std::array<int, 4>{200, 0, 0, 255}));
  EXPECT_EQ(at(0, 0), (std::array<int, 4>{0, 200, 0, 255}));
  EXPECT_EQ(at(1, 4), (std::array<int, 4>{0, 200, 0, 255}));
  EXPECT_EQ(at(3, 4), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_EQ(at(2, 2), (std::array<int, 4>{255, 255, 255, 255}));  // only the transparent layer
  EXPECT_EQ(merged, VCLPSDMargedImage(psd));  // its alpha stays 255 as read back
  // After PSDFree the count is 0 and the layer list is empty.
  PSDFree(psd);
  EXPECT_EQ(psd.LayerCount, 0);
  EXPECT_TRUE(psd.Layer.empty());
}

// A merged image handed to the writer takes the place of the layers drawn over white; everything
// before it is written as without it. One of another size than the file writes nothing.
TEST(PsdWriter, AGivenMergedImageReplacesTheComposite) {
  TempFolder dir;
  // Builds fresh layers for each save, because saving changes the TPSDFile it is given.
  const auto layers = [] {
    return Layers({{"Base", Solid(6, 4, {10, 20, 30, 255})}, {"Lines", Solid(3, 5, {200, 0, 0, 255})}});
  };
  TPSDFile composite = layers();
  ASSERT_TRUE(PSDLayerSave(dir.File("composite.psd"), composite));
  // 6 x 5 is the file size: the widest layer is 6 and the tallest is 5.
  const Bitmap merged = MakeBitmap(6, 5, [](int x, int y) { return std::array<int, 4>{x * 40, y * 50, 7, 90}; });
  TPSDFile given = layers();
  ASSERT_TRUE(PSDLayerSave(dir.File("given.psd"), given, merged));

  const Bytes a = ReadBytes(dir.File("composite.psd"));
  const Bytes b = ReadBytes(dir.File("given.psd"));
  const std::size_t merged_at = Parse(b).merged_at;
  ASSERT_EQ(Parse(a).merged_at, merged_at);
  // Everything up to the merged image is byte for byte the same as in the file without a given
  // merged image.
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + std::ptrdiff_t(merged_at), b.begin()));
  Bitmap back;
  ASSERT_TRUE(PSDLoadFrmoFile(dir.File("given.psd"), back));
  Bitmap want = merged;  // without its alpha, which the merged image does not hold
  for (std::size_t k = 3; k < want.ByteCount(); k += 4) want.Bits()[k] = 255;
  EXPECT_EQ(back, want);

  // Each size other than 6 x 5, including an empty bitmap, makes the save fail without creating
  // the file.
  for (const Bitmap& wrong : {Bitmap(6, 4), Bitmap(5, 5), Bitmap(7, 5), Bitmap()}) {
    TPSDFile psd = layers();
    EXPECT_FALSE(PSDLayerSave(dir.File("wrong.psd"), psd, wrong)) << wrong.Width() << " x " << wrong.Height();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("wrong.psd")));
}

TEST(PsdWriter, OddChannelDataIsFollowedByAPadByte) {
  struct Case {
    int width;
    bool odd;  // whether the channel data of a width x 1 layer of distinct colours has odd length
  };
  // A width of 4 gives odd channel data and a width of 5 gives even.
  for (const Case& c : std::vector<Case>{{4, true}, {5, false}}) {
    TempFolder dir;
    TPSDFile psd = Layers({{"L", MakeBitmap(c.width, 1, [](int x, int) {
                              return std::array<int, 4>{x, 2 * x, 3 * x, 200};
                            })}});
    ASSERT_TRUE(PSDLayerSave(dir.File("p.psd"), psd));
    const Bytes b = ReadBytes(dir.File("p.psd"));
    const Parsed p = Parse(b);
    // The layer info starts after the section-length and info-length fields, at 62 + 8 = 70.
    const std::size_t info_start = kLayerSection + 8;
    // This length covers the layer count, the records and all channel data.
    const std::size_t data_length = p.channel_end - info_start;
    ASSERT_EQ(data_length % 2 == 1, c.odd) << c.width;
    // An odd length is rounded up to even by one zero byte, which is counted in the info length.
    EXPECT_EQ(p.info_length, data_length + (c.odd ? 1 : 0)) << c.width;
    if (c.odd) {
      EXPECT_EQ(b[p.channel_end], 0);
    }
    EXPECT_EQ(info_start + p.info_length + 4, p.merged_at) << c.width;  // then the global mask length
  }
}

// An empty TPSDFile fails, and so does one whose LayerCount is above the number of layers given.
// Neither creates a file.
TEST(PsdWriter, NoLayersNoFile) {
  TempFolder dir;
  TPSDFile psd;
  EXPECT_FALSE(PSDLayerSave(dir.File("none.psd"), psd));
  TPSDFile short_list;  // more layers announced than given
  short_list.LayerCount = 2;
  short_list.Layer.resize(1);
  EXPECT_FALSE(PSDLayerSave(dir.File("none.psd"), short_list));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(PsdWriter, SingleImageKeepsColourBytesAndDropsAlpha) {
  TempFolder dir;
  const Bitmap src = MakeBitmap(37, 9, [](int x, int y) {
    return std::array<int, 4>{x * 5, y * 20, x < 20 ? 7 : 8, (x * y) & 255};
  });
  ASSERT_TRUE(PSDSaveToFile(dir.File("one.psd"), src));
  const Bytes b = ReadBytes(dir.File("one.psd"));
  // A layer section with no layers is 8 bytes: a zero info length and a zero global mask length.
  EXPECT_EQ(BE32(b, kLayerSection), 8u);  // a layer section holding no layers
  // At 62 + 4 + 8 = 74 comes the merged image's compression field, with 1 for PackBits.
  EXPECT_EQ(BE16(b, kLayerSection + 12), 1u);
  Bitmap back;
  ASSERT_TRUE(PSDLoadFrmoFile(dir.File("one.psd"), back));
  Bitmap want = src;
  for (std::size_t k = 3; k < want.ByteCount(); k += 4) want.Bits()[k] = 255;
  EXPECT_EQ(back, want);
}

TEST(PsdWriter, TooLargeImagesAreRefusedBeforeWriting) {
  TempFolder dir;
  // A width or height of 30001 throws FileError before any file is created.
  EXPECT_THROW(PSDSaveToFile(dir.File("w.psd"), Bitmap(30001, 1)), FileError);
  TPSDFile psd = Layers({{"tall", Bitmap(1, 30001)}});
  EXPECT_THROW(PSDLayerSave(dir.File("w.psd"), psd), FileError);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// ImageMagick reads our layered file: one merged image, then the layers with their names and
// sizes; the merged pixels are ours.
TEST(PsdWriter, LayeredFileReadsInImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  TempFolder dir;
  const Bitmap texture = MakeBitmap(64, 48, [](int x, int y) {
    return std::array<int, 4>{x * 4, y * 5, (x + y) & 255, 255};
  });
  const Bitmap paint = MakeBitmap(40, 30, [](int x, int y) {
    return std::array<int, 4>{255, x * 6, 0, (x * y * 3) & 255};
  });
  TPSDFile psd = Layers({{"Base", texture}, {"Paint layer", paint}, {"", Solid(10, 60, {0, 0, 255, 128})}});
  const std::string path = dir.File("layers.psd");
  ASSERT_TRUE(PSDLayerSave(path, psd));
  bool ok = false;
  const std::string listing =
      RunCommand("identify -format '%[label]|%w|%h|%X|%Y\\n' " + Quote(path) + " 2>/dev/null", ok);
  ASSERT_TRUE(ok) << listing;
  // The first frame is the unnamed merged image, as wide as the widest layer (64) and as tall as
  // the tallest (60). Then come the layers in order, with the empty name saved as Layer2.
  EXPECT_EQ(listing,
            "|64|60|+0|+0\n"
            "Base|64|48|+0|+0\n"
            "Paint layer|40|30|+0|+0\n"
            "Layer2|10|60|+0|+0\n");
  // [0] selects the merged frame, written out as raw 8-bit RGB.
  const std::string rgb = RunCommand("convert " + Quote(path + "[0]") + " -depth 8 rgb:- 2>/dev/null", ok);
  ASSERT_TRUE(ok);
  const Bitmap merged = VCLPSDMargedImage(psd);
  std::string want;
  // Takes the first three bytes of each 4-byte pixel and drops the alpha to match the RGB stream.
  for (std::size_t k = 0; k < merged.ByteCount(); k += 4)
    want.append(reinterpret_cast<const char*>(merged.Bits() + k), 3);
  EXPECT_TRUE(rgb == want) << "ImageMagick's merged image differs";
}

}  // namespace
