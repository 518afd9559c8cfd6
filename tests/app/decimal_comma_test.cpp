// The numbers the window shows under the user's locale: the settings panel's, and those in its
// messages. ctest runs these tests twice: under the environment's locale, and under de_DE.UTF-8
// (decimal comma), where the window toolkit has switched the C library's own locale to the German
// one before the first window exists.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/property_dlg.h"
#include "app_fixture.h"
#include "window_input.h"
#include "platform/number_text.h"
#include "platform/os_paths.h"
#include "support/memory_limit.h"
#include "support/textures_state.h"
#include "ui/side_button.h"
#include "ui/spin_box.h"

namespace {

class DecimalComma : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Set by the ctest entry that runs these tests under de_DE.UTF-8.
    if (std::getenv("VELUNE_DECIMAL_COMMA")) {
      ASSERT_EQ(LocaleFormatSettings().DecimalSeparator, ',')
          << "the locale de_DE.UTF-8 is missing (scripts/install-deps.sh makes it for make test)";
    }
  }
};

TEST_F(DecimalComma, WholeNumbersShowNoDecimalsAndSurviveTypedFractions) {
  DepthMapWidth = 512;
  OpenWindow();
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  RunEventLoop();
  EXPECT_EQ(W->SbShadow->Text(), "100");
  EXPECT_EQ(W->SbAORt->Text(), "0");
  EXPECT_EQ(W->SbAORd->Text(), "25");
  EXPECT_EQ(W->SbAONm->Text(), "25");
  EXPECT_EQ(W->SbKa->Text(), Local("0.9").toStdString());
  EXPECT_EQ(W->SbXSize->Text(), "2");
  EXPECT_EQ(W->SbYOffset->Text(), "-1");

  TypeInto(W->SbKa, Local("0.35"), true);
  EXPECT_EQ(Ka, 0.35);
  EXPECT_EQ(SelfShadow, 100);
  EXPECT_EQ(AOWidth, 25);
  EXPECT_EQ(AOParticle, 25);

  // Typed without Return, taken over by the bake button with the other boxes' shown values.
  TypeInto(W->SbKd, Local("0.55"), false);
  QTest::mouseClick(W->BtBake, Qt::LeftButton);
  RunEventLoop();
  EXPECT_EQ(Kd, 0.55);
  EXPECT_EQ(W->SbKd->Text(), Local("0.55").toStdString());
  EXPECT_EQ(SelfShadow, 100);
  EXPECT_EQ(AOWidth, 25);
  EXPECT_EQ(AOParticle, 25);
  EXPECT_EQ(W->SbShadow->Text(), "100");

  // A placement value typed with the locale's separator.
  QTest::mouseClick(W->SideBtn[0], Qt::LeftButton);
  RunEventLoop();
  TypeInto(W->SbYOffset, Local("-0.25"), true);
  EXPECT_EQ(SourcePlacements[0].YOffset, -0.25);
  EXPECT_EQ(SourcePlacements[0].XSize, 2);
  EXPECT_EQ(W->SbYOffset->Text(), Local("-0.25").toStdString());

  CloseWindow();
  const std::string ini = ReadTextFile(SettingsFile());
  for (const std::string line : {"Ka=" + Local("0.35").toStdString(), "Kd=" + Local("0.55").toStdString(),
                                 std::string("SelfShadow=100"), std::string("Width=25"),
                                 std::string("Particle=25"), "Edit Scale Factor=" + Local("1.15").toStdString()})
    EXPECT_NE(ini.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << ini;
}

// A typed point is a decimal separator under every locale, beside the locale's own: in the panel's
// boxes on Return and in a dialog's fields on OK. The boxes show, and Setup.ini keeps, the locale's
// separator.
TEST_F(DecimalComma, TypedNumbersTakeThePointAndTheLocalesSeparator) {
  const bool comma = LocaleFormatSettings().DecimalSeparator == ',';
  OpenWindow();
  QTest::mouseClick(W->SideBtn[0], Qt::LeftButton);
  RunEventLoop();
  TypeInto(W->SbXSize, "1.5", true);
  EXPECT_EQ(SourcePlacements[0].XSize, 1.5);
  EXPECT_EQ(W->SbXSize->Text(), Local("1.5").toStdString());
  TypeInto(W->SbXOffset, "0,5", true);  // no number where "," is no decimal separator: 0
  EXPECT_EQ(SourcePlacements[0].XOffset, comma ? 0.5 : 0);
  EXPECT_EQ(SourcePlacements[0].XSize, 1.5);

  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  RunEventLoop();
  TypeInto(W->SbKa, "0.5", true);
  EXPECT_EQ(Ka, 0.5);
  EXPECT_EQ(W->SbKa->Text(), Local("0.5").toStdString());
  TypeInto(W->SbKd, "0,25", true);
  EXPECT_EQ(Kd, comma ? 0.25 : 0);

  // Texture > Property: fields typed, OK.
  auto answer = WhenModal([](QDialog&) {
    TypeInto(PropertyDlg->SpinBox1, "2.5", false);
    TypeInto(PropertyDlg->SpinBox3, "0,5", false);
    QTest::mouseClick(PropertyDlg->Button1, Qt::LeftButton);
  });
  W->AcTextureProperty->trigger();
  EXPECT_EQ(W->CS.CS[0].UVProf.ScaleX, 2.5);
  EXPECT_EQ(W->CS.CS[0].UVProf.OffsetX, comma ? 0.5 : 0);
  EXPECT_EQ(PropertyDlg->SpinBox1->Text(), Local("2.5").toStdString());

  CloseWindow();
  const std::string ini = ReadTextFile(SettingsFile());
  EXPECT_NE(ini.find("\nKa=" + Local("0.5").toStdString() + "\n"), std::string::npos) << ini;
}

TEST_F(DecimalComma, ABakeWithoutMemoryForItsDepthMapSaysSoOnceAndKeepsTheWork) {
  OpenWindow();
  // The user's work: a photo baked onto the front, the texture saved.
  BakeQuadrantPhotoOntoFront();
  ASSERT_TRUE(Textures[0]->Tx[0].b);
  AnswerFileDialog(files.File("work.png"));
  W->AcTextureSave->trigger();
  ASSERT_EQ(W->StatusBarLabel2->toolTip(), "Texture: work.png");
  const TexturesState work = TexturesNow();

  // The finest depth map, on a machine whose memory ends before it: the texture bake (4095 x 4095
  // cells of 12 bytes), then the shade bake (6143 x 6143 cells).
  W->AcTextureResolution2048->trigger();
  {
    MemoryLimit limit(64 << 20);
    Activate();
    QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);
    QTest::mouseClick(W->BtShadow, Qt::LeftButton);
    RunEventLoop();
    QTest::mouseClick(W->BtBake, Qt::LeftButton);
    RunEventLoop();
  }
  const bool comma = LocaleFormatSettings().DecimalSeparator == ',';
  auto said = [](const std::string& bytes) {
    return "The bake could not be finished: Not enough memory for the depth map (" + bytes +
           " bytes). The layers are unchanged.";
  };
  EXPECT_EQ(messages, (std::vector<std::string>{said(comma ? "201.228.300" : "201,228,300"),
                                                said(comma ? "452.837.388" : "452,837,388")}));
  ExpectTextures(work);
  EXPECT_EQ(W->StatusBarLabel2->toolTip(), "Texture: work.png");
}

}  // namespace
