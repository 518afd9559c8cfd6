// Mouse, wheel, key and drop input of the 3D viewport and of the source pane.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "app/main_frm.h"
#include "ui/error_report.h"
#include "app/source_pane.h"
#include "ui/cursors.h"
#include "ui/image_control.h"
#include "ui/key_codes.h"
#include "ui/os_helpers.h"
#include "ui/viewport3d.h"

namespace {

// Repaints and other queued work, but no user input: a click's release must not be handled in
// the middle of its press.
void ProcessPendingNonInputEvents() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The one existing file a drop carries, or empty.
std::string SingleDroppedFile(const std::vector<std::string>& FileNames) {
  // Only a drop of exactly one name that is an existing regular file counts; two files, a folder
  // or a missing path give an empty string, and the callers then ignore the drop.
  if (FileNames.size() != 1 || !QFileInfo(QString::fromStdString(FileNames[0])).isFile()) return {};
  return FileNames[0];
}

}  // namespace

// --- 3D viewport ---

void TMainFrm::Viewport3D1MouseDown(TMouseButton, TShiftState, float X, float Y) {
  mxy = {X, Y};
  // The angles and camera offset at the press are kept so that each move sets the view from the
  // press point plus the whole drag, rather than adding up small steps.
  dRot3D = {Scene.DummyX->RotationAngle.X, Scene.DummyY->RotationAngle.Y, 0};
  dPos3D = {Scene.Camera1->Position.X, Scene.Camera1->Position.Y, 0};
  MouseDown = 4;
}

void TMainFrm::Viewport3D1MouseMove(TShiftState Shift, float X, float Y) {
  if (MouseDown != 4) return;
  const double dx = double(X) - mxy.X;
  const double dy = double(Y) - mxy.Y;
  if (Shift.Shift) {
    // 1/150 unit per pixel at the start distance 5, in the camera's own plane.
    const double z = Scene.Camera1->Position.Z;
    // Worked number: at z = -5 the divisor is 150, so a 150-pixel drag shifts the camera by 1
    // unit; at z = -10 the same drag shifts it by 0.5.
    Scene.Camera1->Position.X = float(dPos3D.X - dx / (-z * 30));
    Scene.Camera1->Position.Y = float(dPos3D.Y - dy / (-z * 30));
  } else {
    // One degree per pixel.
    Scene.DummyX->RotationAngle.X = float(dRot3D.X - dy);
    Scene.DummyY->RotationAngle.Y = float(dRot3D.Y + dx);
  }
  Viewport3D1->Repaint();
}

void TMainFrm::Viewport3D1MouseUp(TMouseButton, TShiftState, float, float) {
  // Every release of a viewport drag runs the light button's handler while the lens-light box is
  // ticked.
  MouseDown = 0;
  if (CbLensLight->isChecked()) BtLightClick();
}

void TMainFrm::Viewport3D1MouseWheel(TShiftState, int WheelDelta) {
  const float step = 0.15f;
  const double z0 = Scene.Camera1->Position.Z;
  // Worked number: from z0 = -5, a wheel turn with a positive delta gives -4.25 and one with a
  // negative delta gives -5.75; the result is then held within -20 to -1.5.
  float z = float(WheelDelta > 0 ? (1 - double(step)) * z0 : (1 + double(step)) * z0);
  z = std::max(z, -20.0f);
  z = std::min(z, -1.5f);
  Scene.Camera1->Position.Z = z;
  Viewport3D1->Repaint();
}

void TMainFrm::Viewport3D1DragDrop(const std::vector<std::string>& FileNames) {
  const std::string file = SingleDroppedFile(FileNames);
  // Drops are ignored while a model is being read, so a second load cannot start in the middle of
  // one.
  if (file.empty() || loading_) return;
  // Opened after the drop has ended, so a message box never holds the other program's drag.
  QTimer::singleShot(0, this, [this, file] { ReportErrors([&] { FileOpenObject(file); }); });
}

// --- Source pane ---

void TMainFrm::Image1MouseDown(TMouseButton Button, TShiftState, float X, float Y) {
  if (Button == TMouseButton::Left) {
    // isDrawing stays set through the whole press, so a move handled meanwhile is dropped rather
    // than acting on a half-started edit.
    isDrawing = true;
    ProcessPendingNonInputEvents();
    // Space held at the press starts a pan (MouseDown 3); otherwise the press edits a handle
    // (MouseDown 2).
    if (FMXGetKeyState(kVK_Space)) {
      FMXCursorSet(Image1, 7);
      VeBMPMoveDown(X, Y);
      Image1Update();
      MouseDown = 3;
    } else {
      VeBMPEditDown(Image1, X, Y);
      MouseDown = 2;
    }
    isDrawing = false;
  } else if (Button == TMouseButton::Right) {
    PopupMenu1->popup(Image1->mapToGlobal(QPoint(int(X), int(Y))));
    // With MouseDown at 1, later moves neither drag nor hover until the release resets it.
    MouseDown = 1;
  }
}

