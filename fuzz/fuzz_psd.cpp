// libFuzzer target: the PSD reader over arbitrary file contents. An accepted image must also
// survive a single-image save and load with its colour unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/psd.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("in.psd");
  static const ScratchFile output("out.psd");
  input.Write(data, size);
  Bitmap bmp;
  if (!PSDLoadFrmoFile(input.Path(), bmp)) return 0;
  if (bmp.IsEmpty() || std::int64_t(bmp.Width()) * bmp.Height() > 1 << 16) return 0;
  PSDSaveToFile(output.Path(), bmp);
  Bitmap back;
  if (!PSDLoadFrmoFile(output.Path(), back)) std::abort();
  for (std::size_t k = 3; k < bmp.ByteCount(); k += 4) bmp.Bits()[k] = 255;
  if (!(back == bmp)) std::abort();
  return 0;
}
