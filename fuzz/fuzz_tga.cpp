// libFuzzer target: the TGA reader over arbitrary file contents. An accepted image must also
// survive a 32-bit save and load unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/tga.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("in.tga");
  static const ScratchFile output("out.tga");
  input.Write(data, size);
  Bitmap bmp;
  std::string author;
  try {
    TGALoadFromFile(input.Path(), bmp, author);
  } catch (const FileError&) {
    return 0;  // data ending early is reported this way
  }
  if (bmp.IsEmpty() || std::int64_t(bmp.Width()) * bmp.Height() > 1 << 16) return 0;
  TGASaveToFile(output.Path(), bmp, author, true);
  Bitmap back;
  std::string author_back;
  TGALoadFromFile(output.Path(), back, author_back);
  if (!(back == bmp) || author_back != author.substr(0, 40)) std::abort();
  return 0;
}
