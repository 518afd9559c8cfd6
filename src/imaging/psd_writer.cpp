// Writing PSD files: the layered file with its merged image and the single-image file.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imaging/bitmap_draw.h"
#include "imaging/packbits.h"
#include "imaging/psd.h"
#include "platform/file_stream.h"

namespace {

constexpr std::size_t kWriteChunk = 1 << 18;
constexpr std::uint8_t kPackBits = 1;
constexpr std::uint8_t kNameFiller = 1;
constexpr std::size_t kMaxName = 255;
constexpr std::uint32_t kResolution300 = 300u << 16;  // 300.0 as 16.16 fixed point

// Big-endian output with length fields filled in later. Bytes are gathered in memory and written
// in large pieces; a value for a position already written goes there by seeking.
class PSDStream {
 public:
  explicit PSDStream(FileStream& stream) : stream_(stream), buffer_start_(stream.Position()) {}

  std::int64_t Position() const { return buffer_start_ + std::int64_t(buffer_.size()); }

  void PSDSaveBytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    buffer_.insert(buffer_.end(), p, p + n);
    if (buffer_.size() >= kWriteChunk) Flush();
  }
  void PSDSaveByte(std::uint8_t v) { PSDSaveBytes(&v, 1); }
  void PSDSaveWord(std::uint16_t v) {
    const std::uint8_t b[2] = {std::uint8_t(v >> 8), std::uint8_t(v)};
    PSDSaveBytes(b, 2);
  }
  void PSDSaveDWord(std::uint32_t v) {
    const std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    PSDSaveBytes(b, 4);
  }
  // Moves the write position forward over n bytes (zeros until filled in).
  void Reserve(std::size_t n) { buffer_.resize(buffer_.size() + n, 0); }

  void PSDSaveWordAt(std::int64_t at, std::uint16_t v) {
    const std::uint8_t b[2] = {std::uint8_t(v >> 8), std::uint8_t(v)};
    PutAt(at, b, 2);
  }
  // A length that a PSD file cannot hold makes the write fail rather than wrap.
  void PSDSaveDWordAt(std::int64_t at, std::int64_t v) {
    if (v < 0 || v > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
      throw FileError("Cannot write PSD file \"" + stream_.Path() + "\": the image data is too large");
    const auto u = std::uint32_t(v);
    const std::uint8_t b[4] = {std::uint8_t(u >> 24), std::uint8_t(u >> 16), std::uint8_t(u >> 8), std::uint8_t(u)};
    PutAt(at, b, 4);
  }

  void Flush() {
    if (buffer_.empty()) return;
    stream_.Write(buffer_.data(), std::int64_t(buffer_.size()));
    buffer_start_ += std::int64_t(buffer_.size());
    buffer_.clear();
  }

 private:
  void PutAt(std::int64_t at, const std::uint8_t* b, std::size_t n) {
    if (at >= buffer_start_) {
      std::memcpy(&buffer_[std::size_t(at - buffer_start_)], b, n);
      return;
    }
    Flush();
    stream_.Seek(at);
    stream_.Write(b, std::int64_t(n));
    stream_.Seek(buffer_start_);
  }

  FileStream& stream_;
  std::int64_t buffer_start_;  // file position of buffer_[0]
  std::vector<std::uint8_t> buffer_;
};

void CheckSize(const std::string& fileName, int width, int height) {
  if (width > kPSDMaxSide || height > kPSDMaxSide)
    throw FileError("Cannot write PSD file \"" + fileName + "\": the image is larger than 30000 pixels");
}

void PSDSaveHeader(PSDStream& out, std::uint32_t rows, std::uint32_t columns, std::uint16_t depth) {
  out.PSDSaveBytes("8BPS", 4);
  out.PSDSaveWord(1);
  out.Reserve(6);
  out.PSDSaveWord(3);
  out.PSDSaveDWord(rows);
  out.PSDSaveDWord(columns);
  out.PSDSaveWord(depth);
  out.PSDSaveWord(3);
}

void PSDSaveColorMap(PSDStream& out) { out.PSDSaveDWord(0); }

// The resolution block: 300 pixels per inch both ways, sizes shown in inches. It starts and ends
// on even positions, so no pad bytes are needed.
void PSDSaveResource(PSDStream& out) {
  out.PSDSaveBytes("8BIM", 4);
  out.PSDSaveWord(1005);
  out.PSDSaveWord(0);  // empty name
  out.PSDSaveDWord(16);
  for (int axis = 0; axis < 2; ++axis) {
    out.PSDSaveDWord(kResolution300);
    out.PSDSaveWord(1);
    out.PSDSaveWord(1);
  }
}

void PSDSaveImageResources(PSDStream& out) {
  out.PSDSaveDWord(28);
  PSDSaveResource(out);
}

// Packs row and appends it, writing its byte count into the table entry at count_at.
void WriteRow(PSDStream& out, const std::vector<std::uint8_t>& row, std::vector<std::uint8_t>& packed,
              std::int64_t count_at) {
  packed.clear();
  CompressBytes(row.data(), row.size(), packed);
  out.PSDSaveBytes(packed.data(), packed.size());
  out.PSDSaveWordAt(count_at, std::uint16_t(packed.size()));
}

// The rows of one byte (0 R, 1 G, 2 B, 3 A) of every pixel, top to bottom, counts into the table
// starting at table_at.
void WriteChannelRows(PSDStream& out, const Bitmap& bitmap, int byte, std::int64_t table_at) {
  const BitmapData map = bitmap.Map();
  std::vector<std::uint8_t> row(std::size_t(bitmap.Width()));
  std::vector<std::uint8_t> packed;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* src = map.Line(y) + byte;
    for (std::size_t x = 0; x < row.size(); ++x, src += 4) row[x] = *src;
    WriteRow(out, row, packed, table_at + 2 * std::int64_t(y));
  }
}

