#include "ui/render_list.h"

#include <gtest/gtest.h>

namespace {

// Normalised device coordinates of a scene point (x right, y up, -1..1).
QVector3D Project(const TRenderList& list, QVector3D p) {
  const QVector4D clip = list.Projection * list.View * QVector4D(p, 1);
  return clip.toVector3D() / clip.w();
}

struct Scene {
  TDummy root;
  TCamera* camera = root.AddNew<TCamera>();
  Scene() { camera->Position = {0, 0, -5}; }
};

TEST(RenderList, CameraLooksAlongItsZWithMinusYUp) {
  Scene s;
  const TRenderList list = BuildRenderList(s.root, s.camera, 4.0f / 3.0f);
  ASSERT_TRUE(list.HasCamera);
  EXPECT_NEAR(Project(list, {0, 0, 0}).x(), 0, 1e-6);
  EXPECT_NEAR(Project(list, {0, 0, 0}).y(), 0, 1e-6);
  EXPECT_GT(Project(list, {1, 0, 0}).x(), 0.1);   // +x to the right
  EXPECT_GT(Project(list, {0, -1, 0}).y(), 0.1);  // -y up
  // 45 degrees vertically: a point at half the height's tangent sits on the top edge.
  EXPECT_NEAR(Project(list, {0, -5 * float(std::tan(22.5 * M_PI / 180)), 0}).y(), 1, 1e-5);
  EXPECT_EQ(list.EyePosition, QVector3D(0, 0, -5));
}

TEST(RenderList, CameraRigTurnsTheView) {
  TDummy root;
  TDummy* yaw = root.AddNew<TDummy>();
  TCamera* camera = yaw->AddNew<TCamera>();
  camera->Position = {0, 0, -5};
  yaw->RotationAngle.Y = 90;
  const TRenderList list = BuildRenderList(root, camera, 1);
  EXPECT_NEAR(list.EyePosition.x(), -5, 1e-5);  // the camera went round to -x
  EXPECT_NEAR(list.EyePosition.z(), 0, 1e-5);
  EXPECT_NEAR(Project(list, {0, 0, 0}).x(), 0, 1e-6);
}

TEST(RenderList, LightLightsWhatFacesItsOwnZ) {
  Scene s;
  TDummy* rig = s.root.AddNew<TDummy>();
  TLight* light = rig->AddNew<TLight>();
  light->Position = {0, 0, 10};
  light->RotationAngle.Y = 180;
  light->Color = 0xFF804020;
  const TRenderList list = BuildRenderList(s.root, s.camera, 1);
  ASSERT_TRUE(list.HasLight);
  EXPECT_NEAR(list.LightDirection.x(), 0, 1e-6);
  EXPECT_NEAR(list.LightDirection.z(), -1, 1e-6);  // towards the camera's side
  EXPECT_NEAR(list.LightColor.x(), 128 / 255.0f, 1e-6);
  rig->RotationAngle.X = 90;  // pitched about x: -z turns to +y, what faces down is lit
  EXPECT_NEAR(BuildRenderList(s.root, s.camera, 1).LightDirection.y(), 1, 1e-6);
  light->Visible = false;
  EXPECT_FALSE(BuildRenderList(s.root, s.camera, 1).HasLight);
}

TEST(RenderList, HiddenParentsHideChildrenButKeepThemAlive) {
  Scene s;
  TDummy* holder = s.root.AddNew<TDummy>();
  TMesh* mesh = holder->AddNew<TMesh>();
  mesh->Data.VertexBuffer.resize(3);
  mesh->Data.IndexBuffer.SetLength(3, 3);
  TTextureMaterialSource outside;  // not in the tree, but in use
  mesh->MaterialSource = &outside;
  EXPECT_EQ(BuildRenderList(s.root, s.camera, 1).Opaque.size(), 1u);
  holder->Visible = false;
  const TRenderList list = BuildRenderList(s.root, s.camera, 1);
  EXPECT_TRUE(list.Opaque.empty());
  EXPECT_TRUE(list.LiveIds.count(mesh->Id()));
  EXPECT_TRUE(list.LiveIds.count(outside.Id()));
  // Without a camera nothing is drawn, but the live objects are known.
  const TRenderList blind = BuildRenderList(s.root, nullptr, 1);
  EXPECT_FALSE(blind.HasCamera);
  EXPECT_TRUE(blind.LiveIds.count(mesh->Id()));
}

TEST(RenderList, OpacityMultipliesDownAndTranslucentItemsGoFarToNear) {
  Scene s;
  TDummy* half = s.root.AddNew<TDummy>();
  half->Opacity = 0.5f;
  TMesh* mesh = half->AddNew<TMesh>();
  mesh->Data.VertexBuffer.resize(3);
  mesh->Data.IndexBuffer.SetLength(3, 3);
  mesh->Position.Z = -2;  // nearer than the planes
  TPlane* near_plane = s.root.AddNew<TPlane>();
  TPlane* far_plane = s.root.AddNew<TPlane>();
  far_plane->Position.Z = 3;
  far_plane->Width = 4;
  const TRenderList list = BuildRenderList(s.root, s.camera, 1);
  EXPECT_TRUE(list.Opaque.empty());
  ASSERT_EQ(list.Translucent.size(), 3u);
  EXPECT_EQ(list.Translucent[0].Object, far_plane);
  EXPECT_EQ(list.Translucent[1].Object, near_plane);
  EXPECT_EQ(list.Translucent[2].Object, mesh);
  EXPECT_FLOAT_EQ(list.Translucent[2].Opacity, 0.5f);
  EXPECT_FLOAT_EQ(list.Translucent[0].EyeDepth, 8);
  // A plane's matrix carries its size.
  EXPECT_EQ(list.Translucent[0].Model.map(QVector3D(0.5f, 0.5f, 0)), QVector3D(2, 0.5f, 3));
}

TEST(RenderList, StrokeCubeIsTwelveEdges) {
  Scene s;
  TStrokeCube* cube = s.root.AddNew<TStrokeCube>();
  cube->Width = 2;
  cube->Height = 4;
  cube->Depth = 6;
  cube->Position = {10, 0, 0};
  cube->Color = 0x80FF0000;
  cube->Opacity = 0.5f;
  const TRenderList list = BuildRenderList(s.root, s.camera, 1);
  ASSERT_EQ(list.Lines.size(), 24u);
  for (const TLineVertex& v : list.Lines) {
    EXPECT_EQ(std::abs(v.Position[0] - 10), 1);
    EXPECT_EQ(std::abs(v.Position[1]), 2);
    EXPECT_EQ(std::abs(v.Position[2]), 3);
    EXPECT_NEAR(v.Color[3], 128 / 255.0f * 0.5f, 1e-6);  // alpha times opacity
    EXPECT_NEAR(v.Color[0], v.Color[3], 1e-6);          // premultiplied red
    EXPECT_EQ(v.Color[1], 0);
  }
  for (std::size_t i = 0; i < 24; i += 2) {  // each edge runs along one axis
    int differing = 0;
    for (int a = 0; a < 3; ++a) differing += list.Lines[i].Position[a] != list.Lines[i + 1].Position[a];
    EXPECT_EQ(differing, 1);
  }
}

TEST(RenderList, GridLinesEveryMarksFromTheCentre) {
  Scene s;
  TGrid3D* axis = s.root.AddNew<TGrid3D>();  // as the viewport's axis lines: 0.001 by 2
  axis->Width = 0.001f;
  axis->Height = 2;
  axis->Marks = 1;
  axis->Position.Y = -1;
  TRenderList list = BuildRenderList(s.root, s.camera, 1);
  ASSERT_EQ(list.Lines.size(), 2u * (1 + 3));  // the centre line up and down, three across
  EXPECT_FLOAT_EQ(list.Lines[0].Position[1], -2);
  EXPECT_FLOAT_EQ(list.Lines[1].Position[1], 0);
  EXPECT_FLOAT_EQ(list.Lines[0].Position[0], 0);

  axis->Width = 4;
  axis->Marks = 0.5f;
  EXPECT_EQ(BuildRenderList(s.root, s.camera, 1).Lines.size(), 2u * (9 + 5));
  axis->Marks = 0;  // only the centre lines
  EXPECT_EQ(BuildRenderList(s.root, s.camera, 1).Lines.size(), 4u);
  axis->Marks = 1e-9f;  // held to a bounded count
  EXPECT_EQ(BuildRenderList(s.root, s.camera, 1).Lines.size(), 2u * 2 * (2 * kMaxGridLinesPerSide + 1));
}

}  // namespace
