#include "ui/scene.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const TPoint3D& p, float x, float y, float z) {
  EXPECT_NEAR(p.X, x, 1e-5f);
  EXPECT_NEAR(p.Y, y, 1e-5f);
  EXPECT_NEAR(p.Z, z, 1e-5f);
}

// Counts its own instances, to see that freeing a parent frees its children.
struct Counted : TControl3D {
  static int live;
  Counted() { ++live; }
  ~Counted() override { --live; }
};
int Counted::live = 0;

TEST(Scene, AbsolutePositionsFollowTheParentsRotations) {
  // A camera rig: yaw dummy, pitch dummy, camera 5 units in front.
  TDummy root;
  auto* yaw = root.AddNew<TDummy>();
  auto* pitch = yaw->AddNew<TDummy>();
  auto* camera = pitch->AddNew<TCamera>();
  camera->Position.Z = -5;
  ExpectNear(camera->AbsolutePosition(), 0, 0, -5);
  yaw->RotationAngle.Y = 90;  // right-handed about y: -z turns to -x
  ExpectNear(camera->AbsolutePosition(), -5, 0, 0);
  yaw->RotationAngle.Y = 0;
  pitch->RotationAngle.X = -30;  // about x: -z turns towards -y (up)
  ExpectNear(camera->AbsolutePosition(), 0, -2.5f, -4.3301270f);
}

TEST(Scene, RotationsApplyAboutXThenYThenZ) {
  TDummy d;
  d.RotationAngle = {90, 90, 0};
  // (0, 1, 0) about x by 90 -> (0, 0, 1); then about y by 90 -> (1, 0, 0).
  ExpectNear(TransformPoint(d.LocalMatrix(), {0, 1, 0}), 1, 0, 0);
}

TEST(Scene, ScaleThenRotationThenPosition) {
  TDummy d;
  d.Scale = {2, 1, 1};
  d.RotationAngle = {0, 0, 90};
  d.Position = {10, 0, 0};
  // (1, 0, 0) scaled to (2, 0, 0), about z by 90 -> (0, 2, 0), moved -> (10, 2, 0).
  ExpectNear(TransformPoint(d.LocalMatrix(), {1, 0, 0}), 10, 2, 0);
}

TEST(Scene, ParentsOwnTheirChildren) {
  {
    TDummy root;
    auto* a = root.AddNew<Counted>();
    a->AddNew<Counted>();
    root.AddNew<Counted>();
    EXPECT_EQ(Counted::live, 3);
    root.RemoveChild(a);
    EXPECT_EQ(Counted::live, 1);
    root.RemoveChild(a);  // no longer a child: ignored
    EXPECT_EQ(Counted::live, 1);
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(Scene, IdsAreNeverReused) {
  TDummy root;
  const auto first = root.AddNew<TDummy>()->Id();
  root.RemoveChild(root.Children().front().get());
  EXPECT_NE(root.AddNew<TDummy>()->Id(), first);
}

TEST(Scene, IndexBuffersWidenWhenSixteenBitsCannotAddressTheVertices) {
  TIndexBuffer small;
  small.SetLength(3, 65536);
  EXPECT_EQ(small.Format(), TIndexBuffer::TIndexFormat::UInt16);
  small.Set(2, 65535);
  EXPECT_EQ(small.Get(2), 65535u);
  EXPECT_THROW(small.Set(3, 0), std::out_of_range);
  TIndexBuffer wide;
  wide.SetLength(3, 65537);
  EXPECT_EQ(wide.Format(), TIndexBuffer::TIndexFormat::UInt32);
  wide.Set(0, 65536);
  EXPECT_EQ(wide.Get(0), 65536u);
}

TEST(Scene, DataAndTextureVersionsAdvanceOncePerChange) {
  TMesh mesh;
  const auto v0 = mesh.DataVersion();
  mesh.BeginUpdate();
  mesh.BeginUpdate();
  mesh.EndUpdate();
  EXPECT_EQ(mesh.DataVersion(), v0);  // still inside the outer update
  mesh.EndUpdate();
  EXPECT_EQ(mesh.DataVersion(), v0 + 1);
  TTextureMaterialSource material;
  const auto t0 = material.TextureVersion();
  material.SetTexture(Bitmap(2, 2));
  EXPECT_EQ(material.TextureVersion(), t0 + 1);
  EXPECT_EQ(material.Texture().Width(), 2);
}

}  // namespace
