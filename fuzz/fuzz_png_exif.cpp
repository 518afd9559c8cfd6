// libFuzzer target: the orientation of PNG data's eXIf chunk over arbitrary bytes. It must lie in
// 1 to 8, and turning a bitmap by it swaps the sides exactly for the quarter turns (5 to 8).
#include <cstddef>
#include <cstdint>

#include "platform/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int orientation = PngExifOrientation(data, size);
  if (orientation < 1 || orientation > 8) __builtin_trap();
  Bitmap bmp(3, 2);
  TurnUpright(bmp, orientation);
  const bool quarter_turn = orientation >= 5;
  if (bmp.Width() != (quarter_turn ? 2 : 3) || bmp.Height() != (quarter_turn ? 3 : 2)) __builtin_trap();
  return 0;
}
