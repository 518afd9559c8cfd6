// Editing in the source pane: the placement's handles, arrow-key nudges and panning the view.
#include <algorithm>
#include <cmath>

#include "app/source_pane.h"
#include "settings/settings.h"
#include "ui/cursors.h"

int ActiveHandle = -1;
TSourcePlacement DragStartPlacement = {0, 0, 0, 0};
TDbl2D DragStartPoint = {0, 0};
TPointF PanLast;

namespace {

TSourcePlacement& CurrentPlacement() { return SourcePlacements.at(VeDir); }

// Whether a dragged handle moves the near edge (the offset's), the far edge (offset + size) or the
// whole rectangle along one axis.
enum class EdgeDrag { None, Near, Far, Move };

EdgeDrag HorizontalDrag(int handle) {
  switch (handle) {
    case 0: case 2: case 4: return EdgeDrag::Near;
    case 1: case 3: case 5: return EdgeDrag::Far;
    case 8: return EdgeDrag::Move;
    default: return EdgeDrag::None;
  }
}

EdgeDrag VerticalDrag(int handle) {
  switch (handle) {
    case 0: case 1: case 6: return EdgeDrag::Near;
    case 2: case 3: case 7: return EdgeDrag::Far;
    case 8: return EdgeDrag::Move;
    default: return EdgeDrag::None;
  }
}

// The handle that drags these edges (-1 for none).
int HandleOf(EdgeDrag horizontal, EdgeDrag vertical) {
  for (int handle = 0; handle <= 8; ++handle)
    if (HorizontalDrag(handle) == horizontal && VerticalDrag(handle) == vertical) return handle;
  return -1;
}

// The view-plane square that a press at a pane pixel reaches: 3 pixels about it, closed on its
// right and lower sides.
struct GrabSquare {
  TDbl2D A, Bp;
  bool Reaches(int axis, double c) const { return A[axis] < c && c <= Bp[axis]; }
};

GrabSquare GrabSquareAt(float X, float Y) {
  GrabSquare s;
  XYToD2(X - 3, Y - 3, s.A);
  XYToD2(X + 3, Y + 3, s.Bp);
  return s;
}

// Per axis: whether the press of the present drag reached both edges of the rectangle, so that
// the drag's direction decides which edge it moves.
bool GrabbedBothEdges[2] = {false, false};

// The edge a drag moves along one axis, d being the mouse's travel. With both edges under the
// press the one on the side the mouse goes moves, so the picture widens towards the mouse and
// keeps its orientation; a collapsed picture (size 0) has none and keeps its first column where
// it is: widened to the right it comes the right way round, to the left mirrored.
EdgeDrag DraggedEdge(EdgeDrag grabbed, bool bothEdges, double startSize, double d) {
  const bool edge = grabbed == EdgeDrag::Near || grabbed == EdgeDrag::Far;
  if (!edge || !bothEdges || d == 0) return grabbed;
  const bool farEdgeOnThatSide = d > 0 ? startSize >= 0 : startSize <= 0;
  return farEdgeOnThatSide ? EdgeDrag::Far : EdgeDrag::Near;
}

// One axis of the placement from its start values and the mouse's travel d along that axis. The
// moved edge stops at the limits, the other edge staying where it was: the far edge and a move
// change only the size or only the offset, which TxOfCheck then holds within its range; the near
// edge changes both, so it stops here where the first of them reaches its limit. A drag that
// turns back across its start point may move the other edge than before (DraggedEdge).
void ApplyDrag(EdgeDrag drag, double startOffset, double startSize, double d, double& offset,
               double& size) {
  switch (drag) {
    case EdgeDrag::Near:
      offset = startOffset + d;
      size = startSize - d;
      if (!(std::abs(offset) <= kPlacementOffsetLimit && std::abs(size) <= kPlacementSizeLimit)) {
        const double farEdge = startOffset + startSize;
        const double lowest = std::max(-kPlacementOffsetLimit, farEdge - kPlacementSizeLimit);
        const double highest = std::min(kPlacementOffsetLimit, farEdge + kPlacementSizeLimit);
        offset = std::min(std::max(offset, lowest), highest);
        size = farEdge - offset;
      }
      break;
    case EdgeDrag::Far:
      offset = startOffset;  // the near edge may have moved earlier in this drag
      size = startSize + d;
      break;
    case EdgeDrag::Move:
      offset = startOffset + d;
      break;
    case EdgeDrag::None:
      break;
  }
}

// The cursor of each handle 0 to 8 while both sizes are positive.
constexpr int kHandleCursors[9] = {15, 16, 16, 15, 18, 18, 17, 17, 14};

bool IsCorner(int handle) { return handle >= 0 && handle <= 3; }

// The handle's cursor for the current placement. A corner's diagonal arrow follows the corner as
// drawn: with exactly one size negative the picture is mirrored along one axis, which turns each
// corner onto the other diagonal.
int HandleCursor(int handle) {
  if (handle < 0 || handle > 8) return 1;
  const TSourcePlacement& P = CurrentPlacement();
  const bool swapped = (P.XSize < 0) != (P.YSize < 0);
  if (IsCorner(handle) && swapped) return kHandleCursors[handle] == 15 ? 16 : 15;
  return kHandleCursors[handle];
}

}  // namespace

