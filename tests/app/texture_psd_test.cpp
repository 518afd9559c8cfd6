// A layered PSD saved with Texture > Grid on, through the real window: viewers and Texture > Open
// get the texture as saved, without the grid (which the file keeps as a layer of its own).
#include <QAction>
#include <QTest>

#include "app_fixture.h"
#include "imaging/bitmap_ex.h"
#include "platform/image_codec.h"

namespace {

using TexturePsd = AppTest;

TEST_F(TexturePsd, ASavedPsdOpensBackAsTheSavedTexture) {
  DepthMapWidth = 512;
  OpenWindow();
  ASSERT_TRUE(W->AcTextureGrid->isChecked());  // as the editor starts
  ASSERT_TRUE(MeshTexure);

  // A photo baked onto the front, then Texture > Save as PNG and as PSD.
  BakeQuadrantPhotoOntoFront();
  ASSERT_TRUE(Textures[0]->Tx[0].b);
  const Bitmap texture = Textures[0]->MeargedBitmap32(false);
  for (const char* name : {"tex.png", "tex.psd"}) {
    AnswerFileDialog(files.File(name));
    W->AcTextureSave->trigger();
  }
  ASSERT_EQ(files.Entries(), (std::vector<std::string>{"photo.png", "tex.png", "tex.psd"}));

  // The PSD's merged image is the PNG export: the texture without grid.
  Bitmap png;
  LoadImageFile(files.File("tex.png"), png);
  EXPECT_EQ(png, texture);
  TFMXBitmapEx merged;
  merged.LoadFromFileEx(files.File("tex.psd"), 0);
  EXPECT_EQ(merged, png);

  // Texture > Open the PSD into the top layer, which covers the others: the texture is as saved.
  EXPECT_EQ(OpenIntoTopLayer(files.File("tex.psd")), png);
  EXPECT_TRUE(Textures[0]->Tx[5].b);
  EXPECT_EQ(Textures[0]->MeargedBitmap32(false), texture);
  EXPECT_TRUE(messages.empty());
}

}  // namespace
