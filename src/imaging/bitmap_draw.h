#pragma once
// Drawing one bitmap onto another with an opacity.
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/canvas.h"

// Resamples source to the rectangle's size with filter, then blends its colour bytes over
// destination by source alpha x opacity; the destination's alpha is unchanged. Parts of the
// rectangle outside the destination are clipped. Sizes and the left and top edges are truncated
// to whole pixels; an opacity outside 0..1 is held inside it. An empty source draws nothing.
void FMXBitmapDraw(Bitmap& destination, const Bitmap& source, const RectF& rectangle, float opacity,
                   std::uint8_t filter);
