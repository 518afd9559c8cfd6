/*
 * Checks that CreateMainScene builds the main window's scene graph with the listed parents,
 * colours, sizes and placements, and that its renders look right. The first test reads values
 * straight from the scene and derives the light's direction from a render list. The
 * MainScenePicture fixture renders into a 200 x 150 viewport. It resets settings before building
 * the scene and empties Dummy1, frees textures and resets settings again afterwards, so no test's
 * state reaches the next. Picture tests compare a render with a stored reference, then sample
 * single pixels at projected scene points.
 */
#include "app/main_scene.h"

#include <gtest/gtest.h>

#include "bake/texture_set.h"
#include "settings/settings.h"
#include "scene_picture.h"
#include "ui/picture_compare.h"
#include "ui/render_list.h"
#include "ui/viewport_meshes.h"

namespace {

// One tolerance shared by every reference comparison in this file.
constexpr TPictureTolerance kTolerance{16, 0.01};

// Each coordinate is compared within gtest's float tolerance, so values such as 0.001 or 0.25 pass
// after float arithmetic.
void ExpectPoint(const TPoint3D& p, float x, float y, float z) {
  EXPECT_FLOAT_EQ(p.X, x);
  EXPECT_FLOAT_EQ(p.Y, y);
  EXPECT_FLOAT_EQ(p.Z, z);
}

TEST(MainScene, HasEveryObjectOfTheTableWithItsValues) {
  TViewport3D view;
  const TMainScene s = CreateMainScene(view);
  TDummy& root = view.Root();
  EXPECT_EQ(view.Camera, s.Camera1);
  EXPECT_EQ(view.Color, 0xFFC0C0C0u);

  EXPECT_EQ(s.Dummy1->Parent(), &root);
  EXPECT_EQ(s.Cube1->Parent(), s.Dummy1);
  EXPECT_EQ(s.Cube1->Color, 0xFFFFFFFFu);
  EXPECT_EQ(s.Cube1->Width, 2);
  EXPECT_EQ(s.Cube1->Height, 2);
  EXPECT_EQ(s.Cube1->Depth, 2);
  EXPECT_FALSE(s.Cube1->HitTest);

  // Grids come in pairs on opposite faces of the 2-unit cube, one with a brighter line colour and
  // one with a darker one; a 90 degree turn about X or Z stands a grid across the z or x axis.
  const struct {
    TGrid3D* grid;
    TAlphaColor colour;
    TPoint3D position, rotation;
  } grids[] = {
      {s.Grid3D1, 0xFF2222FF, {0, -1, 0}, {0, 0, 0}}, {s.Grid3D4, 0xFF000022, {0, 1, 0}, {0, 0, 0}},
      {s.Grid3D2, 0xFF00FF00, {0, 0, 1}, {90, 0, 0}}, {s.Grid3D5, 0xFF002200, {0, 0, -1}, {90, 0, 0}},
      {s.Grid3D3, 0xFFFF0000, {1, 0, 0}, {0, 0, 90}}, {s.Grid3D6, 0xFF220000, {-1, 0, 0}, {0, 0, 90}},
  };
  for (const auto& g : grids) {
    // The colour labels any failure, since the six grids otherwise look alike in the output.
    SCOPED_TRACE(g.colour);
    EXPECT_EQ(g.grid->Parent(), s.Dummy1);
    EXPECT_EQ(g.grid->LineColor, g.colour);
    ExpectPoint(g.grid->Position, g.position.X, g.position.Y, g.position.Z);
    ExpectPoint(g.grid->RotationAngle, g.rotation.X, g.rotation.Y, g.rotation.Z);
    EXPECT_FLOAT_EQ(g.grid->Width, 0.001f);
    EXPECT_FLOAT_EQ(g.grid->Depth, 0.001f);
    EXPECT_EQ(g.grid->Height, 2);
    EXPECT_EQ(g.grid->Marks, 1);
    EXPECT_EQ(g.grid->Frequency, 128);
    EXPECT_FLOAT_EQ(g.grid->Opacity, 0.8f);
    EXPECT_TRUE(g.grid->TwoSide);
    EXPECT_FALSE(g.grid->HitTest);
  }

  EXPECT_EQ(s.DummyY->Parent(), &root);
  EXPECT_EQ(s.DummyX->Parent(), s.DummyY);
  EXPECT_EQ(s.Camera1->Parent(), s.DummyX);
  EXPECT_EQ(s.Camera1->AngleOfView, 45);
  ExpectPoint(s.Camera1->Position, 0, 0, -5);

  EXPECT_EQ(s.DummyLY->Parent(), &root);
  EXPECT_EQ(s.DummyLX->Parent(), s.DummyLY);
  EXPECT_EQ(s.Light1->Parent(), s.DummyLX);
  EXPECT_EQ(s.Light1->Color, 0xFFFFFFFFu);
  ExpectPoint(s.Light1->Position, 0, 0, 10);
  ExpectPoint(s.Light1->RotationAngle, 0, 180, 0);
  EXPECT_EQ(s.LightCube1->Parent(), s.DummyLX);
  EXPECT_EQ(s.LightCube1->Color, 0xFFFFFF00u);
  ExpectPoint(s.LightCube1->Position, 0, 0, -5);
  ExpectPoint(s.LightCube1->Scale, 0.25f, 0.25f, 2);
  EXPECT_FALSE(s.LightCube1->HitTest);

  EXPECT_EQ(s.Dummy2->Parent(), &root);
  EXPECT_EQ(s.Plane1->Parent(), s.Dummy2);
  EXPECT_EQ(s.Plane1->Width, 2);
  EXPECT_EQ(s.Plane1->Height, 2);
  EXPECT_FLOAT_EQ(s.Plane1->Depth, 0.001f);
  ExpectPoint(s.Plane1->Position, 0, 0, 1);
  EXPECT_FLOAT_EQ(s.Plane1->Opacity, 0.5f);
  EXPECT_FALSE(s.Plane1->HitTest);
  EXPECT_EQ(s.Plane1->MaterialSource, s.PlaneTextureMaterialSource);
  EXPECT_EQ(s.PlaneTextureMaterialSource->Parent(), &root);

  // The light comes from the marker's side: rays travel from the camera's side to the model.
  const TRenderList list = BuildRenderList(root, s.Camera1, 1);
  EXPECT_NEAR(list.LightDirection.z(), -1, 1e-6);
  // Under DummyLX with no turns applied, the marker keeps its local z of -5, the same z as the
  // camera's start position.
  EXPECT_NEAR(s.LightCube1->AbsolutePosition().Z, -5, 1e-6);
}

// The main window's scene in a 200 x 150 viewport, with the default sphere as its model.
class MainScenePicture : public ::testing::Test {
 protected:
  // Settings go back to defaults before the scene is built, so values left by other tests cannot
  // change the render.
  void SetUp() override {
    ResetSettingsToDefaults();
    view.resize(200, 150);
    s = CreateMainScene(view);
    // Without an OpenGL view every picture comparison is meaningless, so the test stops here and
    // prints the view's own reason.
    ASSERT_TRUE(view.HasOpenGL()) << view.Message().toStdString();
  }
  // The fixture hands Dummy1 an empty model, so no mesh from ShowSphere stays attached once the
  // view is destroyed.
  void TearDown() override {
    CSToDummyCube(TOBJStates{}, *s.Dummy1);
    TxFree();
    ResetSettingsToDefaults();
  }
  // Order matters: the model must be in Dummy1 and its textures created before its UV profiles are
  // built and given to the cube.
  void ShowSphere() {
    CSReset(S, nullptr);
    CSToDummyCube(S, *s.Dummy1);
    TxCreate(S.Count);
    TUVProfs profs;
    UVProfsSet(S, profs);
    TxToDummyCube(profs);
  }
  // Projects a point in scene coordinates through Camera1 onto a pixel of this 200 x 150 view.
  QPoint PixelOf(QVector3D p) { return ScenePixel(view, s.Camera1, p); }

