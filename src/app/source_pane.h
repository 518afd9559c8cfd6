#pragma once
// The 2D source pane: the per-direction display copies of the source images, the view state
// (centre, zoom, scroll), the mappings between model, view plane and pane pixels, the drawing of
// the pane (axes, grey silhouette, source image in its placement rectangle with frame and handles),
// the silhouette template, and the editing of the placement and of the view.
//
// View plane of the current direction: u along the pane's horizontal axis, v along its vertical
// axis (down), model units; the model fills -1 to 1. Pane pixels: x right, y down, origin at the
// pane's top left corner.
//
// User-interface thread only. Drawing the silhouette builds and empties the process-wide depth map,
// so the pane must not draw it while a bake runs: VeBmpDisp keeps the last silhouette while the
// bake dialog is busy (DrawDlg->Busy()).
#include <array>
#include <string>

#include "bake/sources.h"
#include "model/model.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

class QWidget;
class TImageControl;

struct TPointF {
  float X = 0;
  float Y = 0;
};

// --- Bitmaps (created by VeBmpCreate at start-up, freed by VeBmpFree) ---
// 256 x 256 display copies of the source images; opaque white for a direction without one.
extern std::array<Bitmap, 6> SourceThumbnails;
// 255 x 255: the silhouette of the last pane drawing.
extern Bitmap SilhouetteBitmap;

// --- View state ---
extern double PaneCenterX, PaneCenterY;  // half the pane's width and height
extern double PaneZoomX, PaneZoomY;      // pane pixels per view-plane unit (always equal)
extern double PaneScaleX, PaneScaleY;    // 1.0
extern float PaneScrollX, PaneScrollY;   // scroll offset in pixels; positive moves the picture left/up
extern int PaneWheelCount;               // wheel events since the last zoom step

// --- Editing state ---
extern int ActiveHandle;  // 0..8 while dragged, -1 none
extern TSourcePlacement DragStartPlacement;
extern TDbl2D DragStartPoint;
extern TPointF PanLast;

void VeBmpZoomSet();      // scales := 1
void VeBmpDefaultPos();   // scroll := 0
void VeBmpDefaultZoom();  // wheel count := 0, zoom := 2 x EditScaleMin
// One zoom step in (Dir > 0) or out about the point cx pixels left of and cy above the pane centre.
void VeBmpZoom(int Dir, int cx, int cy);
void VeBmpZoomKey(int Dir);
// One wheel event: every third makes a zoom step.
void VeBmpZoomWheel(int Dir, int cx, int cy);
// Scroll offset from a scroll-bar value 0..100 (50 centred), and back.
void VeBmpScrollW(float Value);
void VeBmpScrollH(float Value);
void VeBmpScroll1Update(float& W, float& H);
void VeBmpScroll2(float dx, float dy);

// Model point -> view plane -> pane pixel, and pane pixel -> view plane.
void D3ToD2(const TDbl3D& P, TDbl2D& Q);
void D2ToF2(const TDbl2D& Q, TPointF& F);
void XYToD2(float X, float Y, TDbl2D& Q);

// Draws the whole pane into the control's picture and repaints it. ModelVersion, when not 0, names
// CS's present shape (the caller changes it whenever CS changes): the silhouette is then rebuilt
// only when that version or the view direction differs from the last drawing's, which gives the
// same picture at a fraction of the cost while a drag redraws the pane.
void VeBmpDisp(const TOBJStates& CS, TImageControl& Image, unsigned long long ModelVersion = 0);
// Sizes the picture to the control, sets the centre and scales and limits the scroll offset.
void PreDisp(TImageControl& Image);
// The silhouette of CS seen along the current direction into Bmp (W x W, W = 2 DW - 1; Bmp is
// sized so when it is not; std::invalid_argument for another W). Builds and empties the depth-map
// globals.
void ObjBmp(const TOBJStates& CS, Bitmap& Bmp, int DW, int W);
// Grey of a depth: clamped to 0..254 (NaN counts as 0), then Round(d / 254 x 255 x 0.9), ties to
// even.
int round255(double d);
void GDIAxisDraw(Canvas& C);
void GDIVeBmpRectDisp(Canvas& C);
void CtrlRectDraw(Canvas& C, float X, float Y);
// Writes the silhouette template (2 Width - 1 square) as PNG or TGA under a free name; FileName
// returns the name written, and the rename report gets its line only once it is written. The
// file is written off the user-interface thread while the windows stay drawn (RunBusy). Errors
// raise, FileName then naming the file that could not be written; memory that cannot be had as an
// OutOfMemoryError named "the picture to save" (or the depth map's own name).
void VeObjToFile(const TOBJStates& CS, std::string& FileName, int Width);

void VeBmpCreate();
void VeBmpFree();
// The current direction's / every direction's source empty, display copy white, placement default.
void VeBmpInit();
void VeBmpInitAll();

// --- Editing ---
// The handle at the pane pixel: 0..7 the handles (at the edges XOffset, XOffset + XSize, YOffset,
// YOffset + YSize and their middles, whatever the sizes' signs), 8 inside the rectangle, -1 none.
int VeBmpCheck1(float X, float Y);
void VeBMPCusrsorSet(int Handle, QWidget* Control);
void VeBMPEditHover(QWidget* Control, float X, float Y);
void VeBMPEditDown(QWidget* Control, float X, float Y);
// Places the rectangle for the mouse at (X, Y), from the placement at the press and the mouse's
// travel since: along each axis a handle names, its edge follows the mouse and the opposite edge
// stays (across it the picture turns mirrored); the inside moves the whole rectangle, keeping its
// size. A moving edge stops where the offset or the size reaches its limit, the other edge still
// staying put. A press that reached both edges of an axis moves the one on the side the mouse
// goes; a collapsed axis (size 0) keeps its offset: widened to the right (down) it comes the
// right way round, to the left (up) mirrored. Then TxOfCheck.
void VeBMPEditDrag(QWidget* Control, float X, float Y);
void VeBMPEditUp();
void VeBmpEditKey(bool Ctrl, double dx, double dy);
// The range of a placement's values, one for the pane's edits and the placement boxes, so that
// neither undoes what the other made: offsets within -5..5, sizes within -10..10 (a negative size
// mirrors the picture inside its frame).
constexpr double kPlacementOffsetLimit = 5;
constexpr double kPlacementSizeLimit = 10;
// Holds the current direction's placement within that range.
void TxOfCheck();
void VeBMPMoveDown(float X, float Y);
void VeBMPMoveDrag(float X, float Y);
