// Reading TGA files: footer and extension area, header, image ID and the rows, raw or
// run-length encoded, through an 8192-byte buffer.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "imaging/tga.h"
#include "imaging/tga_layout.h"

namespace {

using namespace tga;

constexpr int kBufferSize = 8192;

unsigned GetWord(const std::uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

std::uint32_t GetDWord(const std::uint8_t* p) { return GetWord(p) | std::uint32_t(GetWord(p + 2)) << 16; }

// A zero-terminated text of at most size bytes.
std::string GetText(const std::uint8_t* p, std::size_t size) {
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, size));
  return std::string(reinterpret_cast<const char*>(p), end ? std::size_t(end - p) : size);
}

// Sequential reading of the image data through a fixed buffer. Running out of data raises
// FileError: the buffer is never read beyond what the file supplied.
class TGABuffer {
 public:
  explicit TGABuffer(FileStream& stream) : stream_(stream), size_(stream.Size()) {}

  std::uint8_t FastGetByte() {
    if (pos_ == count_) FileGetMore();
    return buffer_[pos_++];
  }

  void FastGetBytes(std::uint8_t* dst, int n) {
    while (n > 0) {
      if (pos_ == count_) FileGetMore();
      const int take = std::min(n, count_ - pos_);
      std::memcpy(dst, buffer_ + pos_, std::size_t(take));
      pos_ += take;
      dst += take;
      n -= take;
    }
  }

  // Bytes not yet taken: those in the buffer and those still in the stream.
  std::int64_t Remaining() const { return (count_ - pos_) + (size_ - stream_.Position()); }

 private:
  void FileGetMore() {
    const auto n = int(std::min<std::int64_t>(kBufferSize, size_ - stream_.Position()));
    const std::int64_t got = n > 0 ? stream_.Read(buffer_, n) : 0;
    if (got <= 0) throw FileError("Unexpected end of TGA data in \"" + stream_.Path() + "\"");
    count_ = int(got);
    pos_ = 0;
  }

  FileStream& stream_;
  const std::int64_t size_;
  std::uint8_t buffer_[kBufferSize];
  int count_ = 0;
  int pos_ = 0;
};

struct TGAHeader {
  int id_length = 0;
  int type = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
  std::uint8_t descriptor = 0;
};

// Footer and extension area: fills the extension fields of prm (defaults when absent).
void ReadExtension(FileStream& stream, std::int64_t start, TTGAParamsVals& prm) {
  prm.TGA_Author.clear();
  prm.TGA_ImageName.clear();
  prm.TGA_Date = Today();
  prm.TGA_Background = CreateRGB(0, 0, 0);
  prm.TGA_AspectRatio = 1.0;
  prm.TGA_Gamma = 2.2;

  const std::int64_t size = stream.Size();
  if (size - start < kFooterSize) return;
  std::uint8_t foot[kFooterSize];
  stream.Seek(size - kFooterSize);
  stream.ReadExact(foot, kFooterSize);
  if (GetText(foot + 8, 18) != kSignature) return;
  const std::uint32_t offset = GetDWord(foot);
  // An area that does not lie wholly inside the file counts as absent.
  if (offset == 0 || start + std::int64_t(offset) + kExtensionSize > size) return;

  std::uint8_t ext[kExtensionSize];
  stream.Seek(start + offset);
  stream.ReadExact(ext, kExtensionSize);
  prm.TGA_Author = GetText(ext + kExtAuthor, kExtTextField);
  DateTimeFields f;
  f.month = int(GetWord(ext + kExtDate));
  f.day = int(GetWord(ext + kExtDate + 2));
  f.year = int(GetWord(ext + kExtDate + 4));
  f.hour = int(GetWord(ext + kExtDate + 6));
  f.minute = int(GetWord(ext + kExtDate + 8));
  f.second = int(GetWord(ext + kExtDate + 10));
  if (f.month != 0 && f.day != 0 && f.year != 0 && f.year < 2500 && f.month <= 12 && f.day <= 31 &&
      f.hour < 24 && f.minute < 60 && f.second < 60)
    TryEncodeDateTime(f, prm.TGA_Date);
  prm.TGA_ImageName = GetText(ext + kExtImageName, kExtTextField);
  prm.TGA_Background = CreateRGB(ext[kExtKeyColor + 1], ext[kExtKeyColor + 2], ext[kExtKeyColor + 3]);
  const unsigned aspect_num = GetWord(ext + kExtAspect), aspect_den = GetWord(ext + kExtAspect + 2);
  if (aspect_num != 0 && aspect_den != 0) prm.TGA_AspectRatio = double(aspect_num) / double(aspect_den);
  const unsigned gamma_num = GetWord(ext + kExtGamma), gamma_den = GetWord(ext + kExtGamma + 2);
  if (gamma_num != 0 && gamma_den != 0) prm.TGA_Gamma = double(gamma_num) / double(gamma_den);
}

