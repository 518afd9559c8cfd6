// libFuzzer target: the PSD reader over arbitrary file contents. An accepted image must also
// survive a single-image save and load with its colour unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "imaging/psd.h"
#include "scratch_file.h"

// A zip-coded file asks for a white image of its header's size, up to 30000 x 30000 pixels, with
// no data at all. Here allocations above 64 MB fail, as on a machine without the memory, so that
// each input stays quick and the reader's out-of-memory path (std::bad_alloc) is exercised.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("in.psd");
  static const ScratchFile output("out.psd");
  input.Write(data, size);
  const Bitmap before(1, 1);
  Bitmap bmp = before;
  bool loaded = false;
  try {
    loaded = PSDLoadFrmoFile(input.Path(), bmp);
  } catch (const std::bad_alloc&) {
  }
  if (!loaded) {
    if (!(bmp == before)) std::abort();  // a refused or failed load leaves the bitmap as it was
    return 0;
  }
  if (bmp.IsEmpty() || std::int64_t(bmp.Width()) * bmp.Height() > 1 << 16) return 0;
  PSDSaveToFile(output.Path(), bmp);
  Bitmap back;
  if (!PSDLoadFrmoFile(output.Path(), back)) std::abort();
  for (std::size_t k = 3; k < bmp.ByteCount(); k += 4) bmp.Bits()[k] = 255;
  if (!(back == bmp)) std::abort();
  return 0;
}
