#pragma once
// The editor as a person meets it: the real main window with its dialogs, under the X server of
// the test run, with its settings in a temporary folder. File dialogs and message boxes are
// answered through the dialogs' seam; the program's own dialogs are answered by clicking them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_windows.h"
#include "app/dialog_test_support.h"
#include "app/main_frm.h"
#include "app/texture_dlg.h"
#include "app/source_pane.h"
#include "bake/sources.h"
#include "bake/texture_set.h"
#include "platform/image_codec.h"
#include "platform/os_paths.h"
#include "settings/settings.h"
#include "support/fake_machine.h"
#include "support/quadrants.h"
#include "support/temp_dir.h"
#include "ui/file_dialogs.h"
#include "ui/os_helpers.h"
#include "ui/side_button.h"
#include "ui/spin_box.h"

// Lets the event loop run (and wait, so the idle pass runs) for ms milliseconds.
inline void RunEventLoop(int ms = 30) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Settings under which a shade bake of the sphere runs for seconds: long enough to act on it
// while it runs.
inline void UseLongShadeBakeSettings() {
  TxWidth = 1024;
  AOValue = 100;
  AOParticle = 100;
  AOWidth = 100;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A roomy machine, whatever this one has free while other tests run beside: the tests that
    // want a smaller one make it.
    roomyMachine = std::make_unique<FakeMachine>(64 * kGiB, 0);
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    ResetSettingsToDefaults();
    InstallKeyStateTracker();
    VeBmpCreate();
    SetMessageBoxResponder([this](TMessageKind, const std::string& text) { messages.push_back(text); });
    SetFileDialogResponder([this](const TFileDialogRequest& r) {
      fileRequests.push_back(r);
      if (fileAnswers.empty()) return TFileDialogAnswer{};
      TFileDialogAnswer a = fileAnswers.front();
      fileAnswers.pop_front();
      return a;
    });
  }

  void TearDown() override {
    CloseWindow();
    SetFileDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    VeBmpFree();
    unsetenv("XDG_CONFIG_HOME");
    roomyMachine.reset();
  }

  // Starts the editor as `velune4 model` would (empty: the default sphere) and lets it settle.
  void OpenWindow(const std::string& model = "") {
    W = CreateAppWindows(model.empty() ? nullptr : model.c_str());
    W->show();
    Activate();
    RunEventLoop(50);
  }

  // Keys and shortcuts go to the active window, as at a desk. Xvfb has no window manager to give
  // the focus back to the main window when a dialog closes: the test does it.
  void Activate() {
    W->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(W, 2000));
  }

  void CloseWindow() {
    if (!W) return;
    FreeAppWindows();
    W = nullptr;
  }

  // The user's work on the shadow side, under UseLongShadeBakeSettings: a quick shade bake (no
  // ambient occlusion); then ambient occlusion at 100, so that the next shade bake takes seconds.
  void BakeQuickShadeWork() {
    QTest::mouseClick(W->BtShadow, Qt::LeftButton);
    W->SbAORt->SetValue(0);
    QTest::mouseClick(W->BtBake, Qt::LeftButton);
    W->SbAORt->SetValue(100);
    ASSERT_TRUE(Textures[0]->Tx[6].b) << "the quick shade bake wrote no layer";
  }

  // The user's work on the front: the four-colour photo (photo.png) opened as its source and baked
  // with Ctrl+B.
  void BakeQuadrantPhotoOntoFront() {
    const std::string photo = files.File("photo.png");
    SaveImageFile(photo, QuadrantPhoto());
    AnswerFileDialog(photo);
    W->AcSourceOpen->trigger();
    Activate();
    QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);
  }

  // The editor's Setup.ini in this test's settings folder.
  std::string SettingsFile() const {
    return config.Path() + "/ZAREN PROJECT/" + ExecutableBaseName() + "/Setup.ini";
  }

  // Writes name.obj and name.mtl: a model of count texture groups, one triangle each.
  void WriteModelOfGroups(const std::string& name, int count) {
    std::string mtl, obj = "mtllib " + name + ".mtl\nv 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\n";
    for (int g = 0; g < count; ++g) {
      mtl += "newmtl m" + std::to_string(g) + "\n";
      obj += "usemtl m" + std::to_string(g) + "\nf 1/1 2/2 3/3\n";
    }
    WriteTextFile(files.File(name + ".mtl"), mtl);
    WriteTextFile(files.File(name + ".obj"), obj);
  }

  // Opens the editor on a model of count texture groups, one triangle each (groups.obj).
  void OpenModelOfGroups(int count) {
    WriteModelOfGroups("groups", count);
    OpenWindow(files.File("groups.obj"));
    ASSERT_EQ(TxCount, count);
  }

  // The next file dialog chooses path (with filter number filter).
  void AnswerFileDialog(const std::string& path, int filter = 1) {
    fileAnswers.push_back({true, path, filter});
  }

  // Texture > Open path into the top layer of group 0, which the texture dialog offers first.
  const Bitmap& OpenIntoTopLayer(const std::string& path) {
    const auto answer = WhenModal([](QDialog&) {
      QTest::mouseClick(TextureDlg->SideBtn[5], Qt::LeftButton);
      QTest::mouseClick(TextureDlg->Button1, Qt::LeftButton);
    });
    AnswerFileDialog(path);
    W->AcTextureOpen->trigger();
    return Textures[0]->Tx[5].bmp;
  }

  std::unique_ptr<FakeMachine> roomyMachine;
  TempDir config;
  TempDir files;
  TMainFrm* W = nullptr;
  std::vector<std::string> messages;
  std::deque<TFileDialogAnswer> fileAnswers;
  std::vector<TFileDialogRequest> fileRequests;
};

// Layer 0 of group g full of noise, in use: its files are large and slow to encode.
inline void PaintNoise(int g) {
  std::mt19937 noise{unsigned(g)};
  TTxLayer& layer = Textures[g]->Tx[0];
  const BitmapData m = layer.bmp.Map(MapAccess::Write);
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) m.SetPixel(x, y, TAlphaColor(noise()) | 0xFF000000u);
  layer.b = true;
}
