// Writing TGA files: header, image ID, rows, extension area, footer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/tga.h"
#include "imaging/tga_layout.h"

namespace {

using namespace tga;

// Bytes gathered before each write: big enough that a write call is rare.
constexpr std::size_t kWriteChunk = 1 << 18;
// WriteTGAStream refuses any bitmap wider or taller than this.
constexpr int kMaxSide = 65535;  // a header's 16-bit width and height
// The ID field holds the descriptor plus one trailing zero byte, and its length byte counts both,
// so 254 + 1 = 255 still fits in one byte.
constexpr std::size_t kMaxDescriptor = 254;
// One byte short of the 41-byte field, so the zero-filled extension buffer always leaves a
// terminating zero.
constexpr std::size_t kMaxExtText = kExtTextField - 1;

// Little-endian; only the low 16 bits of v are stored.
void PutWord(std::uint8_t* p, unsigned v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

void PutDWord(std::uint8_t* p, std::uint32_t v) {
  PutWord(p, v & 0xFFFF);
  PutWord(p + 2, v >> 16);
}

// value x 10000 truncated, as the low 16 bits of the integer.
unsigned Fixed10000(double value) {
  // For example, a gamma of 2.2 gives 22000, which the reader turns back into 22000 / 10000.
  const double t = std::trunc(value * 10000.0);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return 0;  // NaN and out-of-range values
  return unsigned(std::int32_t(t)) & 0xFFFF;
}

void SafeStreamWrite(FileStream& stream, const void* data, std::size_t count) {
  stream.Write(data, std::int64_t(count));  // a short write raises FileError
}

// For a descriptor "abc", head[0] is 4 and 18 + 3 + 1 = 22 bytes are written: the header, the ID
// text and its zero byte.
void TGAWriteHeader(FileStream& stream, const Bitmap& bitmap, const TTGAParamsVals& prm, int depth) {
  const std::size_t id_length = std::min(prm.TGA_Descriptor.size(), kMaxDescriptor);
  std::vector<std::uint8_t> head(kHeaderSize + id_length + 1, 0);
  head[0] = std::uint8_t(id_length + 1);
  head[2] = prm.TGA_Compressed ? kTypeRle : kTypeRaw;
  PutWord(&head[12], unsigned(bitmap.Width()));
  PutWord(&head[14], unsigned(bitmap.Height()));
  head[16] = std::uint8_t(depth);
  // Rows are written in bitmap order, so top-down is always set. For 32-bit pixels, the low nibble
  // also records 8 alpha bits.
  head[17] = depth == 32 ? kTopDown | 8 : kTopDown;
  std::memcpy(&head[kHeaderSize], prm.TGA_Descriptor.data(), id_length);
  SafeStreamWrite(stream, head.data(), head.size());
}

// Appends one row of 24-bit pixels (b, g, r) as run-length packets. A pixel equal to its
// successor starts a run (2 to 128 pixels); other pixels travel in raw packets of 1 to 127, or
// 128 when the 128th is the row's last pixel.
void TGACompress(const TRGB* row, int width, std::vector<std::uint8_t>& out) {
  // Worked row A A A B C D D: a run packet 0x82 A, then a raw packet 0x01 B C that stops before
  // the equal pair, then a run packet 0x81 D.
  const int last = width - 1;
  int i = 0;
  while (i < width) {
    int n = 1;
    while (i + n < width && n < 128 && EqualRGB(row[i + n], row[i])) ++n;
    if (n >= 2) {
      out.push_back(std::uint8_t((n - 1) + 0x80));
      out.insert(out.end(), {row[i].b, row[i].g, row[i].r});
    } else {
      n = 0;
      int at = i;
      while (at != last && !EqualRGB(row[at], row[at + 1]) && n < 127) {
        ++at;
        ++n;
      }
      // The raw scan stops at the last pixel without counting it, so the pixel is added here. A
      // one-pixel row gets the header 0.
      if (at == last) ++n;
      out.push_back(std::uint8_t(n - 1));
      for (int k = i; k < i + n; ++k) out.insert(out.end(), {row[k].b, row[k].g, row[k].r});
    }
    i += n;
  }
}

void TGAWriteBody(FileStream& stream, const Bitmap& bitmap, int depth, bool compressed) {
  const int width = bitmap.Width();
  const BitmapData map = bitmap.Map();
  std::vector<std::uint8_t> out;
  // One row adds at most width x 9 bytes, so the buffer never grows between flushes once it is
  // below kWriteChunk.
  out.reserve(kWriteChunk + std::size_t(width) * 9);
  std::vector<TRGB> rgb(compressed ? std::size_t(width) : 0);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* src = map.Line(y);
    // Bitmap lines are R, G, B, A; TGA stores B, G, R, A.
    if (depth == 32) {
      const std::size_t at = out.size();
      out.resize(at + std::size_t(width) * 4);
      std::uint8_t* dst = &out[at];
      for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = src[3];
      }
    } else if (compressed) {
      for (int x = 0; x < width; ++x, src += 4) rgb[std::size_t(x)] = CreateRGB(src[0], src[1], src[2]);
      TGACompress(rgb.data(), width, out);
    } else {
      for (int x = 0; x < width; ++x, src += 4) out.insert(out.end(), {src[2], src[1], src[0]});
    }
    // The buffer is flushed only after whole rows. clear() keeps its capacity for the next rows.
    if (out.size() >= kWriteChunk) {
      SafeStreamWrite(stream, out.data(), out.size());
      out.clear();
    }
  }
  if (!out.empty()) SafeStreamWrite(stream, out.data(), out.size());
}

