/*
 * Reads a sculpt-map image into one group of triangles. The width-to-height ratio chooses the
 * grid's columns, and the width then gives the pixel step between samples. Sampled pixels are
 * decoded into the grid CP, and every grid cell becomes two textured triangles. BitmapFromFile's
 * result picks the colour decoding and sets ObjKind.
 */
#include "model/sculpt_reader.h"

#include <cstdint>
#include <string>

#include "imaging/image_files.h"
#include "platform/bitmap.h"
#include "settings/settings.h"

namespace {

// Grid columns for the image's width-to-height ratio (compared exactly); 0 when not accepted.
int GridColumns(std::int64_t W, std::int64_t H) {
  // For example, 128 x 32 pixels (W == 4 * H) gives 65 columns.
  if (W == H) return 33;
  if (W == 4 * H) return 65;
  if (W == 16 * H) return 129;
  if (W == 64 * H) return 257;
  if (H == 4 * W) return 17;
  if (H == 16 * W) return 9;
  if (H == 64 * W) return 5;
  return 0;
}

}  // namespace

// G feeds x and R feeds y, both inverted; G = 0 gives x = 1.
void RgbToDblVectorN(TAlphaColor Color, TDbl3D& p) {
  p = {(128.0 - ColorG(Color)) / 128, (128.0 - ColorR(Color)) / 128, (128.0 - ColorB(Color)) / 128};
}

void RgbToDblVectorS(TAlphaColor Color, TDbl3D& p) {
  p = {(ColorR(Color) - 127.0) / 128, (ColorG(Color) - 127.0) / 128, (ColorB(Color) - 127.0) / 128};
}

void CPARSet(TCtrlPt& CP, int Cols, int Rows) {
  CP.assign(std::size_t(Cols), std::vector<TDbl3D>(std::size_t(Rows)));
}

int CSLoadBmp(TOBJState& O, const std::string& FileName, std::string* refusal) {
  Bitmap B;
  const int k = BitmapFromFile(FileName, B, refusal);
  // O has not been touched yet, so any failure up to the grid fill leaves it as it was.
  if (k == -1) return -1;
  void (*decode)(TAlphaColor, TDbl3D&) = k == 1 ? RgbToDblVectorN : RgbToDblVectorS;
  ObjKind = k == 1 ? 0 : 1;

  const int W = B.Width();
  const int H = B.Height();
  const int NC = GridColumns(W, H);
  int step = 0;
  // The width must be an exact multiple of the cells: 64 x 64 gives 2 x 32 = 64, so step 2, while
  // 512 x 512 gives step 16.
  for (const int s : {2, 4, 8, 16}) {
    if (NC != 0 && W == s * (NC - 1)) step = s;
  }
  if (step == 0) {
    // Every accepted size has the pixel count of one of the accepted squares.
    if (refusal)
      *refusal = FileName + ": its size, " + std::to_string(W) + " x " + std::to_string(H) +
                 " pixels, is not a sculpt-map size (square, or 4, 16 or 64 times as wide as high or as "
                 "high as wide, with as many pixels as a square of 64, 128, 256 or 512 pixels a side, "
                 "such as 64 x 64 or 128 x 32)";
    return -1;
  }
  // Makes (NC - 1) * (NR - 1) = 1024 cells, e.g. NC = 65 gives NR = 17.
  const int NR = 1024 / (NC - 1) + 1;

  TCtrlPt CP;
  CPARSet(CP, NC, NR);
  {
    const BitmapData data = B.Map();
    // Grid row NR - 1 - j from image row j * step - 1 (the top row for j = 0); the last column
    // from the image's last pixel column.
    for (int j = 0; j < NR; ++j) {
      // With 64 x 64 pixels and step 2, the rows sampled are 0, 1, 3, … 63, and the columns are 0,
      // 2, … 62, then 63.
      const int y = j == 0 ? 0 : j * step - 1;
      for (int i = 0; i < NC - 1; ++i)
        decode(data.GetPixel(i * step, y), CP[std::size_t(i)][std::size_t(NR - 1 - j)]);
      decode(data.GetPixel(W - 1, y), CP[std::size_t(NC - 1)][std::size_t(NR - 1 - j)]);
    }
  }

  // Always 1024 cells × 2 = 2048 triangles.
  O.c = (NC - 1) * (NR - 1) * 2;
  O.name = "Sculpted Prim";
  O.f.assign(std::size_t(O.c), TObjFace{});
  std::size_t n = 0;
  auto put = [&](TObjFace& f, int corner, int a, int b) {
    f.v[std::size_t(corner)] = CP[std::size_t(a)][std::size_t(b)];
    // u runs with the column, and v runs from 1 at row 0 down to 0 at the last row.
    f.t[std::size_t(corner)] = {double(a) / (NC - 1), 1 - double(b) / (NR - 1)};
  };
  for (int r = 0; r < NR - 1; ++r) {
    for (int i = 0; i < NC - 1; ++i) {
      // Each cell (i, r) gives the triangles (i, r), (i+1, r), (i+1, r+1) and (i+1, r+1), (i,
      // r+1), (i, r), both winding the same way.
      TObjFace& f1 = O.f[n++];
      put(f1, 0, i, r);
      put(f1, 1, i + 1, r);
      put(f1, 2, i + 1, r + 1);
      TObjFace& f2 = O.f[n++];
      put(f2, 0, i + 1, r + 1);
      put(f2, 1, i, r + 1);
      put(f2, 2, i, r);
    }
  }
  return 2;
}