int VeBmpCheck1(float X, float Y) {
  const GrabSquare square = GrabSquareAt(X, Y);
  TDbl2D P;
  XYToD2(X, Y, P);
  const TSourcePlacement& S = CurrentPlacement();
  const double L = S.XOffset, R = S.XOffset + S.XSize, T = S.YOffset, B = S.YOffset + S.YSize;
  const double Mx = S.XOffset + S.XSize / 2, My = S.YOffset + S.YSize / 2;
  const TDbl2D handles[8] = {{L, T}, {R, T}, {L, B}, {R, B}, {L, My}, {R, My}, {Mx, T}, {Mx, B}};
  for (int i = 0; i < 8; ++i) {
    const TDbl2D& h = handles[i];
    if (square.Reaches(0, h[0]) && square.Reaches(1, h[1])) return i;
  }
  // Inside counts between the edges whichever way round they lie (a mirrored placement has its
  // left edge at XOffset + XSize).
  const bool insideU = std::min(L, R) <= P[0] && P[0] <= std::max(L, R);
  const bool insideV = std::min(T, B) <= P[1] && P[1] <= std::max(T, B);
  if (insideU && insideV) return 8;
  return -1;
}

void VeBMPCusrsorSet(int Handle, QWidget* Control) { FMXCursorSet(Control, HandleCursor(Handle)); }

void VeBMPEditHover(QWidget* Control, float X, float Y) {
  VeBMPCusrsorSet(VeBmpCheck1(X, Y), Control);
}

void VeBMPEditDown(QWidget* Control, float X, float Y) {
  ActiveHandle = VeBmpCheck1(X, Y);
  DragStartPlacement = CurrentPlacement();
  const TSourcePlacement& S = DragStartPlacement;
  const GrabSquare square = GrabSquareAt(X, Y);
  GrabbedBothEdges[0] = square.Reaches(0, S.XOffset) && square.Reaches(0, S.XOffset + S.XSize);
  GrabbedBothEdges[1] = square.Reaches(1, S.YOffset) && square.Reaches(1, S.YOffset + S.YSize);
  XYToD2(X, Y, DragStartPoint);
  VeBMPCusrsorSet(ActiveHandle, Control);
}

void VeBMPEditDrag(QWidget* Control, float X, float Y) {
  TDbl2D Q;
  XYToD2(X, Y, Q);
  const double du = Q[0] - DragStartPoint[0];
  const double dv = Q[1] - DragStartPoint[1];
  const TSourcePlacement& S = DragStartPlacement;
  TSourcePlacement& P = CurrentPlacement();
  const EdgeDrag horizontal =
      DraggedEdge(HorizontalDrag(ActiveHandle), GrabbedBothEdges[0], S.XSize, du);
  const EdgeDrag vertical =
      DraggedEdge(VerticalDrag(ActiveHandle), GrabbedBothEdges[1], S.YSize, dv);
  ApplyDrag(horizontal, S.XOffset, S.XSize, du, P.XOffset, P.XSize);
  ApplyDrag(vertical, S.YOffset, S.YSize, dv, P.YOffset, P.YSize);
  TxOfCheck();
  // A corner dragged across an opposite edge mirrors the picture, and one that was pressed on both
  // edges takes the corner the mouse goes to: its cursor turns with it.
  const int cursor = HandleCursor(HandleOf(horizontal, vertical));
  if (FMXCursorTag(Control) != cursor) FMXCursorSet(Control, cursor);
}

void VeBMPEditUp() { ActiveHandle = -1; }

void VeBmpEditKey(bool Ctrl, double dx, double dy) {
  TSourcePlacement& P = CurrentPlacement();
  if (Ctrl) {
    P.XSize += dx;
    P.YSize += dy;
  } else {
    P.XOffset += dx;
    P.YOffset += dy;
  }
  TxOfCheck();
}

void TxOfCheck() {
  TSourcePlacement& P = CurrentPlacement();
  RgD(P.XOffset, -kPlacementOffsetLimit, kPlacementOffsetLimit);
  RgD(P.YOffset, -kPlacementOffsetLimit, kPlacementOffsetLimit);
  RgD(P.XSize, -kPlacementSizeLimit, kPlacementSizeLimit);
  RgD(P.YSize, -kPlacementSizeLimit, kPlacementSizeLimit);
}

void VeBMPMoveDown(float X, float Y) { PanLast = {X, Y}; }

void VeBMPMoveDrag(float X, float Y) {
  VeBmpScroll2(PanLast.X - X, PanLast.Y - Y);
  PanLast = {X, Y};
}
