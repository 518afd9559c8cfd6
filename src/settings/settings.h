#pragma once
// The process-wide settings: their initial values, ranges and clamping, and the view directions.
//
// The user interface thread writes these; every subsystem reads them directly. A bake worker reads
// them while the modal progress dialog blocks the user interface, so they are not locked.
#include <cstdint>

// --- Settings kept in "Setup.ini" (in the file's key order) ---
extern int TxWidth;              // texture side in texels: 512, 1024 or 2048
extern bool MeshTexure;          // draw the texture grid / add the PSD grid layer
extern bool FullBright;          // viewport uses the unlit texture material
extern double RotateX;           // model rotation in degrees, -180..180
extern double RotateY;
extern double RotateZ;
extern double PreViewZoom;       // file only, 1.1..1.5
extern int VeDir;                // current view direction 0..5
extern double Ka;                // ambient term 0..1
extern double Kd;                // diffuse coefficient 0..1 (roughness in Oren-Nayar)
extern double Ks;                // specular coefficient 0..1
extern double Kp;                // specular exponent 0..50
extern int ShadingType;          // 0 Flat, 1 Gouraud, 2 Phong, 3 Sumi
extern int LightingType;         // 0 Lambert, 1 Phong-Blinn, 2 Oren-Nayar, 3 Cook-Torrance
extern int SelfShadow;           // cast-shadow weight in percent 0..100
extern int BakeType;             // 0 Sunrays, 1 X-ray
extern bool FileOverWrite;       // saving may overwrite existing files
extern bool useDirect2D;         // file only, unused
extern double EditScaleFactor;   // source pane zoom step 1.0..2.0
extern double EditScaleMax;      // 1530.0..2677.5
extern double EditScaleMin;      // 127.5..382.5
extern int VeObjWidth;           // silhouette template size 128..1024
extern int DepthMapWidth;        // depth-map scale 512..2048
extern bool isLensLight;         // "Lens Light" check box between runs
extern float SumiLine;           // 1.0..10.0
extern float SumiArea;           // 0..1
extern float SumiStrength;       // 0..1
extern float SumiEdge;           // 0..1
extern float SumiBlack;          // 0..1
extern float SumiWhite;          // 0..1
extern int AOValue;              // ambient-occlusion weight in percent 0..100
extern int AOWidth;              // 1..100
extern int AOParticle;           // 1..100
extern bool MaximizedWindow;     // the main window opens maximised

// --- Shared state never stored ---
extern bool ShadowSide;          // the shadow layer (6) is selected instead of a view direction
extern std::uint8_t ObjKind;     // 0 sculpt map by "ZAREN PROJECT", 1 other sculpt map, 2 mesh/sphere

// One view direction: the model axes (0 x, 1 y, 2 z) of the pane's horizontal and vertical
// coordinates and of the depth, each with its sign.
struct TViewDirection {
  int Axis[3];
  double Sign[3];
};

// Indexed by VeDir: 0 front, 1 right, 2 bottom, 3 back, 4 left, 5 top.
extern const TViewDirection ViewDirectionTable[6];
// The row of VeDir; all zero until the first RegCheck.
extern TViewDirection CurrentViewDirection;

// Clamp V into [Min, Max]: first V < Min gives Min, then V > Max gives Max (NaN becomes Min).
void RgI(int& V, int Min, int Max);
void RgR(float& V, float Min, float Max);
void RgD(double& V, double Min, double Max);

// Forces every setting into its range, then copies ViewDirectionTable[VeDir] into
// CurrentViewDirection.
void RegCheck();

// Restores every variable above to its initial value (for tests and tools).
void ResetSettingsToDefaults();
