/*
 * Draws small scenes with TGLRenderer into a 64 x 48 offscreen framebuffer and checks pixel
 * colours and the renderer's counters. The checks cover uploads (once per change, never per
 * frame), cache release when objects leave the scene, face culling, the lit material's terms,
 * blending, texture orientation and repeat, lines, bad indices and the camera-less case. Each test
 * creates an OpenGL 3.3 core context and makes it current. It then binds the framebuffer before
 * Initialize, so the renderer's GPU objects live on that context. TearDown releases them while the
 * context is still current.
 */
#include "ui/gl_renderer.h"

#include <gtest/gtest.h>

#include <memory>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include "ui/test_models.h"
#include "support/quadrants.h"
#include "ui/viewport_meshes.h"

namespace {

constexpr int kW = 64, kH = 48;
// An opaque black background, so qRgb(0, 0, 0) at a pixel means nothing was drawn there.
constexpr TAlphaColor kBackground = 0xFF000000u;

// A one-colour texture of w x h pixels.
Bitmap Solid(int w, int h, TAlphaColor c) {
  Bitmap b(w, h);
  b.Clear(c);
  return b;
}

// 8 x 8 texels: top left red, top right green, bottom left blue, bottom right white.
Bitmap Quadrants() { return QuadrantBitmap(8, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu); }

// The renderer on a context of its own, drawing into a 64 x 48 framebuffer; camera at -5.
class GLRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QSurfaceFormat f;
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setDepthBufferSize(24);
    context.setFormat(f);
    ASSERT_TRUE(context.create()) << "OpenGL 3.3 core is needed for these tests (run under xvfb-run)";
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    // The depth buffer is needed for the checks where nearer surfaces hide lines and planes.
    fbo = std::make_unique<QOpenGLFramebufferObject>(kW, kH, QOpenGLFramebufferObject::CombinedDepthStencil);
    ASSERT_TRUE(fbo->bind());
    ASSERT_TRUE(renderer.Initialize()) << renderer.Error();
    camera = root.AddNew<TCamera>();
    camera->Position = {0, 0, -5};
  }
  void TearDown() override {
    // A SetUp that failed before making the context current created nothing to release.
    if (QOpenGLContext::currentContext() != &context) return;
    // Release runs before the framebuffer goes and before doneCurrent, so GL objects are deleted
    // on their own context.
    renderer.Release();
    fbo.reset();
    context.doneCurrent();
  }

  QImage Draw() {
    renderer.Render(root, camera, kBackground, kW, kH);
    // RGB32 drops alpha, so pixels compare directly against qRgb values.
    return fbo->toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRgb Centre() { return Draw().pixel(kW / 2, kH / 2); }

  // A mesh of the model's first group, as the viewport meshes are made.
  TMesh* AddMesh(const TOBJStates& S, TMaterialSource* material, TFmxObject* parent = nullptr) {
    // The parent lets a test put the mesh under a moved TDummy, which then carries it along.
    TMesh* m = (parent ? parent : &root)->AddNew<TMesh>();
    CSToMesh(S.CS[0], *m);
    m->MaterialSource = material;
    return m;
  }
  TLight* AddLight(float yaw) {
    TLight* l = root.AddNew<TLight>();
    l->RotationAngle.Y = yaw;
    return l;
  }

  QOpenGLContext context;
  QOffscreenSurface surface;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  TGLRenderer renderer;
  TDummy root;
  TCamera* camera = nullptr;
};

TEST_F(GLRendererTest, UploadsEachChangeOnceAndNeverPerFrame) {
  auto* material = root.AddNew<TTextureMaterialSource>();
  material->SetTexture(Solid(2, 2, 0xFFFF0000u));
  TMesh* a = AddMesh(FacingSquare(), material);
  // Two meshes share one material, so the counters expect two mesh uploads but only one texture
  // upload. The second Draw adds nothing to either.
  AddMesh(FacingSquare(), material);  // shares the texture
  Draw();
  Draw();
  EXPECT_EQ(renderer.Stats().MeshUploads, 2u);
  EXPECT_EQ(renderer.Stats().TextureUploads, 1u);
  material->SetTexture(Solid(2, 2, 0xFF00FF00u));
  Draw();
  Draw();
  EXPECT_EQ(renderer.Stats().TextureUploads, 2u);
  EXPECT_EQ(qGreen(Centre()), 255);
  // Changing one vertex between BeginUpdate and EndUpdate uploads that mesh once more, so the
  // count goes from 2 to 3.
  a->BeginUpdate();
  a->Data.VertexBuffer[0].Position[0] = 0.5f;
  a->EndUpdate();
  Draw();
  Draw();
  EXPECT_EQ(renderer.Stats().MeshUploads, 3u);
}

