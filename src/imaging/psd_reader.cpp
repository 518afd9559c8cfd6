// Reading the merged image of PSD files.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/packbits.h"
#include "imaging/psd.h"
#include "platform/file_stream.h"

namespace {

constexpr std::int64_t kReadChunk = 1 << 16;
constexpr int kMaxChannels = 56;  // the format's limit
constexpr int kLoadedPlanes = 4;  // colour planes and one transparency plane

enum ColorModes { kBitmapMode = 0, kGrayscaleMode = 1, kRGBMode = 3 };
enum Compressions { kRaw = 0, kPackBits = 1 };

// Bounded, buffered reading: every read or skip checks the file's size first, so a damaged
// length or count ends the load instead of reading or allocating beyond the file.
class PSDInput {
 public:
  explicit PSDInput(FileStream& stream) : stream_(stream), size_(stream.Size()) {}

  std::int64_t Remaining() const { return size_ - pos_; }

  bool Read(void* dst, std::int64_t n) {
    if (n < 0 || n > Remaining()) return false;
    auto* out = static_cast<std::uint8_t*>(dst);
    while (n > 0) {
      const bool buffered = pos_ >= buffer_start_ && pos_ < buffer_start_ + std::int64_t(buffer_.size());
      if (!buffered && !Fill()) return false;
      const std::int64_t offset = pos_ - buffer_start_;
      const std::int64_t take = std::min(n, std::int64_t(buffer_.size()) - offset);
      std::memcpy(out, buffer_.data() + offset, std::size_t(take));
      out += take;
      pos_ += take;
      n -= take;
    }
    return true;
  }

  bool Skip(std::int64_t n) {
    if (n < 0 || n > Remaining()) return false;
    pos_ += n;
    return true;
  }

  bool PSDToWord(std::uint16_t& v) {
    std::uint8_t b[2];
    if (!Read(b, 2)) return false;
    v = std::uint16_t(b[0] << 8 | b[1]);
    return true;
  }

  bool PSDToDWord(std::uint32_t& v) {
    std::uint8_t b[4];
    if (!Read(b, 4)) return false;
    v = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    return true;
  }

 private:
  bool Fill() {
    buffer_.resize(std::size_t(std::min(kReadChunk, Remaining())));
    stream_.Seek(pos_);
    buffer_start_ = pos_;
    const std::int64_t got = stream_.Read(buffer_.data(), std::int64_t(buffer_.size()));
    buffer_.resize(std::size_t(std::max<std::int64_t>(got, 0)));
    return got > 0;
  }

