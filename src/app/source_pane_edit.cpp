// Editing in the source pane: the placement's handles, arrow-key nudges and panning the view.
#include <algorithm>

#include "app/source_pane.h"
#include "settings/settings.h"
#include "ui/cursors.h"

int ActiveHandle = -1;
TSourcePlacement DragStartPlacement = {0, 0, 0, 0};
TDbl2D DragStartPoint = {0, 0};
TPointF PanLast;

namespace {

TSourcePlacement& CurrentPlacement() { return SourcePlacements.at(VeDir); }

// Whether a dragged handle moves the left (top) edge, the right (bottom) edge or the whole
// rectangle along one axis.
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

// One axis of the placement from its start values and the mouse's travel d along that axis.
void ApplyDrag(EdgeDrag drag, double startOffset, double startSize, double d, double& offset,
               double& size) {
  switch (drag) {
    case EdgeDrag::Near:
      offset = startOffset + d;
      size = startSize - d;
      break;
    case EdgeDrag::Far:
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
  TDbl2D A, Bp, P;
  XYToD2(X - 3, Y - 3, A);
  XYToD2(X + 3, Y + 3, Bp);
  XYToD2(X, Y, P);
  const TSourcePlacement& S = CurrentPlacement();
  const double L = S.XOffset, R = S.XOffset + S.XSize, T = S.YOffset, B = S.YOffset + S.YSize;
  const double Mx = S.XOffset + S.XSize / 2, My = S.YOffset + S.YSize / 2;
  const TDbl2D handles[8] = {{L, T}, {R, T}, {L, B}, {R, B}, {L, My}, {R, My}, {Mx, T}, {Mx, B}};
  for (int i = 0; i < 8; ++i) {
    const TDbl2D& h = handles[i];
    if (A[0] < h[0] && h[0] <= Bp[0] && A[1] < h[1] && h[1] <= Bp[1]) return i;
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
  ApplyDrag(HorizontalDrag(ActiveHandle), S.XOffset, S.XSize, du, P.XOffset, P.XSize);
  ApplyDrag(VerticalDrag(ActiveHandle), S.YOffset, S.YSize, dv, P.YOffset, P.YSize);
  TxOfCheck();
  // A corner dragged across an opposite edge mirrors the picture: its cursor turns with it.
  const int cursor = HandleCursor(ActiveHandle);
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
