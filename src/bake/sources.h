#pragma once
// The source image of each view direction and where it lies on that direction's view plane.
//
// Process-wide, indexed by view direction (0 front, 1 right, 2 bottom, 3 back, 4 left, 5 top).
// Written on the user-interface thread; a texture bake reads the current side's pair on its worker
// thread while the modal progress dialog blocks the user's edits.
#include <array>

#include "platform/bitmap.h"

// The image's first column lies at XOffset and its last at XOffset + XSize on the view plane's
// horizontal axis; rows likewise on the vertical axis. (-1, -1, 2, 2) covers the model's cube.
struct TSourcePlacement {
  double XOffset;
  double YOffset;
  double XSize;
  double YSize;
};

// Full-size source images; 0 x 0 when the side has none. The objects live for the whole run and
// are only refilled, never replaced.
extern std::array<Bitmap, 6> SourceBitmaps;
extern std::array<TSourcePlacement, 6> SourcePlacements;

// SourcePlacements[Side] := the default for the current ObjKind (an unknown kind changes nothing).
// Side must be 0 to 5.
void TxOfZmInitI(int Side);
// TxOfZmInitI(VeDir).
void TxOfZmInit();
// TxOfZmInitI for sides 0 to 5.
void TxOfZmInitAll();