void PutText(std::uint8_t* field, const std::string& text) {
  std::memcpy(field, text.data(), std::min(text.size(), kMaxExtText));
}

void TGAWriteExtension(FileStream& stream, const TTGAParamsVals& prm) {
  std::uint8_t ext[kExtensionSize] = {};
  // The extension area starts with its own size.
  PutWord(ext, kExtensionSize);
  PutText(ext + kExtAuthor, prm.TGA_Author);
  const DateTimeFields date = DecodeDateTime(prm.TGA_Date);
  const int stamp[6] = {date.month, date.day, date.year, date.hour, date.minute, date.second};
  for (int k = 0; k < 6; ++k) PutWord(ext + kExtDate + 2 * k, unsigned(stamp[k]));
  PutText(ext + kExtImageName, prm.TGA_ImageName);
  ext[kExtKeyColor + 1] = prm.TGA_Background.r;
  ext[kExtKeyColor + 2] = prm.TGA_Background.g;
  ext[kExtKeyColor + 3] = prm.TGA_Background.b;
  PutWord(ext + kExtAspect, Fixed10000(prm.TGA_AspectRatio));
  // Both ratios are written over a fixed denominator of 10000.
  PutWord(ext + kExtAspect + 2, 10000);
  PutWord(ext + kExtGamma, Fixed10000(prm.TGA_Gamma));
  PutWord(ext + kExtGamma + 2, 10000);
  SafeStreamWrite(stream, ext, sizeof ext);
}

void TGAWriteFooter(FileStream& stream, const TTGAParamsVals& prm, std::uint32_t extension_offset) {
  TGAWriteExtension(stream, prm);
  std::uint8_t foot[kFooterSize] = {};
  PutDWord(foot, extension_offset);
  // sizeof includes the signature's terminating zero: 8 + 18 = 26 bytes, the whole footer. The
  // four bytes at offset 4 stay zero.
  std::memcpy(foot + 8, kSignature, sizeof kSignature);
  SafeStreamWrite(stream, foot, sizeof foot);
}

}  // namespace

void WriteTGAStream(FileStream& stream, const Bitmap& bitmap, TTGAParamsVals& parameters) {
  if (bitmap.Width() > kMaxSide || bitmap.Height() > kMaxSide)
    throw FileError("Cannot write TGA file \"" + stream.Path() + "\": the image is larger than 65535 pixels");
  const std::int64_t start = stream.Position();
  const int depth = parameters.AlphaUsed ? 32 : 24;
  // TGACompress handles only 24-bit rows and the body writes 32-bit rows raw, so the flag is
  // cleared to keep the header's type matching the body.
  if (parameters.AlphaUsed) parameters.TGA_Compressed = false;
  TGAWriteHeader(stream, bitmap, parameters, depth);
  TGAWriteBody(stream, bitmap, depth, parameters.TGA_Compressed);
  // After the body, the distance from start is the extension's offset, which the reader adds back
  // to its own start position.
  TGAWriteFooter(stream, parameters, std::uint32_t(stream.Position() - start));
}

// Commit is reached only when WriteTGAStream returns without throwing.
void TGASaveToFile(const std::string& fileName, const Bitmap& bitmap, const std::string& author, bool alpha) {
  TTGAParamsVals parameters;
  parameters.ResetInfo();
  AtomicFileWriter file(fileName);
  parameters.TGA_Compressed = !alpha;
  parameters.TGA_Author = author;
  parameters.AlphaUsed = alpha;
  WriteTGAStream(file.Stream(), bitmap, parameters);
  file.Commit(true);
}
