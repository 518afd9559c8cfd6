/*
 * Builds the main window's 3D scene under the viewport's root and hands back pointers to its
 * objects in a TMainScene. Four holders hang from the root: Dummy1 with the wire cube and six axis
 * lines, DummyY over DummyX carrying the camera, DummyLY over DummyLX carrying the light and its
 * yellow marker, and Dummy2 with the half-transparent plane. The plane's material source is made
 * first, directly on the root, so the plane can point at it at the end.
 */
#include "app/main_scene.h"

namespace {

constexpr TAlphaColor kSilver = 0xFFC0C0C0;
constexpr TAlphaColor kWhite = 0xFFFFFFFF;
constexpr TAlphaColor kYellow = 0xFFFFFF00;
constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kLime = 0xFF00FF00;

// A thin line of length 2 from the centre along one half axis.
TGrid3D* AddAxisGrid(TDummy& parent, TAlphaColor color, TPoint3D position, TPoint3D rotation) {
  // Width and depth of 0.001 leave only a line; opacity 0.8 and no hit testing keep it a guide
  // that mouse picks pass through.
  auto* g = parent.AddNew<TGrid3D>();
  g->Width = 0.001f;
  g->Depth = 0.001f;
  g->Height = 2;
  g->Marks = 1;
  g->Frequency = 128;
  g->Opacity = 0.8f;
  g->TwoSide = true;
  g->HitTest = false;
  g->LineColor = color;
  g->Position = position;
  g->RotationAngle = rotation;
  return g;
}

}  // namespace

TMainScene CreateMainScene(TViewport3D& Viewport) {
  TDummy& root = Viewport.Root();
  TMainScene s;
  s.PlaneTextureMaterialSource = root.AddNew<TTextureMaterialSource>();

  s.Dummy1 = root.AddNew<TDummy>();
  s.Cube1 = s.Dummy1->AddNew<TStrokeCube>();
  s.Cube1->Color = kWhite;
  s.Cube1->Width = s.Cube1->Height = s.Cube1->Depth = 2;
  s.Cube1->HitTest = false;
  // The lines come in pairs on one axis, a bright one and a dark one on the opposite side: 1 and 4
  // unrotated, 2 and 5 turned 90 about X, 3 and 6 turned 90 about Z.
  s.Grid3D1 = AddAxisGrid(*s.Dummy1, 0xFF2222FF, {0, -1, 0}, {0, 0, 0});
  s.Grid3D4 = AddAxisGrid(*s.Dummy1, 0xFF000022, {0, 1, 0}, {0, 0, 0});
  s.Grid3D2 = AddAxisGrid(*s.Dummy1, kLime, {0, 0, 1}, {90, 0, 0});
  s.Grid3D5 = AddAxisGrid(*s.Dummy1, 0xFF002200, {0, 0, -1}, {90, 0, 0});
  s.Grid3D3 = AddAxisGrid(*s.Dummy1, kRed, {1, 0, 0}, {0, 0, 90});
  s.Grid3D6 = AddAxisGrid(*s.Dummy1, 0xFF220000, {-1, 0, 0}, {0, 0, 90});

  s.DummyY = root.AddNew<TDummy>();
  s.DummyX = s.DummyY->AddNew<TDummy>();
  s.Camera1 = s.DummyX->AddNew<TCamera>();
  s.Camera1->AngleOfView = 45;
  // The camera sits 5 units back on -z inside DummyX inside DummyY, and neither holder is moved,
  // so turning them swings the camera round the origin at a fixed distance.
  s.Camera1->Position = {0, 0, -5};

  s.DummyLY = root.AddNew<TDummy>();
  s.DummyLX = s.DummyLY->AddNew<TDummy>();
  s.Light1 = s.DummyLX->AddNew<TLight>();
  s.Light1->Color = kWhite;
  s.Light1->Position = {0, 0, 10};
  s.Light1->RotationAngle = {0, 180, 0};
  s.LightCube1 = s.DummyLX->AddNew<TStrokeCube>();
  s.LightCube1->Color = kYellow;
  s.LightCube1->Position = {0, 0, -5};
  // Scaled 0.25, 0.25, 2, the marker is a long thin box along its holder's z, like the light it
  // rides with.
  s.LightCube1->Scale = {0.25f, 0.25f, 2};
  s.LightCube1->HitTest = false;

  s.Dummy2 = root.AddNew<TDummy>();
  s.Plane1 = s.Dummy2->AddNew<TPlane>();
  s.Plane1->Width = 2;
  s.Plane1->Height = 2;
  s.Plane1->Depth = 0.001f;
  // At z = 1 the plane lies on the face of the 2-unit cube round the model.
  s.Plane1->Position = {0, 0, 1};
  s.Plane1->Opacity = 0.5f;
  s.Plane1->HitTest = false;
  s.Plane1->MaterialSource = s.PlaneTextureMaterialSource;

  Viewport.Color = kSilver;
  Viewport.Camera = s.Camera1;
  return s;
}
