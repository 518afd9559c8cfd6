// Slips in the panel's number boxes, as a person makes them: a typo before a bake, however the
// bake is started, leaves the box's value, the setting and the baked layer as they were; a value
// typed without Return is what Setup.ini keeps when the program ends.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "ui/viewport3d.h"
#include "window_input.h"

namespace {

// Replaces the box's text with text as a person does (select all, type; an empty text deletes the
// selection), without Return.
void TypeOver(TSpinBox* box, const QString& text) {
  TypeInto(box, text, false);
  if (text.isEmpty()) QTest::keyClick(box->Edit(), Qt::Key_Delete);
  ASSERT_EQ(box->Edit()->text(), text);
}

// The ways a bake starts while the caret is in a box; two of them leave the box first (Return,
// Tab). texture: a texture bake (Ctrl+B, Texture > Bake), otherwise a shade bake (Ctrl+D,
// Texture > Bake Shadow).
struct BakeStart {
  const char* name;
  std::function<void(TMainFrm&, TSpinBox*, bool texture)> start;
};

void PressBakeShortcut(bool texture) {
  QTest::keyClick(QApplication::focusWidget(), texture ? Qt::Key_B : Qt::Key_D, Qt::ControlModifier);
}

const BakeStart kBakeStarts[] = {
    {"Ctrl+B / Ctrl+D", [](TMainFrm&, TSpinBox*, bool texture) { PressBakeShortcut(texture); }},
    {"Texture > Bake / Bake Shadow",
     [](TMainFrm& w, TSpinBox*, bool texture) {
       ClickMenuItem(w.menuBar(), "Texture", texture ? w.AcTextureBake : w.AcTextureBakeShadow);
     }},
    {"the Bake button", [](TMainFrm& w, TSpinBox*, bool) { QTest::mouseClick(w.BtBake, Qt::LeftButton); }},
    {"Return, then Ctrl+B / Ctrl+D",
     [](TMainFrm&, TSpinBox* box, bool texture) {
       QTest::keyClick(box->Edit(), Qt::Key_Return);
       PressBakeShortcut(texture);
     }},
    {"Tab, then Ctrl+B / Ctrl+D",
     [](TMainFrm&, TSpinBox* box, bool texture) {
       QTest::keyClick(box->Edit(), Qt::Key_Tab);
       EXPECT_FALSE(box->Edit()->hasFocus());
       PressBakeShortcut(texture);
     }},
};

const char* const kTypos[] = {"1.5x", "1,5,", "-", "", "abc", "--1", "1e"};

class PanelTyping : public AppTest {
 protected:
  // Ten rows, which give every typo, every start and each of boxes a turn: a typo typed into the
  // box, then a bake started (texture: a texture bake, otherwise a shade bake). After each, the
  // box shows what it showed before, and expectUnchanged checks the rest.
  void TypeTyposThenBake(const std::vector<TSpinBox* TMainFrm::*>& boxes, bool texture,
                         const std::function<void()>& expectUnchanged) {
    for (std::size_t row = 0; row < 10; ++row) {
      const char* typo = kTypos[row % std::size(kTypos)];
      const BakeStart& how = kBakeStarts[row % std::size(kBakeStarts)];
      TSpinBox* box = W->*boxes[row % boxes.size()];
      SCOPED_TRACE(std::string("\"") + typo + "\", " + how.name);
      const std::string shown = box->Text();
      Activate();
      TypeOver(box, Local(typo));
      how.start(*W, box, texture);
      RunEventLoop();
      EXPECT_EQ(box->Text(), shown);
      expectUnchanged();
    }
    EXPECT_TRUE(messages.empty());
  }
};

// The photo baked onto the front; then a typo in a placement or rotation box and a texture bake,
// started every way: nothing changes, byte for byte, and the box shows its value again.
TEST_F(PanelTyping, ATypoBeforeATextureBakeKeepsTheBoxTheSettingAndTheBakedLayer) {
  DepthMapWidth = 512;
  RotateX = 30;  // a rotation that 0 would change
  OpenWindow();
  BakeQuadrantPhotoOntoFront();
  RunEventLoop();
  ASSERT_TRUE(Textures[0]->Tx[0].b);
  const Bitmap baked = Textures[0]->Tx[0].bmp;
  const auto placed = [] {
    const TSourcePlacement& P = SourcePlacements[0];
    return std::array<double, 5>{P.XOffset, P.YOffset, P.XSize, P.YSize, RotateX};
  };
  const auto before = placed();
  TypeTyposThenBake({&TMainFrm::SbXSize, &TMainFrm::SbYSize, &TMainFrm::SbXOffset, &TMainFrm::SbYOffset,
                     &TMainFrm::SbRotX},
                    true, [&] {
                      EXPECT_EQ(placed(), before);
                      EXPECT_TRUE(Textures[0]->Tx[0].bmp == baked);
                    });
}

// The same in the eight shading boxes before a shade bake.
TEST_F(PanelTyping, ATypoBeforeAShadeBakeKeepsTheBoxTheSettingsAndTheShadowLayer) {
  DepthMapWidth = 512;
  SelfShadow = 40;  // settings that the old defaults (0, or 1) would change
  AOWidth = 25;
  AOParticle = 25;
  OpenWindow();
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  QTest::mouseClick(W->BtBake, Qt::LeftButton);
  RunEventLoop();
  ASSERT_TRUE(Textures[0]->Tx[6].b);
  const Bitmap baked = Textures[0]->Tx[6].bmp;
  const auto settings = [] { return std::array<double, 8>{Ka, Kd, Ks, Kp, double(SelfShadow), double(AOValue),
                                                          double(AOWidth), double(AOParticle)}; };
  const auto before = settings();
  TypeTyposThenBake({&TMainFrm::SbKa, &TMainFrm::SbKd, &TMainFrm::SbKs, &TMainFrm::SbKp, &TMainFrm::SbShadow,
                     &TMainFrm::SbAORt, &TMainFrm::SbAORd, &TMainFrm::SbAONm},
                    false, [&] {
                      EXPECT_EQ(settings(), before);
                      EXPECT_TRUE(Textures[0]->Tx[6].bmp == baked);
                    });
}

// A value typed without Return and left by Tab, by a click in the 3D view, or not at all, is what
// Setup.ini keeps after File > Exit, as the box shows it: a typo keeps the box's value, a fraction
// in a whole-number box rounds half away from zero.
TEST_F(PanelTyping, AValueTypedWithoutReturnIsSavedAtExit) {
  const struct {
    const char* leave;
    TSpinBox* TMainFrm::*box;
    const char* typed;
    const char* saved;  // "." stands for the locale's separator
  } rows[] = {
      {"Tab", &TMainFrm::SbKa, "0.42", "Ka=0.42"},
      {"a click in the 3D view", &TMainFrm::SbKa, "0.42", "Ka=0.42"},
      {"nothing", &TMainFrm::SbKa, "0.42", "Ka=0.42"},
      {"nothing", &TMainFrm::SbShadow, "50.5", "SelfShadow=51"},
      {"Tab", &TMainFrm::SbAORd, "7.5", "Width=8"},
      {"a click in the 3D view", &TMainFrm::SbRotX, "30", "RotateX=30"},
      {"nothing", &TMainFrm::SbRotY, "-44.5", "RotateY=45"},
      {"nothing", &TMainFrm::SbKd, "0.4x", "Kd=0.3"},
      {"Tab", &TMainFrm::SbRotZ, "-", "RotateZ=20"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.typed) + " left by " + r.leave);
    std::filesystem::remove(SettingsFile());
    ResetSettingsToDefaults();
    RotateZ = 20;  // a rotation that 0 would change
    OpenWindow();
    QTest::mouseClick(W->BtShadow, Qt::LeftButton);
    RunEventLoop();
    TSpinBox* box = W->*r.box;
    TypeOver(box, Local(r.typed));
    if (std::string(r.leave) == "Tab") QTest::keyClick(box->Edit(), Qt::Key_Tab);
    if (std::string(r.leave) == "a click in the 3D view") {
      QTest::mouseClick(W->Viewport3D1, Qt::LeftButton, {}, QPoint(5, 5));
      EXPECT_TRUE(W->Viewport3D1->hasFocus());
    }
    EXPECT_EQ(box->TextEdited(), std::string(r.leave) == "nothing");  // a box left takes its text at once
    ClickMenuItem(W->menuBar(), "File", W->AcFileExit);
    EXPECT_FALSE(W->isVisible());
    CloseWindow();
    const std::string ini = ReadTextFile(SettingsFile());
    EXPECT_NE(ini.find("\n" + Local(r.saved).toStdString() + "\n"), std::string::npos) << ini;
  }
}

}  // namespace
