#pragma once
// Helpers of the TGA, PSD and extended-bitmap tests: temporary folders, whole-file bytes, the
// corpus and ImageMagick as an independent reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "support/temp_dir.h"

namespace tgapsd_test {

using Bytes = std::vector<std::uint8_t>;

using TempFolder = TempDir;

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::uint32_t LE16(const Bytes& b, std::size_t at) { return b[at] | unsigned(b[at + 1]) << 8; }
inline std::uint32_t LE32(const Bytes& b, std::size_t at) { return LE16(b, at) | LE16(b, at + 2) << 16; }
inline std::uint32_t BE16(const Bytes& b, std::size_t at) { return unsigned(b[at]) << 8 | b[at + 1]; }
inline std::uint32_t BE32(const Bytes& b, std::size_t at) { return BE16(b, at) << 16 | BE16(b, at + 2); }

inline void PutBE16(Bytes& b, unsigned v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
inline void PutBE32(Bytes& b, std::uint32_t v) {
  PutBE16(b, v >> 16);
  PutBE16(b, v & 0xFFFF);
}

inline std::string CorpusDir() { return VELUNE_CORPUS_DIR; }
inline bool HaveCorpus() { return std::filesystem::is_directory(CorpusDir()); }

// Runs a shell command and returns its standard output; ok is false when it failed.
inline std::string RunCommand(const std::string& command, bool& ok) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  ok = p != nullptr;
  if (!p) return out;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ok = pclose(p) == 0;
  return out;
}

inline bool HaveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The bitmap's bytes R, G, B, A as one string, to compare with "convert ... rgba:-".
inline std::string PixelString(const Bitmap& bmp) {
  return std::string(reinterpret_cast<const char*>(bmp.Bits()), bmp.ByteCount());
}

// A bitmap of w x h filled by f(x, y) -> {r, g, b, a}.
template <typename F>
Bitmap MakeBitmap(int w, int h, F f) {
  Bitmap bmp(w, h);
  BitmapData map = bmp.Map(MapAccess::Write);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto px = f(x, y);
      std::uint8_t* p = map.PixelAt(x, y);
      for (int k = 0; k < 4; ++k) p[k] = std::uint8_t(px[k]);
    }
  return bmp;
}

}  // namespace tgapsd_test