TEST_F(GLRendererTest, ReleasesWhatLeftTheScene) {
  auto* material = root.AddNew<TTextureMaterialSource>();
  material->SetTexture(Solid(2, 2, 0xFFFF0000u));
  TMesh* mesh = AddMesh(FacingSquare(), material);
  Draw();
  EXPECT_EQ(renderer.Stats().CachedMeshes, 1u);
  EXPECT_EQ(renderer.Stats().CachedTextures, 1u);
  mesh->Visible = false;  // hidden is not gone
  Draw();
  EXPECT_EQ(renderer.Stats().CachedMeshes, 1u);
  // After the mesh and the material are removed, the next draw (inside Centre) empties both
  // caches.
  root.RemoveChild(mesh);
  root.RemoveChild(material);
  EXPECT_EQ(Centre(), qRgb(0, 0, 0));
  EXPECT_EQ(renderer.Stats().CachedMeshes, 0u);
  EXPECT_EQ(renderer.Stats().CachedTextures, 0u);
}

TEST_F(GLRendererTest, KnowsTheDriversTextureLimitWhileInitialized) {
  GLint driver = 0;
  context.functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driver);
  EXPECT_EQ(renderer.MaxTextureSize(), driver);
  // After Release, and on a renderer that was never initialized, the limit reads 0.
  renderer.Release();
  EXPECT_EQ(renderer.MaxTextureSize(), 0);
  EXPECT_EQ(TGLRenderer().MaxTextureSize(), 0);
}

TEST_F(GLRendererTest, EmptyTextureDrawsWhite) {
  // With no texture set, the material draws white. Setting an empty Bitmap brings the white back.
  auto* material = root.AddNew<TTextureMaterialSource>();
  AddMesh(FacingSquare(), material);
  EXPECT_EQ(Centre(), qRgb(255, 255, 255));
  material->SetTexture(Solid(1, 1, 0xFF0000FFu));
  EXPECT_EQ(Centre(), qRgb(0, 0, 255));
  material->SetTexture(Bitmap());
  EXPECT_EQ(Centre(), qRgb(255, 255, 255));
}

TEST_F(GLRendererTest, ShowsTheOutsideOfModelFacesAndCullsTheirBacks) {
  auto* material = root.AddNew<TTextureMaterialSource>();
  TOBJStates reversed = FacingSquare();
  // Swapping two corners reverses the winding, so the face points away from the camera and is
  // culled until TwoSide is set.
  for (TObjFace& f : reversed.CS[0].f) std::swap(f.v[1], f.v[2]);  // now facing away
  TMesh* back = AddMesh(reversed, material);
  EXPECT_EQ(Centre(), qRgb(0, 0, 0));
  back->TwoSide = true;
  EXPECT_EQ(Centre(), qRgb(255, 255, 255));
  root.RemoveChild(back);
  AddMesh(FacingSquare(), material);
  EXPECT_EQ(Centre(), qRgb(255, 255, 255));
  // From behind the front face is culled.
  camera->Position = {0, 0, 5};
  camera->RotationAngle.Y = 180;
  EXPECT_EQ(Centre(), qRgb(0, 0, 0));
}

