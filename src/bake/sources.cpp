/*
 * Holds the process-wide source image and placement of each of the six view directions, and resets
 * a side's placement to the default for the current ObjKind.
 */
#include "bake/sources.h"

#include "settings/settings.h"

std::array<Bitmap, 6> SourceBitmaps;
// Every side starts at (-1, -1, 2, 2), the placement kinds 1 and 2 also get.
std::array<TSourcePlacement, 6> SourcePlacements = {{{-1.0, -1.0, 2.0, 2.0},
                                                     {-1.0, -1.0, 2.0, 2.0},
                                                     {-1.0, -1.0, 2.0, 2.0},
                                                     {-1.0, -1.0, 2.0, 2.0},
                                                     {-1.0, -1.0, 2.0, 2.0},
                                                     {-1.0, -1.0, 2.0, 2.0}}};

void TxOfZmInitI(int Side) {
  // at() throws std::out_of_range for a side outside 0 to 5, before anything is written.
  TSourcePlacement& P = SourcePlacements.at(Side);
  switch (ObjKind) {
    case 1:
    case 2:
      P = {-1.0, -1.0, 2.0, 2.0};
      break;
    case 0: {
      // Sculpt maps of this program put the model's last cell one 128th short of the cube's edge.
      const double size = 1.9921875;
      // With this offset the far edge lands at -1 + 1/128 + 1.9921875 = 1.0, while an unshifted
      // axis ends at 1 - 1/128.
      const double shifted = -1.0 + 1.0 / 128.0;
      P.XSize = size;
      P.YSize = size;
      if (Side == 2) {
        P.XOffset = shifted;
        P.YOffset = shifted;
      } else if (Side == 5) {
        P.XOffset = shifted;
        P.YOffset = -1.0;
      } else {
        P.XOffset = -1.0;
        P.YOffset = -1.0;
      }
      break;
    }
    // Any other kind leaves the side's placement as it was.
    default:
      break;
  }
}

void TxOfZmInit() { TxOfZmInitI(VeDir); }

void TxOfZmInitAll() {
  for (int Side = 0; Side <= 5; ++Side) TxOfZmInitI(Side);
}
