/*
 * Checks the numbered cursor set. Numbers 1 to 18 each give a distinct 16 x 16 bitmap cursor whose
 * hot spot matches CursorHotSpot, and any other number gives the default arrow. Each control keeps
 * a tag of its last cursor number; FMXCursorSet sets it, FMXCursorTag reads it, and FMXCursorEnter
 * uses it to put the control's cursor back.
 */
#include "ui/cursors.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {

// Converting to ARGB32 makes pixel values and image equality independent of the pixmap's own
// storage format.
QImage ImageOf(int n) { return CursorOf(n).pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(Cursors, EighteenImagesOfSixteenPixelsWithTheirHotSpots) {
  for (int n = 1; n <= 18; ++n) {
    SCOPED_TRACE(n);
    const QCursor c = CursorOf(n);
    EXPECT_EQ(c.shape(), Qt::BitmapCursor);
    EXPECT_EQ(c.pixmap().size(), QSize(16, 16));
    // Cursors 1 and 2 are arrows pointing with their top left pixel, so their hot spot is (0, 0);
    // every other cursor uses its middle, (8, 8).
    const QPoint expected = n <= 2 ? QPoint(0, 0) : QPoint(8, 8);
    EXPECT_EQ(CursorHotSpot(n), expected);
    EXPECT_EQ(c.hotSpot(), expected);
  }
}

// Only opaque black, opaque white and transparent pixels (greys too in cursor 2), each cursor
// with both colours, and no two alike.
TEST(Cursors, ImagesUseTheirColoursAndDiffer) {
  for (int n = 1; n <= 18; ++n) {
    SCOPED_TRACE(n);
    const QImage img = ImageOf(n);
    int black = 0, white = 0, grey = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb p = img.pixel(x, y);
        // Transparent pixels are skipped; every other pixel must be fully opaque and grey, with
        // all three channels equal.
        if (qAlpha(p) == 0) continue;
        ASSERT_EQ(qAlpha(p), 255) << x << "," << y;
        ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
        if (qRed(p) == 0)
          ++black;
        else if (qRed(p) == 255)
          ++white;
        else
          ++grey;
      }
    EXPECT_GT(black, 10);
    // Cursor 2 uses greys where the others use white, so it alone has few white pixels and many
    // grey ones.
    EXPECT_EQ(white > 10, n != 2);
    EXPECT_EQ(grey > 10, n == 2);
    // Comparing each cursor with every earlier one checks all pairs, so no two of the 18 are
    // alike.
    for (int m = 1; m < n; ++m) EXPECT_NE(img, ImageOf(m)) << "same as " << m;
  }
  // The arrows point with their top left pixel.
  EXPECT_EQ(ImageOf(1).pixel(0, 0), qRgba(0, 0, 0, 255));
  EXPECT_EQ(ImageOf(2).pixel(0, 0), qRgba(0, 0, 0, 255));
}

TEST(Cursors, OtherNumbersGiveTheDefaultArrow) {
  for (int n : {0, -1, 19, 1000}) {
    EXPECT_EQ(CursorOf(n).shape(), Qt::ArrowCursor) << n;
    EXPECT_EQ(CursorHotSpot(n), QPoint(0, 0)) << n;
  }
}

// Shape alone would match any bitmap cursor, so the hot spot and the image are compared as well.
bool Shows(const QWidget& w, int n) {
  return w.cursor().shape() == Qt::BitmapCursor && w.cursor().hotSpot() == CursorHotSpot(n) &&
         w.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32) == ImageOf(n);
}

TEST(Cursors, ControlRemembersItsCursorForTheMouseToReturn) {
  QWidget form, pane, other;
  // Only the controls passed to FMXCursorFormCreate start with tag 1.
  FMXCursorFormCreate(&form, {&pane});
  EXPECT_EQ(FMXCursorTag(&pane), 1);
  EXPECT_EQ(FMXCursorTag(&other), 0);  // outside the scheme
  FMXCursorSet(&pane, 1);
  EXPECT_TRUE(Shows(pane, 1));

  FMXCursorSet(&pane, 6);  // space bar held: the open hand
  EXPECT_EQ(FMXCursorTag(&pane), 6);
  EXPECT_TRUE(Shows(pane, 6));
  pane.setCursor(Qt::WaitCursor);  // something else changed it while the mouse was away
  // Entering restores the cursor from the tag, not from whatever the widget shows now.
  FMXCursorEnter(&pane);
  EXPECT_TRUE(Shows(pane, 6));
  EXPECT_EQ(FMXCursorTag(&pane), 6);
}

TEST(Cursors, NumbersOutsideTheSetOnlyChangeTheTag) {
  QWidget pane;
  FMXCursorSet(&pane, 14);
  // 0 and 19 lie outside 1 to 18, so the tag takes them but the shown cursor stays 14.
  FMXCursorSet(&pane, 0);
  EXPECT_EQ(FMXCursorTag(&pane), 0);
  EXPECT_TRUE(Shows(pane, 14));
  FMXCursorSet(&pane, 19);
  EXPECT_EQ(FMXCursorTag(&pane), 19);
  EXPECT_TRUE(Shows(pane, 14));
  FMXCursorSet(nullptr, 3);  // no control: nothing to do
  EXPECT_EQ(FMXCursorTag(nullptr), 0);
}

}  // namespace