TEST_F(GLRendererTest, LightTermsOfTheLitMaterial) {
  auto* lit = root.AddNew<TLightMaterialSource>();
  // 0x20 and 0x80 are 32 and 128 per channel. A straight-on light adds the full diffuse 128, and
  // one 60 degrees off adds cos 60 x 128 = 64.
  lit->Ambient = 0xFF202020;
  lit->Diffuse = 0xFF808080;
  lit->Specular = 0xFF000000;
  lit->Emissive = 0x00000000;
  AddMesh(FacingSquare(), lit);
  EXPECT_NEAR(qRed(Centre()), 32, 1);  // no light: ambient only
  TLight* light = AddLight(180);        // from the camera's side, straight on
  EXPECT_NEAR(qRed(Centre()), 32 + 128, 1);
  light->RotationAngle.Y = 120;  // 60 degrees off: half the diffuse light
  EXPECT_NEAR(qRed(Centre()), 32 + 64, 1);
  light->RotationAngle.Y = 0;  // from behind the face
  EXPECT_NEAR(qRed(Centre()), 32, 1);
  light->RotationAngle.Y = 180;
  light->Color = 0xFFFF0000;  // the light's colour filters the diffuse term
  // A pure red light passes none of the diffuse term's green, so green keeps only the ambient 32.
  EXPECT_NEAR(qGreen(Centre()), 32, 1);
  light->Color = 0xFFFFFFFF;
  lit->Ambient = 0xFF000000;
  lit->Diffuse = 0xFF000000;
  lit->Specular = 0xFF606060;  // straight reflection towards the eye: the whole specular colour
  EXPECT_NEAR(qRed(Centre()), 96, 1);
  lit->Specular = 0xFF000000;
  lit->Emissive = 0x00404040;
  // 0x40 is 64. The emissive colour adds to the result even though its alpha byte is 0.
  EXPECT_NEAR(qRed(Centre()), 64, 1);
  lit->SetTexture(Solid(1, 1, 0xFF00FF00u));  // the texture takes ambient and diffuse light only
  lit->Emissive = 0;
  lit->Ambient = 0xFF202020;
  lit->Diffuse = 0xFF808080;
  // The green texture has no red, so red is 0. Green is the texture's 255 scaled by ambient plus
  // diffuse, 32 + 128.
  EXPECT_EQ(qRed(Centre()), 0);
  EXPECT_NEAR(qGreen(Centre()), 32 + 128, 1);
}

TEST_F(GLRendererTest, HalfTransparentPlaneBlendsOverWhatIsBehindIt) {
  auto* red = root.AddNew<TTextureMaterialSource>();
  red->SetTexture(Solid(1, 1, 0xFFFF0000u));
  AddMesh(FacingSquare(), red);  // 2 x 2 at z = 0
  auto* white = root.AddNew<TTextureMaterialSource>();
  TPlane* plane = root.AddNew<TPlane>();
  plane->MaterialSource = white;
  plane->Width = plane->Height = 3;
  plane->Opacity = 0.5f;
  plane->Position.Z = -1;  // in front
  QImage image = Draw();
  // Half of white over the red square gives red 255 and green about 128.
  EXPECT_NEAR(qRed(image.pixel(kW / 2, kH / 2)), 255, 1);
  EXPECT_NEAR(qGreen(image.pixel(kW / 2, kH / 2)), 128, 1);
  plane->Position.Z = 1;  // behind: the square hides it, the background shows it at half
  image = Draw();
  EXPECT_EQ(image.pixel(kW / 2, kH / 2), qRgb(255, 0, 0));
  const QRgb beside = image.pixel(kW / 2 + 12, kH / 2);  // beyond the square, inside the plane
  // Half of white over the black background gives about 128 in each channel.
  EXPECT_NEAR(qRed(beside), 128, 1);
  EXPECT_NEAR(qBlue(beside), 128, 1);
  // The plane faces -z: seen from behind it is culled.
  camera->Position = {0, 0, 5};
  camera->RotationAngle.Y = 180;
  EXPECT_EQ(Draw().pixel(kW / 2 + 12, kH / 2), qRgb(0, 0, 0));
}

TEST_F(GLRendererTest, PlaneShowsItsTextureUpright) {
  auto* material = root.AddNew<TTextureMaterialSource>();
  material->SetTexture(Quadrants());
  TPlane* plane = root.AddNew<TPlane>();
  plane->MaterialSource = material;
  plane->Width = plane->Height = 4;
  const QImage image = Draw();
  // Points 6 pixels from the centre fall in the texture's top left, top right and bottom left
  // quadrants. This checks that the image is not flipped on either axis.
  EXPECT_EQ(image.pixel(kW / 2 - 6, kH / 2 - 6), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(kW / 2 + 6, kH / 2 - 6), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(kW / 2 - 6, kH / 2 + 6), qRgb(0, 0, 255));
}