  FileStream& stream_;
  const std::int64_t size_;
  std::int64_t pos_ = 0;
  std::int64_t buffer_start_ = 0;
  std::vector<std::uint8_t> buffer_;
};

std::uint32_t BigDWord(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The reasons for refusing a file that the reader reports.
const char kNotPSD[] = "not a PSD file";
const char kCutShort[] = "the file ends before its image data";
const char kDamaged[] = "its image data is damaged (a packed row too short for its pixels)";

std::string ColorModeName(unsigned mode) {
  static const char* const kNames[] = {"bitmap", "greyscale", "indexed colour", "RGB",     "CMYK",
                                       nullptr,  nullptr,     "multichannel",   "duotone", "Lab"};
  if (mode < std::size(kNames) && kNames[mode]) return kNames[mode];
  return "colour mode " + std::to_string(mode);
}

// Accepted: version 1, 1-bit bitmap, 8-bit greyscale or 8-bit RGB, at most kPSDMaxSide pixels a
// side and 1 to kMaxChannels channels (without channels no data would bound the image's size). A
// depth that does not fit its colour mode is refused, since its rows would not hold the pixels
// that mode stores. refusal receives why a file is not accepted.
bool PSDLoadHeader(PSDInput& in, TPSDFile& PSD, std::string& refusal) {
  std::uint8_t h[26];
  if (!in.Read(h, 4) || std::memcmp(h, "8BPS", 4) != 0) {
    refusal = kNotPSD;
    return false;
  }
  if (!in.Read(h + 4, sizeof h - 4)) {
    refusal = kCutShort;
    return false;
  }
  const unsigned version = unsigned(h[4] << 8 | h[5]);
  PSD.Channels = std::uint16_t(h[12] << 8 | h[13]);
  const std::uint32_t rows = BigDWord(h + 14), columns = BigDWord(h + 18);
  PSD.Height = std::int32_t(rows);
  PSD.Width = std::int32_t(columns);
  PSD.Depth = std::uint16_t(h[22] << 8 | h[23]);
  PSD.ColorMode = std::uint16_t(h[24] << 8 | h[25]);
  const bool mode_ok = (PSD.ColorMode == kBitmapMode && PSD.Depth == 1) ||
                       ((PSD.ColorMode == kGrayscaleMode || PSD.ColorMode == kRGBMode) && PSD.Depth == 8);
  if (version != 1) {
    refusal = "unsupported PSD version " + std::to_string(version);
  } else if (!mode_ok) {
    refusal = "unsupported PSD image (" + ColorModeName(PSD.ColorMode) + ", " + std::to_string(PSD.Depth) +
              (PSD.Depth == 1 ? " bit" : " bits") + " per channel)";
  } else if (PSD.Channels < 1 || PSD.Channels > kMaxChannels) {
    refusal = "unsupported PSD image (" + std::to_string(PSD.Channels) + " channels)";
  } else if (columns > std::uint32_t(kPSDMaxSide) || rows > std::uint32_t(kPSDMaxSide)) {
    refusal = "unsupported PSD image (" + std::to_string(columns) + " x " + std::to_string(rows) +
              " pixels, at most " + std::to_string(kPSDMaxSide) + " a side)";
  } else {
    return true;
  }
  return false;
}

// Colour mode data must be empty (no palette, no duotone data).
bool PSDLoadColorModeData(PSDInput& in, std::string& refusal) {
  std::uint32_t length = 0;
  if (!in.PSDToDWord(length)) {
    refusal = kCutShort;
    return false;
  }
  if (length != 0) {
    refusal = "unsupported PSD image (colour mode data)";
    return false;
  }
  return true;
}

bool PSDLoadImageResource(PSDInput& in) {
  std::uint32_t length = 0;
  return in.PSDToDWord(length) && in.Skip(length);
}

// Skips the layer and mask section; its layer info length and layer count are read but the
// layers are not used.
bool PSDLoadLayerHeader(PSDInput& in, std::uint32_t& section_length, std::uint32_t& info_length,
                        std::int16_t& layer_count) {
  if (!in.PSDToDWord(section_length)) return false;
  if (section_length < 6) return true;
  std::uint16_t count = 0;
  if (!in.PSDToDWord(info_length) || !in.PSDToWord(count)) return false;
  layer_count = std::int16_t(count);
  return in.Skip(std::int64_t(section_length) - 6);
}

// The merged image as it is read: sizes and planes from the header, the pixels in Bitmap.
struct MergedImage {
  TPSDLayer layer;
  int color_mode = 0;
  int depth = 0;
  int compression = 0;
  std::vector<std::uint16_t> row_bytes;  // per row of every channel, channel by channel
  std::size_t row_index = 0;
};

// Whether the file still holds the raw or packed data the merged image needs, checked before the
// bitmap is allocated. Packed data must hold at least the shortest PackBits coding of every row
// read: a row too short to fill itself marks a damaged file, which refusal then names.
bool MergedDataFits(const PSDInput& in, const MergedImage& m, int planes, std::string& refusal) {
  const std::int64_t row_length = PSDLineLength(m.layer.Width, m.depth);
  const std::int64_t rows = std::int64_t(planes) * m.layer.Height;
  if (m.compression == kRaw) return rows * row_length <= in.Remaining();
  const auto least = std::int64_t(PackBitsMinimum(std::size_t(row_length)));
  std::int64_t total = 0;
  for (std::int64_t r = 0; r < rows; ++r) {
    const std::uint16_t n = m.row_bytes[std::size_t(r)];
    if (n < least) {
      refusal = kDamaged;
      return false;
    }
    total += n;
  }
  return total <= in.Remaining();
}

// One row into buf (its length is the row length), by the running row index.
bool PSDLoadRow(PSDInput& in, MergedImage& m, std::vector<std::uint8_t>& buf, std::vector<std::uint8_t>& packed) {
  const std::uint16_t n = m.row_bytes[m.row_index++];
  if (m.compression == kRaw) return in.Read(buf.data(), n);
  packed.resize(n);
  if (!in.Read(packed.data(), n)) return false;
  UnpackBits(packed.data(), n, buf.data(), buf.size());
  return true;
}

void PSDCopy1Row8(const std::uint8_t* row, std::uint8_t* line, int width) {
  for (int x = 0; x < width; ++x, line += 4) {
    const std::uint8_t v = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    line[0] = line[1] = line[2] = v;
  }
}

void PSDCopyRow8Gray(const std::uint8_t* row, std::uint8_t* line, int width) {
  for (int x = 0; x < width; ++x, line += 4) line[0] = line[1] = line[2] = row[x];
}

void PSDCopyRow8(const std::uint8_t* row, std::uint8_t* line, int width, int byte) {
  line += byte;
  for (int x = 0; x < width; ++x, line += 4) *line = row[x];
}

// One plane, row by row. In greyscale files plane 0 is the grey, and plane 1 (the channel after
// the colour, as in grey-and-alpha files) and plane 3 give the alpha; plane 2 is not used.
bool PSDLoadImage(PSDInput& in, MergedImage& m, int plane) {
  const int width = int(m.layer.Width);
  std::vector<std::uint8_t> buf(std::size_t(PSDLineLength(width, m.depth)), 0);
  std::vector<std::uint8_t> packed;
  const BitmapData map = m.layer.Bitmap.Map(MapAccess::Write);
  for (int y = 0; y < int(m.layer.Height); ++y) {
    if (!PSDLoadRow(in, m, buf, packed)) return false;
    std::uint8_t* line = map.Line(y);
    if (m.color_mode == kBitmapMode)
      PSDCopy1Row8(buf.data(), line, width);
    else if (m.color_mode == kRGBMode)
      PSDCopyRow8(buf.data(), line, width, plane);
    else if (plane == 0)
      PSDCopyRow8Gray(buf.data(), line, width);
    else if (plane != 2)
      PSDCopyRow8(buf.data(), line, width, 3);
  }
  return true;
}

// refusal receives why a file is not accepted when it is not data that runs out.
bool PSDLoadMergedBitmap(PSDInput& in, MergedImage& m, int channels, std::string& refusal) {
  std::uint16_t compression = 0;
  if (!in.PSDToWord(compression)) return false;
  m.compression = compression;
  // Zip data is not decoded and so not read: the image stays white whatever data follows. The
  // header's size limit bounds the image, and a failed allocation throws.
  if (compression != kRaw && compression != kPackBits) {
    VCLBitmapSet(m.layer.Bitmap, int(m.layer.Width), int(m.layer.Height));
    return true;
  }
  const std::int64_t table_rows = std::int64_t(channels) * m.layer.Height;
  if (compression == kPackBits) {
    if (2 * table_rows > in.Remaining()) return false;
    m.row_bytes.resize(std::size_t(table_rows));
    for (std::uint16_t& n : m.row_bytes)
      if (!in.PSDToWord(n)) return false;
  } else {
    m.row_bytes.assign(std::size_t(table_rows), std::uint16_t(PSDLineLength(m.layer.Width, m.depth)));
  }
  const int planes = std::min(channels, kLoadedPlanes);
  if (!MergedDataFits(in, m, planes, refusal)) return false;
  VCLBitmapSet(m.layer.Bitmap, int(m.layer.Width), int(m.layer.Height));
  if (m.layer.Bitmap.IsEmpty()) return true;  // no pixels, nothing to read
  for (int c = 0; c < planes; ++c)
    if (!PSDLoadImage(in, m, c)) return false;
  return true;
}

}  // namespace

bool PSDLoadFrmoFile(const std::string& fileName, Bitmap& bitmap, std::string* refusal) {
  FileStream stream = FileStream::OpenRead(fileName);
  PSDInput in(stream);
  TPSDFile PSD;
  std::uint32_t section_length = 0, info_length = 0;
  std::int16_t layer_count = 0;
  // Past the header and the colour mode data a refusal is data that runs out, unless a packed row
  // is damaged.
  std::string why = kCutShort;
  const auto refuse = [&] {
    if (refusal) *refusal = why;
    return false;
  };
  if (!PSDLoadHeader(in, PSD, why) || !PSDLoadColorModeData(in, why) || !PSDLoadImageResource(in) ||
      !PSDLoadLayerHeader(in, section_length, info_length, layer_count))
    return refuse();
  MergedImage m;
  m.layer.Width = std::uint32_t(PSD.Width);
  m.layer.Height = std::uint32_t(PSD.Height);
  m.color_mode = PSD.ColorMode;
  m.depth = PSD.Depth;
  if (!PSDLoadMergedBitmap(in, m, PSD.Channels, why)) return refuse();
  bitmap = std::move(m.layer.Bitmap);
  return true;
}
