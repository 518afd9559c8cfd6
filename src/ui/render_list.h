#pragma once
// What one frame of the viewport draws, read from the scene (scene.h) without touching OpenGL:
// the camera's matrices, the light, the meshes and planes with their absolute matrices and
// opacities in drawing order, and the line segments of wire cubes and grids.
//
// Drawing order: opaque meshes first, then the lines, then the half-transparent meshes and every
// plane from the farthest to the nearest (by the eye distance of their origin), so that these
// blend over what lies behind them.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <QMatrix4x4>

#include "ui/scene.h"

// Near and far clipping distances of the camera.
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 1000.0f;

struct TRenderItem {
  const TControl3D* Object = nullptr;  // a TMesh or a TPlane
  QMatrix4x4 Model;                    // scene := Model * local (a plane's size included)
  float Opacity = 1;                   // the object's opacity times its parents'
  float EyeDepth = 0;                  // distance of the origin in front of the camera
};

struct TLineVertex {
  float Position[3];  // scene coordinates
  float Color[4];     // premultiplied by its alpha, the opacity included
};

struct TRenderList {
  bool HasCamera = false;
  QMatrix4x4 View;        // scene to OpenGL eye coordinates (x right, y up, looking along -z)
  QMatrix4x4 Projection;  // eye to clip coordinates
  QVector3D EyePosition;  // the camera's origin in scene coordinates

  bool HasLight = false;
  QVector3D LightDirection;  // unit vector in scene coordinates: lit surfaces face this way
  QVector3D LightColor;      // 0..1

  std::vector<TRenderItem> Opaque;
  std::vector<TLineVertex> Lines;  // pairs of end points
  std::vector<TRenderItem> Translucent;

  // Every object of the tree, visible or not, and every material source a mesh or plane uses:
  // GPU copies of anything else belong to objects that are gone.
  std::unordered_set<std::uint64_t> LiveIds;
};

// Reads the tree under root as the camera sees it on a viewport of the given aspect (width over
// height). Hidden objects hide their children. Without a camera only LiveIds is filled. The first
// visible light lights the scene.
TRenderList BuildRenderList(const TFmxObject& root, const TCamera* camera, float aspect);

// The matrix as Qt's type (both column-major).
QMatrix4x4 ToQMatrix(const TMatrix3D& m);

// Grids draw at most this many lines each way from the centre.
constexpr int kMaxGridLinesPerSide = 10000;