// Layer records; channel_at receives the position of each channel's length field.
void PSDSaveLayers(PSDStream& out, const TPSDFile& PSD, std::vector<std::int64_t>& channel_at) {
  for (int i = 0; i < PSD.LayerCount; ++i) {
    const TPSDLayer& layer = PSD.Layer[std::size_t(i)];
    out.PSDSaveDWord(layer.Top);
    out.PSDSaveDWord(layer.Left);
    out.PSDSaveDWord(layer.Top + layer.Height);
    out.PSDSaveDWord(layer.Left + layer.Width);
    out.PSDSaveWord(layer.Channels);
    for (const TPSDChannel& channel : layer.Channel) {
      out.PSDSaveWord(std::uint16_t(channel.ID));
      channel_at.push_back(out.Position());
      out.PSDSaveDWord(0);
    }
    out.PSDSaveBytes("8BIM", 4);
    out.PSDSaveBytes(layer.BlendMode.data(), 4);
    out.PSDSaveByte(layer.Opacity);
    out.PSDSaveByte(0);  // clipping: base
    out.PSDSaveByte(0);  // flags
    out.PSDSaveByte(0);  // filler
    // Pascal name padded with bytes of 1 to a multiple of 4, length byte included.
    const std::size_t length = std::min(layer.Name.size(), kMaxName);
    std::vector<std::uint8_t> name((length + 1 + 3) / 4 * 4, kNameFiller);
    name[0] = std::uint8_t(length);
    std::memcpy(&name[1], layer.Name.data(), length);
    out.PSDSaveDWord(std::uint32_t(8 + name.size()));
    out.PSDSaveDWord(0);  // layer mask data
    out.PSDSaveDWord(0);  // blending ranges
    out.PSDSaveBytes(name.data(), name.size());
  }
}

// Every layer's channels: compression, row byte counts, packed rows.
void PSDSavePixelData(PSDStream& out, const TPSDFile& PSD, const std::vector<std::int64_t>& channel_at) {
  std::size_t k = 0;
  for (int i = 0; i < PSD.LayerCount; ++i) {
    const TPSDLayer& layer = PSD.Layer[std::size_t(i)];
    for (const TPSDChannel& channel : layer.Channel) {
      const std::int64_t start = out.Position();
      out.PSDSaveWord(kPackBits);
      const std::int64_t table_at = out.Position();
      out.Reserve(2 * std::size_t(layer.Bitmap.Height()));
      WriteChannelRows(out, layer.Bitmap, channel.ID < 0 ? 3 : channel.ID, table_at);
      out.PSDSaveDWordAt(channel_at[k++], out.Position() - start);
    }
  }
}

void PSDSaveGlobalMask(PSDStream& out) { out.PSDSaveDWord(0); }

void WriteLayerAndMaskInfo(PSDStream& out, const TPSDFile& PSD) {
  const std::int64_t section_at = out.Position();
  out.PSDSaveDWord(0);
  const std::int64_t info_at = out.Position();
  out.PSDSaveDWord(0);
  out.PSDSaveWord(PSD.LayerCount);
  std::vector<std::int64_t> channel_at;
  PSDSaveLayers(out, PSD, channel_at);
  PSDSavePixelData(out, PSD, channel_at);
  if ((out.Position() - (info_at + 4)) % 2 != 0) out.PSDSaveByte(0);
  out.PSDSaveDWordAt(info_at, out.Position() - (info_at + 4));
  PSDSaveGlobalMask(out);
  out.PSDSaveDWordAt(section_at, out.Position() - (section_at + 4));
}

// No layers: an empty layer info and an empty global mask.
void PSDSaveGlobalMaskNone(PSDStream& out) {
  out.PSDSaveDWord(0);  // layer info
  out.PSDSaveDWord(0);  // global layer mask info
}

void WriteLayerAndMaskInfoSingle(PSDStream& out) {
  out.PSDSaveDWord(8);
  PSDSaveGlobalMaskNone(out);
}

