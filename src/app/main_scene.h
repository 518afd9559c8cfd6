#pragma once
// The main window's 3D scene: the model holder with the fitting cube and the six axis lines, the
// camera rig, the light rig with its marker, and the placement plane with its material.
//
// The meshes of the model are built under Dummy1 (viewport_meshes.h); the main window turns the
// rigs, places the plane and reads the camera's and the marker's positions.
#include "ui/scene.h"
#include "ui/viewport3d.h"

struct TMainScene {
  TDummy* Dummy1 = nullptr;        // model holder
  TStrokeCube* Cube1 = nullptr;    // the model's fitting cube
  TGrid3D* Grid3D1 = nullptr;      // +z of the model ($FF2222FF)
  TGrid3D* Grid3D4 = nullptr;      // -z
  TGrid3D* Grid3D2 = nullptr;      // +y (lime)
  TGrid3D* Grid3D5 = nullptr;      // -y
  TGrid3D* Grid3D3 = nullptr;      // +x (red)
  TGrid3D* Grid3D6 = nullptr;      // -x
  TDummy* DummyY = nullptr;        // camera yaw (rotation angle Y)
  TDummy* DummyX = nullptr;        // camera pitch (rotation angle X)
  TCamera* Camera1 = nullptr;
  TDummy* DummyLY = nullptr;       // light yaw
  TDummy* DummyLX = nullptr;       // light pitch
  TLight* Light1 = nullptr;
  TStrokeCube* LightCube1 = nullptr;  // the light marker
  TDummy* Dummy2 = nullptr;        // holder of the placement plane
  TPlane* Plane1 = nullptr;        // the placement plane
  TTextureMaterialSource* PlaneTextureMaterialSource = nullptr;
};

// Builds the scene under Viewport's root, makes Camera1 the view's camera and the background
// silver. The objects live as long as the viewport.
TMainScene CreateMainScene(TViewport3D& Viewport);