// One image's rows: raw pixels or run-length packets, a packet possibly continuing into the
// next row.
class TGARowReader {
 public:
  TGARowReader(TGABuffer& in, const TGAHeader& h)
      : in_(in),
        width_(h.width),
        bytes_(h.depth / 8),
        rle_(h.type == kTypeRle),
        rgb_(std::size_t(h.width) * 3),
        alpha_(std::size_t(h.width), 255),
        raw_(h.depth == 32 ? std::size_t(h.width) * 4 : 0) {}

  // Reads the next row into the colour (b, g, r) and alpha rows.
  void ReadTGALine() {
    if (!rle_) {
      TGA24_ANY_U(0, width_);
      return;
    }
    int x = 0;
    while (x < width_) {
      if (pending_ == 0) {
        const std::uint8_t head = in_.FastGetByte();
        pending_ = (head & 0x7F) + 1;
        run_ = (head & 0x80) != 0;
        if (run_) in_.FastGetBytes(value_, bytes_);
      }
      const int take = std::min(pending_, width_ - x);
      if (run_)
        do24(x, take);
      else
        TGA24_ANY_U(x, take);
      pending_ -= take;
      x += take;
    }
  }

  // Mirrors the row left to right, colour and alpha together.
  void TGAReverse() {
    PixelSwapArray(rgb_.data(), 3);
    PixelSwapArray(alpha_.data(), 1);
  }

  // Stores the row as R, G, B, A bytes.
  void PByteRowToScanLine32(std::uint8_t* line) const {
    const std::uint8_t* c = rgb_.data();
    const std::uint8_t* a = alpha_.data();
    for (int x = 0; x < width_; ++x, c += 3, line += 4) {
      line[0] = c[2];
      line[1] = c[1];
      line[2] = c[0];
      line[3] = a[x];
    }
  }

 private:
  // n raw pixels from the stream into positions x...
  void TGA24_ANY_U(int x, int n) {
    std::uint8_t* c = rgb_.data() + std::size_t(x) * 3;
    if (bytes_ == 3) {
      in_.FastGetBytes(c, n * 3);
      return;
    }
    // 32-bit pixels come in one piece and are split into colour and alpha.
    in_.FastGetBytes(raw_.data(), n * 4);
    std::uint8_t* a = alpha_.data() + x;
    const std::uint8_t* px = raw_.data();
    for (int k = 0; k < n; ++k, c += 3, px += 4) {
      std::memcpy(c, px, 3);
      a[k] = px[3];
    }
  }

  // The pending run's pixel value into n positions from x.
  void do24(int x, int n) {
    std::uint8_t* c = rgb_.data() + std::size_t(x) * 3;
    for (int k = 0; k < n; ++k, c += 3) std::memcpy(c, value_, 3);
    if (bytes_ == 4) std::fill_n(alpha_.data() + x, n, value_[3]);
  }

  void PixelSwapArray(std::uint8_t* row, int size) {
    for (int l = 0, r = width_ - 1; l < r; ++l, --r)
      std::swap_ranges(row + std::size_t(l) * size, row + std::size_t(l + 1) * size, row + std::size_t(r) * size);
  }