// Red, green and blue planes of the bitmap, PackBits, one table of counts for all rows.
void PSDSaveMergedPixelData(PSDStream& out, const Bitmap& merged) {
  out.PSDSaveWord(kPackBits);
  const std::int64_t table_at = out.Position();
  const std::int64_t rows = merged.Height();
  out.Reserve(2 * 3 * std::size_t(rows));
  for (int c = 0; c < 3; ++c) WriteChannelRows(out, merged, c, table_at + 2 * c * rows);
}

// Header, colour mode data and image resources.
void PSDSaveStart(PSDStream& out, std::int32_t height, std::int32_t width, std::uint16_t depth) {
  PSDSaveHeader(out, std::uint32_t(height), std::uint32_t(width), depth);
  PSDSaveColorMap(out);
  PSDSaveImageResources(out);
}

}  // namespace

bool PSDFillPrm(TPSDFile& PSD) {
  if (PSD.LayerCount == 0 || PSD.Layer.size() < PSD.LayerCount) return false;
  PSD.Width = 0;
  PSD.Height = 0;
  for (int i = 0; i < PSD.LayerCount; ++i) {
    TPSDLayer& layer = PSD.Layer[std::size_t(i)];
    layer.Top = 0;
    layer.Left = 0;
    layer.Width = std::uint32_t(layer.Bitmap.Width());
    layer.Height = std::uint32_t(layer.Bitmap.Height());
    layer.Channels = 4;
    layer.Channel = {{-1, 0}, {0, 0}, {1, 0}, {2, 0}};
    layer.BlendMode = {'n', 'o', 'r', 'm'};
    layer.Opacity = 255;
    if (layer.Name.empty()) layer.Name = "Layer" + std::to_string(i);
    PSD.Width = std::max(PSD.Width, layer.Bitmap.Width());
    PSD.Height = std::max(PSD.Height, layer.Bitmap.Height());
  }
  PSD.Channels = 4;
  PSD.Depth = 8;
  PSD.ColorMode = 3;
  return true;
}

void VCLBitmapSet(Bitmap& bitmap, int width, int height) {
  bitmap.SetSize(width, height);
  bitmap.Clear(kColorWhite);
}

Bitmap VCLPSDMargedImage(const TPSDFile& PSD) {
  Bitmap merged;
  VCLBitmapSet(merged, PSD.Width, PSD.Height);
  for (int i = 0; i < PSD.LayerCount; ++i) {
    const TPSDLayer& layer = PSD.Layer[std::size_t(i)];
    const RectF rect{double(layer.Left), double(layer.Top), double(layer.Left) + layer.Bitmap.Width(),
                     double(layer.Top) + layer.Bitmap.Height()};
    FMXBitmapDraw(merged, layer.Bitmap, rect, float(layer.Opacity) / 255.0f, 9);
  }
  return merged;
}

namespace {

// Writes a layer list that PSDFillPrm has completed; the merged image is merged, or the layers
// drawn over white when it is null (made only once the layers are written).
void WriteLayeredFile(const std::string& fileName, const TPSDFile& PSD, const Bitmap* merged) {
  CheckSize(fileName, PSD.Width, PSD.Height);
  AtomicFileWriter file(fileName);
  PSDStream out(file.Stream());
  PSDSaveStart(out, PSD.Height, PSD.Width, PSD.Depth);
  WriteLayerAndMaskInfo(out, PSD);
  if (merged)
    PSDSaveMergedPixelData(out, *merged);
  else
    PSDSaveMergedPixelData(out, VCLPSDMargedImage(PSD));
  out.Flush();
  file.Commit(true);
}

}  // namespace

bool PSDLayerSave(const std::string& fileName, TPSDFile& PSD) {
  if (!PSDFillPrm(PSD)) return false;
  WriteLayeredFile(fileName, PSD, nullptr);
  return true;
}

bool PSDLayerSave(const std::string& fileName, TPSDFile& PSD, const Bitmap& merged) {
  if (!PSDFillPrm(PSD) || merged.Width() != PSD.Width || merged.Height() != PSD.Height) return false;
  WriteLayeredFile(fileName, PSD, &merged);
  return true;
}

bool PSDSaveToFile(const std::string& fileName, const Bitmap& bitmap) {
  CheckSize(fileName, bitmap.Width(), bitmap.Height());
  AtomicFileWriter file(fileName);
  PSDStream out(file.Stream());
  PSDSaveStart(out, bitmap.Height(), bitmap.Width(), 8);
  WriteLayerAndMaskInfoSingle(out);
  PSDSaveMergedPixelData(out, bitmap);
  out.Flush();
  file.Commit(true);
  return true;
}

void PSDFree(TPSDFile& PSD) {
  for (TPSDLayer& layer : PSD.Layer) {
    layer.Channel.clear();
    layer.Bitmap = Bitmap();
  }
  PSD.Layer.clear();
  PSD.LayerCount = 0;
}