TEST_F(GLRendererTest, ModelTexturesLieUprightAndRepeat) {
  auto* material = root.AddNew<TTextureMaterialSource>();
  material->SetTexture(Quadrants());
  TMesh* mesh = AddMesh(FacingSquare(), material);
  QImage image = Draw();
  EXPECT_EQ(image.pixel(kW / 2 - 5, kH / 2 - 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(kW / 2 + 5, kH / 2 - 5), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(kW / 2 - 5, kH / 2 + 5), qRgb(0, 0, 255));
  mesh->BeginUpdate();
  // With u running from 0 to 2, the texture repeats twice across the square. Its quarters from
  // left to right show red, green, red and green, and the pixels at -9, -3, 3 and 9 fall one in
  // each quarter.
  for (TMeshVertex& v : mesh->Data.VertexBuffer) v.TexCoord0[0] *= 2;  // u from 0 to 2
  mesh->EndUpdate();
  image = Draw();
  for (int x : {-9, 3}) EXPECT_EQ(image.pixel(kW / 2 + x, kH / 2 - 5), qRgb(255, 0, 0)) << x;
  for (int x : {-3, 9}) EXPECT_EQ(image.pixel(kW / 2 + x, kH / 2 - 5), qRgb(0, 255, 0)) << x;
}

TEST_F(GLRendererTest, LinesTakeTheirColourAndHideBehindSurfaces) {
  // With a width near 0 and a height of 2, the grid draws a single vertical line through the
  // centre.
  TGrid3D* grid = root.AddNew<TGrid3D>();  // one vertical line through the centre
  grid->Width = 0.001f;
  grid->Height = 2;
  grid->LineColor = 0xFF00FF00;
  QImage image = Draw();
  bool found = false;
  // The thin line may land on either of the two middle columns, so either one is accepted, 3 rows
  // below the centre.
  for (int x = kW / 2 - 1; x <= kW / 2; ++x) found = found || image.pixel(x, kH / 2 + 3) == qRgb(0, 255, 0);
  EXPECT_TRUE(found);
  grid->Opacity = 0.5f;
  image = Draw();
  found = false;
  // The line at half opacity over black gives green about 128.
  for (int x = kW / 2 - 1; x <= kW / 2; ++x) found = found || image.pixel(x, kH / 2 + 3) == qRgb(0, 128, 0);
  EXPECT_TRUE(found);
  auto* material = root.AddNew<TTextureMaterialSource>();
  material->SetTexture(Solid(1, 1, 0xFFFF0000u));
  TDummy* front = root.AddNew<TDummy>();
  front->Position.Z = -1;
  // The square sits under a TDummy at z = -1, in front of the line, so both middle columns show
  // the square's red.
  AddMesh(FacingSquare(), material, front);
  image = Draw();
  for (int x = kW / 2 - 1; x <= kW / 2; ++x) EXPECT_EQ(image.pixel(x, kH / 2 + 3), qRgb(255, 0, 0));
}

TEST_F(GLRendererTest, MeshWithIndicesPastItsVerticesIsNotDrawn) {
  auto* material = root.AddNew<TTextureMaterialSource>();
  TMesh* mesh = AddMesh(FacingSquare(), material);
  mesh->BeginUpdate();
  // An index of 100 points past the square's vertices, and the test expects no pixel of the mesh
  // at all.
  mesh->Data.IndexBuffer.Set(4, 100);
  mesh->EndUpdate();
  EXPECT_EQ(Centre(), qRgb(0, 0, 0));
}

TEST_F(GLRendererTest, WithoutCameraOnlyTheBackground) {
  AddMesh(FacingSquare(), root.AddNew<TTextureMaterialSource>());
  // With no camera, the renderer only clears to the given colour; 0xC0 is 192 in each channel.
  renderer.Render(root, nullptr, 0xFFC0C0C0u, kW, kH);
  const QImage image = fbo->toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image.pixel(kW / 2, kH / 2), qRgb(192, 192, 192));
  EXPECT_EQ(image.pixel(0, 0), qRgb(192, 192, 192));
}

}  // namespace
