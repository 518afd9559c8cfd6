#pragma once
// The light-view projection and the depth map: the model seen along one direction as a z-buffer
// of the nearest faces.
//
// Depth-map space: x and y are cell coordinates, z a depth in the same units, larger z nearer to
// the light (or viewer). A model coordinate of 1.0 spans Scale cells; the model origin lies at
// cell (DW - 1, DW - 1), depth DW - 1. The map is square with side N = 2 DW - 1; cell (x, y) is
// DepthMap[y N + x].
//
// Faces carry a running number over the whole model: group 0's faces first, then group 1's, and
// so on. DepthNormals and the cells' ID use it.
//
// DepthMap and DepthNormals are process-wide and unlocked: while a bake builds and reads them,
// nothing else may rebuild them.
#include <cstdint>
#include <vector>

#include "model/model.h"
#include "platform/checked_alloc.h"

class BakeContext;

#pragma pack(push, 4)
// One cell: the largest depth entered and the running number of the face that entered it.
// Packed, so Dp is not always 8-byte aligned: read and write the fields directly or by value,
// never through a double& or double* (gtest's EXPECT_EQ binds references: copy first).
struct TDepthCell {
  double Dp;
  std::int32_t ID;
};
#pragma pack(pop)
static_assert(sizeof(TDepthCell) == 12, "depth-map cells are packed 12-byte records");

// A failed allocation throws in every build; the builder fills the cells on several threads.
using TDepthMap = CheckedUninitVector<TDepthCell>;
using TDepthNormals = std::vector<double>;

// Dp of an empty cell (its ID is -1).
inline constexpr double DepthEmpty = -65535.0;

// The one depth map, built for one bake stage or pane drawing and emptied by that caller after its
// lookups.
extern TDepthMap DepthMap;
// L . np per face in running order, for the L last given to CSToDepthNormals.
extern TDepthNormals DepthNormals;

// Fills DepthNormals with L . np of every face in running order (length = sum of the groups' c).
void CSToDepthNormals(const TOBJStates& model, const TDbl3D& L);

// The angles A, B that turn -V onto +z; V is the direction in which the light travels.
void DecToRad(const TDbl3D& V, double& A, double& B);
// The fixed angles of the current view direction VeDir (anything outside 0..4 counts as top).
void DecToRad2(double& A, double& B);

// Projects model point P into depth-map space: rotation by B about the Z axis, then by A about the
// X axis, then each component Scale * q + Offset - 1.0 (the builders and lookups pass DW).
void setview(int Scale, int Offset, const TDbl3D& P, double A, double B, TDbl3D& Q);

// setview for one stage, with the cosines and sines of A and B worked out once.
class TLightView {
 public:
  TLightView(int Scale, int Offset, double A, double B);
  // setview(Scale, Offset, P, A, B, Q).
  void Project(const TDbl3D& P, TDbl3D& Q) const;
  // Project of a face's three corners.
  void Face(const T3Dbl3D& v, T3Dbl3D& P) const;

 private:
  double scale_, offset_;
  double cosA_, sinA_, cosB_, sinB_;
};
// setview of a face's three corners.
void FaceToView(const T3Dbl3D& v, int Scale, int DW, double A, double B, T3Dbl3D& P);
// The point with barycentric weights (1 - s - t, s, t) on the projected face P.
inline TDbl3D ViewPointAt(const T3Dbl3D& P, double s, double t) {
  const double w0 = 1 - s - t;
  return {w0 * P[0][0] + s * P[1][0] + t * P[2][0], w0 * P[0][1] + s * P[1][1] + t * P[2][1],
          w0 * P[0][2] + s * P[1][2] + t * P[2][2]};
}

// x rounded half away from zero (as std::round) into i, for looking up depth-map cells; false for
// values of 2^52 or more in size and for values that are not numbers, which lie in no map.
inline bool RoundHalfAway(double x, long long& i) {
  if (!(x < 0x1p52 && x > -0x1p52)) return false;
  i = (long long)x;  // toward zero
  const double rest = x - double(i);  // exact
  i += (long long)(rest >= 0.5) - (long long)(rest <= -0.5);  // without branches: rest is random
  return true;
}

// The side N = 2 DW - 1 of the depth map built with DW.
inline std::int64_t DepthMapSide(int DW) { return 2 * std::int64_t(DW) - 1; }
// DepthMapSide(DW), which the stages that look the depth map up need it built with; throws
// std::invalid_argument when DW < 1 or DepthMap has another size.
std::ptrdiff_t BuiltDepthMapSide(int DW);
// std::invalid_argument unless DepthNormals holds a value for every face of the model.
void CheckDepthNormalsFit(const TOBJStates& model);

// Builds DepthMap (N x N cells, N = 2 DW - 1) from the faces whose DepthNormals value is not
// negative; DepthNormals must have been filled for this model just before. A cell keeps the
// largest depth; on equal depth the face entered first keeps it. Faces are clipped to the map;
// degenerate faces (no area in x and y) enter nothing.
//
// The map is built on the pool threads, each band of rows entering every face in order, so the
// map does not depend on the number of threads. With ctx (a bake worker's build) the stop request
// is tested before each group's faces and, while they are entered, inside the walk of each face;
// a stop returns soon with what has been entered so far kept: in each band of rows every face up
// to some face, which may be entered in part (every cell still holds a depth and the face that
// entered it, or is empty). The progress counter moves while each group is entered and reaches
// base + (g + 1) * 100 when group g is complete.
//
// DW must be at least 1 and DepthNormals must cover every face (std::invalid_argument otherwise,
// DepthMap unchanged). The memory handed to the background release before is given back first.
// When the memory for the map cannot be had, an OutOfMemoryError named "the depth map" with the
// bytes it needs is thrown and DepthMap is left empty.
void TxCSToDepthMap(const TOBJStates& model, int Scale, double A, double B, int DW,
                    BakeContext* ctx = nullptr);

// Empties DepthMap and releases its memory.
void DepthMapFree();
// Empties DepthMap at once and gives its memory back on the background release thread
// (platform/background_release.h), or here when that cannot be had.
void DepthMapReleaseInBackground();
