#pragma once
// Exif orientation: which way up a picture is to be shown, as cameras tag it.
//
// The values are Exif's: 1 as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored
// top to bottom, 5 mirrored across the diagonal from the top left, 6 a quarter turn clockwise,
// 7 mirrored across the other diagonal, 8 a quarter turn anticlockwise.
#include <cstddef>

#include "platform/bitmap.h"

// The orientation that PNG data's eXIf chunk gives: the Orientation entry (a single SHORT) of the
// chunk's first image directory. Only the chunks before the first IDAT are looked at. 1 (as
// stored) when the data is not PNG, has no such chunk or entry, or anything on the way is
// malformed (a length or offset outside the data, a wrong chunk CRC, a byte order or TIFF magic
// number that is not TIFF's, another type or count, a value outside 1 to 8). Reads nothing
// outside data[0, size).
int PngExifOrientation(const void* data, std::size_t size);

// Turns and mirrors bmp as the orientation says, so that it shows upright; values outside 2 to 8
// leave it as it is. Throws std::bad_alloc, leaving bmp as it was, when a quarter turn cannot have
// its memory.
void TurnUpright(Bitmap& bmp, int orientation);
