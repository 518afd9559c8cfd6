// The about dialog, the splash window and the layer buttons with their icons.
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include "app/about_dlg.h"
#include "app/dialog_test_support.h"
#include "app/splash_frm.h"
#include "ui/os_helpers.h"
#include "ui/side_button.h"

// Takes the addresses the program asks the desktop to open, instead of a browser.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QStringList opened;
 public slots:
  void open(const QUrl& url) { opened << url.toString(); }
};

namespace {

TEST(AboutDlgTest, VersionAndLink) {
  TAboutDlg dlg(nullptr);
  EXPECT_EQ(dlg.windowTitle(), "Version Infomation");
  EXPECT_EQ(dlg.size(), QSize(395, 264));
  EXPECT_EQ(dlg.Label1->text(), "VELUNE");
  EXPECT_EQ(dlg.Label1->font().pixelSize(), 25);
  EXPECT_EQ(dlg.Label2->text(), "- Sculpted Prim / Mesh Editor -");
  EXPECT_EQ(dlg.Label2->font().pixelSize(), 14);
  const std::string version = AppVersion();
  ASSERT_FALSE(version.empty());  // the build declares one
  EXPECT_EQ(dlg.Label6->text().toStdString(), version);
  EXPECT_EQ(dlg.Image1->pixmap().size(), QSize(64, 64));
  EXPECT_EQ(dlg.Image1->geometry(), QRect(16, 16, 64, 64));
  EXPECT_EQ(dlg.Label5->text(), kWebSiteAddress);
  EXPECT_EQ(dlg.Label5->palette().color(QPalette::WindowText), QColor(0x1E, 0x90, 0xFF));
  EXPECT_EQ(dlg.Label5->cursor().shape(), Qt::PointingHandCursor);
  // The credits and the address fit the panel.
  for (const QLabel* l : {dlg.Label4, dlg.Label5}) {
    EXPECT_GE(l->x(), 0);
    EXPECT_LE(l->geometry().right(), 377);
    EXPECT_GE(l->width(), l->sizeHint().width());
  }

  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("https", &recorder, "open");
  bool openAfterClick = false;
  auto answer = WhenModal([&](QDialog& d) {
    SaveScreenshot(d, "about_dlg");
    QTest::mouseClick(dlg.Label5, Qt::LeftButton);
    openAfterClick = dlg.isVisible();
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  QDesktopServices::unsetUrlHandler("https");
  EXPECT_TRUE(openAfterClick);
  EXPECT_EQ(recorder.opened, QStringList{kWebSiteAddress});
}

TEST(SplashFrmTest, BorderlessPictureCentredOnTheScreen) {
  TSplashFrm splash;
  EXPECT_EQ(splash.size(), QSize(512, 256));
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  const QLabel* image = splash.findChild<QLabel*>("Image1");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->geometry(), QRect(0, 0, 512, 256));
  EXPECT_EQ(image->pixmap().size(), QSize(512, 256));
  splash.show();
  QApplication::processEvents();
  EXPECT_EQ(splash.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
  SaveScreenshot(splash, "splash");
}

// The dominant letter colour in columns [x0, x1) of the icon: 'r', 'g' or 'b'.
char LetterColour(const QImage& icon, int x0, int x1) {
  int sum[3] = {0, 0, 0};
  for (int y = 0; y < icon.height(); ++y)
    for (int x = x0; x < x1; ++x) {
      const QColor c = icon.pixelColor(x, y);
      if (c.alpha() < 128) continue;
      sum[0] += c.red(), sum[1] += c.green(), sum[2] += c.blue();
    }
  const int best = int(std::max_element(sum, sum + 3) - sum);
  return sum[best] == 0 ? '-' : "rgb"[best];
}

TEST(SideButtonTest, IconsShowTheViewPlanesAxes) {
  // Z and X on front and back, Y and Z on right and left, X and Y on bottom and top; X red,
  // Y green, Z blue.
  const char* expected[6] = {"br", "gb", "rg", "br", "gb", "rg"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const QImage icon = SideIcon(i);
    ASSERT_EQ(icon.size(), QSize(15, 10));
    EXPECT_EQ(LetterColour(icon, 0, 7), expected[i][0]);
    EXPECT_EQ(LetterColour(icon, 8, 15), expected[i][1]);
  }
  EXPECT_TRUE(SideIcon(6).isNull());
}

TEST(SideButtonTest, HighlightShowsOnlyWhenSet) {
  QWidget host;
  host.resize(200, 60);
  TSideButton icon(&host, 2, SideIcon(2));
  TSideButton text(&host, 6, QImage(), "Shadow");
  icon.move(10, 10);
  text.setGeometry(50, 10, 98, 22);
  EXPECT_EQ(icon.size(), QSize(22, 22));
  EXPECT_EQ(icon.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(text.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(text.font().pixelSize(), 10);
  const QColor stroke(0x64, 0x95, 0xED);
  for (TSideButton* b : {&icon, &text}) {
    SCOPED_TRACE(b->Tag);
    const QImage off = b->grab().toImage();
    b->SetHighlighted(true);
    const QImage on = b->grab().toImage();
    EXPECT_TRUE(b->Highlighted());
    // The outline along the edge (away from the round corners) is cornflower blue.
    const int mid = b->height() / 2;
    EXPECT_EQ(on.pixelColor(0, mid).rgb(), stroke.rgb());
    EXPECT_EQ(on.pixelColor(b->width() - 1, mid).rgb(), stroke.rgb());
    EXPECT_NE(off.pixelColor(0, mid).rgb(), stroke.rgb());
    // Inside, the fill tints what was there towards blue.
    const QColor before = off.pixelColor(3, 3), after = on.pixelColor(3, 3);
    EXPECT_LT(after.red(), before.red());
    EXPECT_GE(after.blue() - after.red(), before.blue() - before.red());
    b->SetHighlighted(false);
    EXPECT_EQ(b->grab().toImage(), off);
  }
  icon.SetHighlighted(true);
  text.SetHighlighted(true);
  SaveScreenshot(host, "side_buttons");
}

}  // namespace

#include "about_splash_test.moc"
