// A phone photo held upright is stored lying on its side with an orientation tag: through the real
// window it is shown, placed, baked and opened as a texture layer the way up the tag says, exactly
// as the same picture stored upright.
#include <QAction>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTest>

#include "app_fixture.h"
#include "window_input.h"
#include "support/exif_jpeg.h"
#include "support/quadrants.h"
#include "ui/image_control.h"
#include "ui/viewport3d.h"

namespace {

// What a person meets of the front side's source: the image, the pane and 3D view that show it,
// and the layer and 3D view after Ctrl+B.
struct Seen {
  Bitmap source;
  Bitmap pane;
  QImage view;
  Bitmap baked;
  QImage bakedView;
};

class PhotoOrientation : public AppTest {
 protected:
  // Source > Open the file on the front side, starting from no source and empty layers, then bake.
  Seen OpenAndBake(const std::string& file) {
    W->AcSourceReset->trigger();
    W->AcTextureReset->trigger();
    AnswerFileDialog(file);
    W->AcSourceOpen->trigger();
    RunEventLoop();
    Seen s;
    s.source = SourceBitmaps[0];
    s.pane = W->Image1->Picture();
    s.view = W->Viewport3D1->RenderToImage();
    Activate();
    QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);
    RunEventLoop();
    EXPECT_TRUE(Textures[0]->Tx[0].b);
    s.baked = Textures[0]->Tx[0].bmp;
    s.bakedView = W->Viewport3D1->RenderToImage();
    return s;
  }
};

TEST_F(PhotoOrientation, APortraitPhotoIsShownBakedAndOpenedUpright) {
  DepthMapWidth = 512;
  // Held upright the photo is 32 x 64: red and green above, blue and yellow below. The phone
  // stores it a quarter turn anticlockwise, 64 x 32, tagged to be turned a quarter clockwise.
  const Bitmap upright = QuadrantBitmap(32, 64, kRed, kGreen, kBlue, kYellow);
  Bitmap lying = upright;
  lying.Rotate(270);
  const std::string photo = files.File("phone.jpg");
  SaveJpegWithOrientation(photo, lying, 6);
  // The same decoded pixels turned by hand and stored upright, without a tag: what the person
  // expects to see.
  QImageReader reader(QString::fromStdString(photo));
  reader.setAutoTransform(false);
  const QImage stored = reader.read().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(stored.size(), QSize(64, 32));
  QImage turned(stored.height(), stored.width(), QImage::Format_RGB32);
  for (int y = 0; y < turned.height(); ++y)
    for (int x = 0; x < turned.width(); ++x) turned.setPixel(x, y, stored.pixel(y, stored.height() - 1 - x));
  const std::string control = files.File("upright.png");
  ASSERT_TRUE(turned.save(QString::fromStdString(control)));

  OpenWindow();
  ASSERT_TRUE(W->Viewport3D1->HasOpenGL());
  const Seen want = OpenAndBake(control);
  const Seen got = OpenAndBake(photo);
  EXPECT_EQ(W->StatusBarLabel3->toolTip(), "Source: phone.jpg");
  SaveScreenshot(*W, "portrait-photo-baked");

  ASSERT_EQ(got.source.Width(), 32);
  ASSERT_EQ(got.source.Height(), 64);
  const std::array<TAlphaColor, 4> middles = QuadrantMiddles(got.source);
  const std::array<TAlphaColor, 4> colours = QuadrantMiddles(upright);
  for (int q = 0; q < 4; ++q) EXPECT_TRUE(ColourNear(middles[q], colours[q], 8)) << q;
  EXPECT_EQ(got.source, want.source);
  EXPECT_EQ(got.pane, want.pane);
  EXPECT_TRUE(got.view == want.view);  // the placement plane
  EXPECT_EQ(got.baked, want.baked);
  EXPECT_TRUE(got.bakedView == want.bakedView);
  EXPECT_NE(got.baked, Bitmap(got.baked.Width(), got.baked.Height()));  // the bake painted texels

  // Dropped on the pane, and opened as a texture layer, it comes upright as well.
  W->AcSourceReset->trigger();
  Drop(W->Image1, {photo});
  EXPECT_EQ(SourceBitmaps[0], want.source);
  const Bitmap layer = OpenIntoTopLayer(control);
  EXPECT_TRUE(Textures[0]->Tx[5].b);
  EXPECT_EQ(OpenIntoTopLayer(photo), layer);
  EXPECT_TRUE(messages.empty());
}

}  // namespace
