#pragma once
// Sculpt maps: images whose pixel colours are the positions of a regular grid of points, read into
// one texture group of 2048 triangles named "Sculpted Prim".
#include <string>
#include <vector>

#include "model/model.h"
#include "platform/color.h"

// The grid of points, CP[column][row]; row 0 comes from the image's bottom pixel row.
using TCtrlPt = std::vector<std::vector<TDbl3D>>;

// Reads the image into O. 2 on success (normals and UVProf are left to the caller); -1 without a
// message when the image cannot be loaded or its size is not one of the accepted grids (O is then
// unchanged, and refusal, when given, receives why, naming the file). Memory that cannot be had
// raises std::bad_alloc (O may then be half-filled). Sets ObjKind to 0 for images with this
// program's author text, 1 for others.
int CSLoadBmp(TOBJState& O, const std::string& FileName, std::string* refusal = nullptr);

// Decoding of images with this program's author text: ((128 - G) / 128, (128 - R) / 128,
// (128 - B) / 128).
void RgbToDblVectorN(TAlphaColor Color, TDbl3D& p);
// Decoding of all other images: ((R - 127) / 128, (G - 127) / 128, (B - 127) / 128).
void RgbToDblVectorS(TAlphaColor Color, TDbl3D& p);

// Gives CP Cols columns of Rows points each.
void CPARSet(TCtrlPt& CP, int Cols, int Rows);