  TGABuffer& in_;
  const int width_;
  const int bytes_;  // 3 or 4 per pixel
  const bool rle_;
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> alpha_;
  std::vector<std::uint8_t> raw_;  // one row of 32-bit pixels as read
  int pending_ = 0;  // pixels left in the current packet
  bool run_ = false;
  std::uint8_t value_[4] = {};
};

// Why the reader does not take an image of this header.
std::string Refusal(const TGAHeader& h) {
  switch (h.type) {
    case 0:
      return "the TGA file holds no image";
    case 1:
    case 9:
    case 32:
    case 33:
      return "colour-mapped TGA images are not supported";
    case 3:
    case 11:
      return "greyscale TGA images are not supported";
    case kTypeRaw:
    case kTypeRle:
      return "TGA images of " + std::to_string(h.depth) + " bits per pixel are not supported";
    default:
      return "not a TGA file";
  }
}

// The fewest bytes that can hold the pixel data: lets a header that promises more pixels than
// the file can carry be refused before the bitmap is allocated.
std::int64_t MinimumDataBytes(const TGAHeader& h) {
  const std::int64_t pixels = std::int64_t(h.width) * h.height;
  const int bytes = h.depth / 8;
  if (h.type == kTypeRaw) return pixels * bytes;
  return (pixels + 127) / 128 * (1 + bytes);
}

}  // namespace

bool ReadTGAStream(FileStream& stream, Bitmap& bitmap, TTGAParamsVals& parameters, std::string* refusal) {
  const std::int64_t start = stream.Position();
  ReadExtension(stream, start, parameters);

  stream.Seek(start);
  TGABuffer in(stream);
  std::uint8_t head[kHeaderSize];
  in.FastGetBytes(head, kHeaderSize);
  TGAHeader h;
  h.id_length = head[0];
  h.type = head[2];
  h.width = int(GetWord(head + 12));
  h.height = int(GetWord(head + 14));
  h.depth = head[16];
  h.descriptor = head[17];
  if ((h.type != kTypeRaw && h.type != kTypeRle) || (h.depth != 24 && h.depth != 32)) {
    if (refusal) *refusal = Refusal(h);
    return false;
  }

  std::string id(std::size_t(h.id_length), '\0');
  in.FastGetBytes(reinterpret_cast<std::uint8_t*>(id.data()), h.id_length);
  parameters.TGA_Descriptor = std::move(id);
  parameters.TGA_Compressed = h.type == kTypeRle;
  parameters.Width = parameters.OriginalWidth = h.width;
  parameters.Height = parameters.OriginalHeight = h.height;
  parameters.BitsPerSample = 8;
  parameters.SamplesPerPixel = h.depth / 8;
  if (in.Remaining() < MinimumDataBytes(h))
    throw FileError("Unexpected end of TGA data in \"" + stream.Path() + "\"");

  // Rows go to a bitmap of our own, so that a file ending early leaves the caller's intact.
  Bitmap image(h.width, h.height);
  TGARowReader rows(in, h);
  const bool top_down = (h.descriptor & kTopDown) != 0;
  const BitmapData map = image.Map(MapAccess::Write);
  for (int k = 0; k < h.height; ++k) {
    rows.ReadTGALine();
    if (h.descriptor & kRightToLeft) rows.TGAReverse();
    rows.PByteRowToScanLine32(map.Line(top_down ? k : h.height - 1 - k));
  }
  bitmap = std::move(image);
  return true;
}

bool TGALoadFromFile(const std::string& fileName, Bitmap& bitmap, std::string& author, std::string* refusal) {
  TTGAParamsVals parameters;
  parameters.ResetInfo();
  FileStream stream = FileStream::OpenRead(fileName);
  const bool accepted = ReadTGAStream(stream, bitmap, parameters, refusal);
  author = parameters.TGA_Author;
  return accepted;
}