  TViewport3D view;
  TMainScene s;
  TOBJStates S;
};

TEST_F(MainScenePicture, AtTheStart) {
  ShowSphere();
  const QImage image = view.RenderToImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(MatchesReference(image, "main_scene_start", kTolerance));
  // The axis lines leave the sphere to the right (red, model +x) and upwards (blue, model +z).
  EXPECT_TRUE(NearColour(image, PixelOf({1.5f, 0, 0}), OverSilver(0xFFFF0000, 0.8)));
  EXPECT_TRUE(NearColour(image, PixelOf({0, -1.5f, 0}), OverSilver(0xFF2222FF, 0.8)));
}

TEST_F(MainScenePicture, AxisLinesHaveTheirColours) {
  s.Plane1->Visible = false;  // as on the shadow side
  s.DummyY->RotationAngle.Y = 30;
  s.DummyX->RotationAngle.X = -25;
  const QImage image = view.RenderToImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(MatchesReference(image, "main_scene_axes", kTolerance));
  // Model x, y, z are viewport x, z, -y; bright on the positive half axes, dark on the negative.
  const struct {
    QVector3D at;
    TAlphaColor colour;
  } axes[] = {
      {{1.5f, 0, 0}, 0xFFFF0000}, {{-1.5f, 0, 0}, 0xFF220000}, {{0, 0, 1.5f}, 0xFF00FF00},
      {{0, 0, -1.5f}, 0xFF002200}, {{0, -1.5f, 0}, 0xFF2222FF}, {{0, 1.5f, 0}, 0xFF000022},
  };
  for (const auto& a : axes)
    EXPECT_TRUE(NearColour(image, PixelOf(a.at), OverSilver(a.colour, 0.8)))
        << std::hex << a.colour << " at " << PixelOf(a.at).x() << "," << PixelOf(a.at).y();
}

TEST_F(MainScenePicture, PlaneLiesHalfTransparentBehindTheModel) {
  ShowSphere();
  s.Plane1->Visible = false;
  // A render with the plane hidden, kept so that pixels on the model can be compared with one
  // where the plane shows.
  const QImage without = view.RenderToImage().convertToFormat(QImage::Format_RGB32);
  s.Plane1->Visible = true;
  // A blue source image placed at (-1.5, -1.5) with size 3 x 3, as the placement plane shows it.
  Bitmap source(64, 64);
  source.Clear(0xFF0000FFu);
  s.PlaneTextureMaterialSource->SetTexture(source);
  // The plane stays centred at z = 1, so its size of 3 spans -1.5 to 1.5 on both axes.
  s.Plane1->Width = s.Plane1->Height = 3;
  const QImage image = view.RenderToImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(MatchesReference(image, "main_scene_plane", kTolerance));
  // Beside the model the plane shows at half over the background; the model stays in front.
  EXPECT_TRUE(NearColour(image, PixelOf({1.3f, 0.2f, 1}), qRgb(96, 96, 224)));
  EXPECT_TRUE(NearColour(image, PixelOf({-0.4f, -1.3f, 1}), qRgb(96, 96, 224)));
  // The view's centre pixel lies on the sphere, so a match there shows the plane is drawn behind
  // the model.
  EXPECT_EQ(image.pixel(100, 75), without.pixel(100, 75));
  EXPECT_EQ(image.pixel(PixelOf({0.3f, 0.3f, 0})), without.pixel(PixelOf({0.3f, 0.3f, 0})));
}

}  // namespace