void TMainFrm::Image1MouseMove(TShiftState, float X, float Y) {
  if (MouseDown > 1) {
    if (isDrawing) return;  // a step is under way: this move is dropped, the next one catches up
    isDrawing = true;
    ProcessPendingNonInputEvents();
    if (MouseDown == 3)
      VeBMPMoveDrag(X, Y);
    else
      VeBMPEditDrag(Image1, X, Y);
    Image1Update();
    isDrawing = false;
  } else if (MouseDown == 0) {
    if (FMXGetKeyState(kVK_Space))
      FMXCursorSet(Image1, 6);
    else
      VeBMPEditHover(Image1, X, Y);
  }
}

void TMainFrm::Image1MouseUp(TMouseButton, TShiftState, float X, float Y) {
  // The pan ends by applying the last position and bringing the scroll bars in line with it.
  if (MouseDown == 3) {
    VeBMPMoveDrag(X, Y);
    Image1Update();
    ScrollBarUpdate();
    FMXCursorSet(Image1, 1);
  } else if (MouseDown > 1) {
    VeBMPEditUp();
    FMXCursorSet(Image1, 1);
    // A finished handle edit marks the placement plane for rebuilding at the next idle pass.
    isModPlane = true;
  }
  MouseDown = 0;
}

void TMainFrm::Image1MouseWheel(TShiftState, int WheelDelta) {
  const QPointF p = Image1->mapFromGlobal(GetMousePos());
  // The offset is from the pointer to the pane's centre: a pointer at (300, 200) in an 800 × 600
  // pane gives cx = 100 and cy = 100.
  const int cx = int(std::nearbyint(Image1->width() / 2.0 - p.x()));
  const int cy = int(std::nearbyint(Image1->height() / 2.0 - p.y()));
  VeBmpZoomWheel(WheelDelta, cx, cy);
  Image1Update();
  ScrollBarUpdate();
}

void TMainFrm::Image1MouseEnter() { FMXCursorEnter(Image1); }

void TMainFrm::Image1DragDrop(const std::vector<std::string>& FileNames) {
  const std::string file = SingleDroppedFile(FileNames);
  if (file.empty() || loading_) return;
  QTimer::singleShot(0, this, [this, file] {
    if (!loading_) ReportErrors([&] { SourceOpen(file); });
  });
}

void TMainFrm::ScrollBarW1Change() {
  if (!isScrollBarChange) return;
  // A scroll bar value of 250 scrolls by 2.5.
  VeBmpScrollW(float(ScrollBarW1->value() / 100.0));
  Image1Update();
}

void TMainFrm::ScrollBarH1Change() {
  if (!isScrollBarChange) return;
  VeBmpScrollH(float(ScrollBarH1->value() / 100.0));
  Image1Update();
}

void TMainFrm::FormKeyUp(int Key, TShiftState Shift) {
  // Keys do nothing until isFirst is cleared, and nothing unless the pane has focus.
  if (isFirst || !Image1->hasFocus()) return;
  if (Shift.Ctrl) {
    if (Key == kVK_Minus || Key == kVK_KeypadPlus) {
      VeBmpZoomKey(1);
      Image1Update();
    } else if (Key == kVK_Equal || Key == kVK_KeypadMinus) {
      VeBmpZoomKey(-1);
      Image1Update();
    }
  }
  // With both Shift and Ctrl held, Shift's step of 0.01 wins.
  const double s = Shift.Shift ? 0.01 : Shift.Ctrl ? 0.0001 : 0.001;
  double dx = 0, dy = 0;
  switch (Key) {
    case kVK_LeftArrow: dx = -s; break;
    case kVK_RightArrow: dx = s; break;
    case kVK_DownArrow: dy = s; break;
    case kVK_UpArrow: dy = -s; break;
    // Any key other than an arrow ends here, so a Ctrl zoom key never also nudges the handles.
    default: return;
  }
  VeBmpEditKey(Shift.Ctrl, dx, dy);
  Image1Update();
}
