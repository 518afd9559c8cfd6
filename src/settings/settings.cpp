#include "settings/settings.h"

// Every variable with its initial value, listed once for the definitions and for the reset.
#define VELUNE_SETTING_VARIABLES(X) \
  X(int, TxWidth, 512)              \
  X(bool, MeshTexure, true)         \
  X(bool, FullBright, true)         \
  X(double, RotateX, 0)             \
  X(double, RotateY, 0)             \
  X(double, RotateZ, 0)             \
  X(double, PreViewZoom, 1.02)      \
  X(int, VeDir, 0)                  \
  X(double, Ka, 0.9)                \
  X(double, Kd, 0.3)                \
  X(double, Ks, 0.1)                \
  X(double, Kp, 0)                  \
  X(int, ShadingType, 2)            \
  X(int, LightingType, 1)           \
  X(int, SelfShadow, 100)           \
  X(int, BakeType, 0)               \
  X(bool, FileOverWrite, false)     \
  X(bool, useDirect2D, false)       \
  X(double, EditScaleFactor, 1.15)  \
  X(double, EditScaleMax, 2040.0)   \
  X(double, EditScaleMin, 127.5)    \
  X(int, VeObjWidth, 128)           \
  X(int, DepthMapWidth, 1024)       \
  X(bool, isLensLight, false)       \
  X(float, SumiLine, 1.0f)          \
  X(float, SumiArea, 0.5f)          \
  X(float, SumiStrength, 0.5f)      \
  X(float, SumiEdge, 0.75f)         \
  X(float, SumiBlack, 0.8f)         \
  X(float, SumiWhite, 1.0f)         \
  X(int, AOValue, 0)                \
  X(int, AOWidth, 25)               \
  X(int, AOParticle, 25)            \
  X(bool, MaximizedWindow, false)   \
  X(bool, ShadowSide, false)        \
  X(std::uint8_t, ObjKind, 2)       \
  X(TViewDirection, CurrentViewDirection, TViewDirection{})

// Constant initialisation: the values are in place before any other file's start-up code runs.
// (PreViewZoom starts below its range on purpose; the first clamp makes it 1.1.)
#define VELUNE_DEFINE(type, name, initial) type name = initial;
VELUNE_SETTING_VARIABLES(VELUNE_DEFINE)
#undef VELUNE_DEFINE

const TViewDirection ViewDirectionTable[6] = {
    {{0, 2, 1}, {+1, -1, -1}},  // front
    {{1, 2, 0}, {+1, -1, +1}},  // right
    {{0, 1, 2}, {+1, +1, -1}},  // bottom
    {{0, 2, 1}, {-1, -1, +1}},  // back
    {{1, 2, 0}, {-1, -1, -1}},  // left
    {{0, 1, 2}, {+1, -1, +1}},  // top
};

void ResetSettingsToDefaults() {
#define VELUNE_RESET(type, name, initial) name = initial;
  VELUNE_SETTING_VARIABLES(VELUNE_RESET)
#undef VELUNE_RESET
}

namespace {

// "V < Min" written as "not V >= Min", so that a NaN counts as too small and becomes Min.
template <class T>
void Clamp(T& V, T Min, T Max) {
  if (!(V >= Min)) V = Min;
  if (V > Max) V = Max;
}

}  // namespace

void RgI(int& V, int Min, int Max) { Clamp(V, Min, Max); }
void RgR(float& V, float Min, float Max) { Clamp(V, Min, Max); }
void RgD(double& V, double Min, double Max) { Clamp(V, Min, Max); }

void RegCheck() {
  RgD(RotateX, -180, 180);
  RgD(RotateY, -180, 180);
  RgD(RotateZ, -180, 180);
  RgD(PreViewZoom, 1.1, 1.5);
  RgI(VeDir, 0, 5);
  CurrentViewDirection = ViewDirectionTable[VeDir];
  if (TxWidth != 1024 && TxWidth != 2048) TxWidth = 512;
  RgD(EditScaleFactor, 1.0, 2.0);
  RgD(EditScaleMax, 1530.0, 2677.5);
  RgD(EditScaleMin, 127.5, 382.5);
  RgD(Ka, 0, 1);
  RgD(Kd, 0, 1);
  RgD(Ks, 0, 1);
  RgD(Kp, 0, 50);
  RgI(BakeType, 0, 1);
  RgI(VeObjWidth, 128, 1024);
  RgI(DepthMapWidth, 512, 2048);
  RgI(ShadingType, 0, 3);
  RgI(LightingType, 0, 3);
  RgI(SelfShadow, 0, 100);
  RgI(AOValue, 0, 100);
  RgI(AOWidth, 1, 100);
  RgI(AOParticle, 1, 100);
  RgR(SumiLine, 1.0f, 10.0f);
  RgR(SumiArea, 0, 1);
  RgR(SumiStrength, 0, 1);
  RgR(SumiEdge, 0, 1);
  RgR(SumiBlack, 0, 1);
  RgR(SumiWhite, 0, 1);
}
