// The numbers the window shows under the user's locale: the settings panel's, and those in its
// messages. ctest runs these tests twice: under the environment's locale, and under de_DE.UTF-8
// (decimal comma), where the window toolkit has switched the C library's own locale to the German
// one before the first window exists.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>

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
  for (const std::string& line : {"Ka=" + Local("0.35").toStdString(), "Kd=" + Local("0.55").toStdString(),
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
  const double xOffset = SourcePlacements[0].XOffset;
  TypeInto(W->SbXOffset, "0,5", true);  // no number where "," is no decimal separator: as it was
  EXPECT_EQ(SourcePlacements[0].XOffset, comma ? 0.5 : xOffset);
  EXPECT_EQ(SourcePlacements[0].XSize, 1.5);

  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  RunEventLoop();
  TypeInto(W->SbKa, "0.5", true);
  EXPECT_EQ(Ka, 0.5);
  EXPECT_EQ(W->SbKa->Text(), Local("0.5").toStdString());
  TypeInto(W->SbKd, "0,25", true);
  EXPECT_EQ(Kd, comma ? 0.25 : 0.3);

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

// Numbers typed with Return, with either separator: a fraction in a whole-number box (the rotation,
// shadow and ambient-occlusion boxes) rounds half away from zero; a number beyond a box's range,
// however written, becomes its bound, and no infinity reaches a setting. "," where it is no
// decimal separator is no number: the value stays.
TEST_F(DecimalComma, WholeNumberBoxesRoundFractionsAndEveryBoxHoldsItsRange) {
  const bool comma = LocaleFormatSettings().DecimalSeparator == ',';
  const std::string nines(40, '9');
  OpenWindow();
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  RunEventLoop();
  const struct {
    TSpinBox* TMainFrm::*box;
    std::string typed;
    std::function<double()> setting;
    double underPoint, underComma;  // the setting and the box's value after Return
  } rows[] = {
      {&TMainFrm::SbShadow, "50.5", [] { return SelfShadow; }, 51, 51},
      {&TMainFrm::SbShadow, "20,5", [] { return SelfShadow; }, 51, 21},
      {&TMainFrm::SbAORt, "1.5", [] { return AOValue; }, 2, 2},
      {&TMainFrm::SbAORd, "0.4", [] { return AOWidth; }, 1, 1},
      {&TMainFrm::SbAONm, "99,5", [] { return AOParticle; }, 25, 100},
      {&TMainFrm::SbAORt, "1e3", [] { return AOValue; }, 100, 100},
      {&TMainFrm::SbAORd, "1e400", [] { return AOWidth; }, 100, 100},
      {&TMainFrm::SbAONm, nines, [] { return AOParticle; }, 100, 100},
      {&TMainFrm::SbShadow, "-1e400", [] { return SelfShadow; }, 0, 0},
      {&TMainFrm::SbAORt, "-" + nines, [] { return AOValue; }, 0, 0},
      {&TMainFrm::SbRotX, "50.5", [] { return RotateX; }, 51, 51},
      {&TMainFrm::SbRotX, "-50,5", [] { return RotateX; }, 51, -51},
      {&TMainFrm::SbRotY, "44.5", [] { return -RotateY; }, 45, 45},
      {&TMainFrm::SbRotZ, "1e400", [] { return RotateZ; }, 180, 180},
      {&TMainFrm::SbRotZ, "-1e3", [] { return RotateZ; }, -180, -180},
      {&TMainFrm::SbKa, "1e400", [] { return Ka; }, 1, 1},
      {&TMainFrm::SbKd, "-1e400", [] { return Kd; }, 0, 0},
      {&TMainFrm::SbKs, "1e-400", [] { return Ks; }, 0, 0},
      {&TMainFrm::SbKp, nines, [] { return Kp; }, 50, 50},
      {&TMainFrm::SbXSize, "1e400", [] { return SourcePlacements[VeDir].XSize; }, 10, 10},
      {&TMainFrm::SbYOffset, "-" + nines, [] { return SourcePlacements[VeDir].YOffset; }, -5, -5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    TSpinBox* box = W->*r.box;
    TypeInto(box, QString::fromStdString(r.typed), true);
    const double expected = comma ? r.underComma : r.underPoint;
    EXPECT_EQ(r.setting(), expected);
    EXPECT_EQ(box->Value(), expected);
    EXPECT_EQ(box->Text(), box->ValueText());
  }

  TypeInto(W->SbShadow, Local("50.5"), true);
  CloseWindow();
  const std::string ini = ReadTextFile(SettingsFile());
  EXPECT_NE(ini.find("\nSelfShadow=51\n"), std::string::npos) << ini;
}

// A Setup.ini written under either decimal separator (another locale's session, a hand edit) reads
// the same under both locales: the boxes show its values, and what the program writes back is in
// the locale's form.
TEST_F(DecimalComma, SettingsWrittenWithEitherSeparatorAreRead) {
  for (const std::string sep : {".", ","}) {
    SCOPED_TRACE("written with " + sep);
    ResetSettingsToDefaults();
    std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
    WriteTextFile(SettingsFile(), "[Setup]\nEdit Scale Factor=1" + sep + "25\nEdit Scale Max=2100\n\n[Shading]\nKa=0" +
                                      sep + "35\nKd=0" + sep + "45\n\n[Sumi]\nArea=0" + sep + "25\n");
    OpenWindow();
    EXPECT_EQ(Ka, 0.35);
    EXPECT_EQ(Kd, 0.45);
    EXPECT_EQ(SumiArea, 0.25f);
    EXPECT_EQ(EditScaleFactor, 1.25);
    EXPECT_EQ(EditScaleMax, 2100);
    EXPECT_EQ(W->SbKa->Text(), Local("0.35").toStdString());
    CloseWindow();
    const std::string ini = ReadTextFile(SettingsFile());
    for (const char* line : {"Ka=0.35", "Kd=0.45", "Area=0.25", "Edit Scale Factor=1.25", "Edit Scale Max=2100"})
      EXPECT_NE(ini.find("\n" + Local(line).toStdString() + "\n"), std::string::npos) << line << " in\n" << ini;
  }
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
