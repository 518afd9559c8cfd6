// Bakes keep the user's work, through the real window: a texture, shade or Sumi bake cancelled
// with Cancel or Escape leaves every layer, its use flag, the texture's name and the 3D view as
// they were, and ends at once; every way of starting a shade bake takes what the shading boxes
// show, a number typed without Return included.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

#include "app/draw_dlg.h"
#include "app/sumi_dlg.h"
#include "app_fixture.h"
#include "window_input.h"
#include "platform/thread_pool.h"
#include "support/textures_state.h"
#include "ui/side_button.h"
#include "ui/spin_box.h"
#include "ui/viewport3d.h"
#include "ui/viewport_meshes.h"

namespace {

// What the 3D view shows: the textures laid on its meshes and its rendered picture.
struct Preview {
  std::vector<Bitmap> textures;
  QImage picture;
};

Preview PreviewNow(TMainFrm& w) {
  Preview p;
  for (const TMesh* mesh : CSMeshes) p.textures.push_back(mesh->MaterialSource->Texture());
  p.picture = w.Viewport3D1->RenderToImage();
  return p;
}

void ExpectPreview(TMainFrm& w, const Preview& expected) {
  const Preview now = PreviewNow(w);
  ASSERT_EQ(now.textures.size(), expected.textures.size());
  for (std::size_t g = 0; g < now.textures.size(); ++g) EXPECT_TRUE(now.textures[g] == expected.textures[g]) << g;
  EXPECT_TRUE(now.picture == expected.picture);
}

enum class Stop { CancelButton, EscapeKey };

// How long a cancel took: until the worker had ended, and until the dialog had closed (which its
// timer does at its next tick, every 100 ms).
struct CancelTimes {
  double workerEndedMs = -1;
  double closedMs = -1;
};

// How soon a cancelled bake has ended: a tenth of a second. The dialog closes at its timer's next
// tick after that (every 100 ms), with room for a busy machine.
constexpr double kWorkerEndMs = 100;
constexpr double kDialogClosedMs = 300;

class BakeCancel : public AppTest {
 protected:
  void TearDown() override {
    SetThreadCount(0);
    AppTest::TearDown();
  }

  // Saves the textures under a name, so that the status bar shows one.
  void SaveTextures(const std::string& name) {
    AnswerFileDialog(files.File(name));
    W->AcTextureSave->trigger();
    ASSERT_EQ(W->StatusBarLabel2->toolTip(), QString::fromStdString("Texture: " + name));
  }

  // Runs start, which shows the bake dialog; once the bake has done a quarter of its work, stops
  // it as told, as a person would.
  CancelTimes CancelWhileRunning(const std::function<void()>& start, Stop how) {
    CancelTimes times;
    QElapsedTimer clock;
    const std::function<void(QDialog&)> stop = [&](QDialog& d) {
      ASSERT_EQ(&d, DrawDlg);
      const TWorkerThread* worker = DrawDlg->CurrentWorker();
      ASSERT_NE(worker, nullptr);
      // The dialog's timer frees the worker once it has ended, while the wait lets events run.
      auto running = [&] { return DrawDlg->CurrentWorker() == worker && worker->IsRunning(); };
      while (running() && worker->GetProgress() < 0.25f) QTest::qWait(5);
      ASSERT_TRUE(running()) << "the bake ended before it could be cancelled";
      clock.start();
      if (how == Stop::CancelButton)
        QTest::mouseClick(DrawDlg->BtCancel, Qt::LeftButton);
      else
        QTest::keyClick(DrawDlg, Qt::Key_Escape);
      while (worker->IsRunning() && clock.elapsed() < 10000) std::this_thread::sleep_for(std::chrono::microseconds(200));
      times.workerEndedMs = double(clock.nsecsElapsed()) / 1e6;
    };
    // A Sumi bake asks for its line style first ("Aging Metal"): OK, then the bake dialog comes.
    std::unique_ptr<QTimer> bakeDialog, sumiDialog;
    if (ShadingType == 3) {
      sumiDialog = WhenModal([&](QDialog& d) {
        ASSERT_EQ(&d, SumiDlg);
        bakeDialog = WhenModal(stop);
        QTest::mouseClick(SumiDlg->BtnOK, Qt::LeftButton);
      });
    } else {
      bakeDialog = WhenModal(stop);
    }
    Activate();  // the shortcuts go to the active window
    start();
    EXPECT_TRUE(clock.isValid()) << "no bake was cancelled";
    times.closedMs = double(clock.nsecsElapsed()) / 1e6;
    EXPECT_FALSE(DrawDlg->Busy());
    EXPECT_FALSE(DrawDlg->isVisible());
    Activate();
    RunEventLoop();
    return times;
  }

  // Cancels a bake as CancelWhileRunning does; after it the layers, the texture's name in the
  // status bar and the 3D view are as the user's work "work.png" left them, and the bake ended
  // within the times above. A cancel that a loaded machine made slow is tried again (three times at
  // most), the work checked after every one.
  void CancelAndExpectWorkKept(const std::function<void()>& start, Stop how, const TexturesState& work,
                               const Preview& view) {
    CancelTimes times;
    for (int attempt = 0; attempt < 3; ++attempt) {
      times = CancelWhileRunning(start, how);
      ExpectTextures(work);
      EXPECT_EQ(W->StatusBarLabel2->toolTip(), "Texture: work.png");
      ExpectPreview(*W, view);
      if (times.workerEndedMs < kWorkerEndMs && times.closedMs < kDialogClosedMs) break;
    }
    EXPECT_LT(times.workerEndedMs, kWorkerEndMs);
    EXPECT_LT(times.closedMs, kDialogClosedMs);
  }
};

TEST_F(BakeCancel, ACancelledTextureBakeKeepsTheLayersTheirNameAndTheView) {
  TxWidth = 1024;
  DepthMapWidth = 512;
  OpenWindow();
  // The user's work: a photo baked onto the front under "Sunrays", the texture saved.
  BakeQuadrantPhotoOntoFront();
  ASSERT_TRUE(Textures[0]->Tx[0].b);
  SaveTextures("work.png");
  // A finer depth map and one pool thread: the next bake takes long enough to be cancelled.
  W->AcTextureResolution2048->trigger();
  SetThreadCount(1);
  RunEventLoop();
  const TexturesState work = TexturesNow();
  const Preview view = PreviewNow(*W);

  for (Stop how : {Stop::CancelButton, Stop::EscapeKey}) {
    SCOPED_TRACE(int(how));
    CancelAndExpectWorkKept([this] { QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier); }, how, work, view);
  }
  // The bake of the work, run again to its end, gives the work again.
  W->AcTextureResolution0512->trigger();
  SetThreadCount(0);
  QTest::keyClick(W, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(W->StatusBarLabel2->toolTip(), "Texture: ");  // a bake ran to its end
  ExpectTextures(work);
  EXPECT_TRUE(messages.empty());
}

TEST_F(BakeCancel, ACancelledShadeOrSumiBakeKeepsTheLayersTheirNameAndTheView) {
  UseLongShadeBakeSettings();
  OpenWindow();
  // The user's work: a quick shade bake, the texture saved; the next bakes take seconds.
  ASSERT_NO_FATAL_FAILURE(BakeQuickShadeWork());
  SaveTextures("work.png");
  RunEventLoop();
  const TexturesState work = TexturesNow();
  const Preview view = PreviewNow(*W);

  struct Case {
    int shading;
    Stop how;
    bool shortcut;  // Ctrl+D, else the Bake Shadow button
  } cases[] = {{2, Stop::CancelButton, true}, {2, Stop::EscapeKey, false},
               {3, Stop::CancelButton, false}, {3, Stop::EscapeKey, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shading " << c.shading << " stop " << int(c.how));
    W->CbShading->setCurrentIndex(c.shading);
    CancelAndExpectWorkKept([&] {
      if (c.shortcut)
        QTest::keyClick(W, Qt::Key_D, Qt::ControlModifier);
      else
        QTest::mouseClick(W->BtBake, Qt::LeftButton);
    }, c.how, work, view);
  }
  // The bake of the work, run again to its end, gives the work again.
  W->CbShading->setCurrentIndex(2);
  W->SbAORt->SetValue(0);
  QTest::mouseClick(W->BtBake, Qt::LeftButton);
  EXPECT_EQ(W->StatusBarLabel2->toolTip(), "Texture: ");  // a bake ran to its end
  ExpectTextures(work);
  EXPECT_TRUE(messages.empty());
}

TEST_F(BakeCancel, EveryShadeBakeTakesTheNumberTypedWithoutReturn) {
  DepthMapWidth = 512;
  SelfShadow = 0;
  AOValue = 0;
  const QString half = Local("0.5");
  for (bool shortcut : {true, false}) {
    SCOPED_TRACE(shortcut ? "Ctrl+D" : "Texture > Bake Shadow");
    OpenWindow();
    QTest::mouseClick(W->BtShadow, Qt::LeftButton);
    RunEventLoop();
    // What the shadow layer is with Ambient 0.5 and with 0, each entered with Return.
    TypeInto(W->SbKa, half, true);
    ASSERT_EQ(Ka, 0.5);
    QTest::mouseClick(W->BtBake, Qt::LeftButton);
    const Bitmap withHalf = Textures[0]->Tx[6].bmp;
    TypeInto(W->SbKa, "0", true);
    ASSERT_EQ(Ka, 0);
    QTest::mouseClick(W->BtBake, Qt::LeftButton);
    ASSERT_FALSE(Textures[0]->Tx[6].bmp == withHalf);

    // 0.5 typed, no Return: the box shows it, and the bake uses it.
    TypeInto(W->SbKa, half, false);
    ASSERT_EQ(Ka, 0);
    Activate();
    W->SbKa->Edit()->setFocus();
    ASSERT_TRUE(W->SbKa->Edit()->hasFocus());  // the box would take Ctrl+D for itself, if any
    if (shortcut)
      QTest::keyClick(W->SbKa->Edit(), Qt::Key_D, Qt::ControlModifier);
    else
      ClickMenuItem(W->menuBar(), "Texture", W->AcTextureBakeShadow);
    RunEventLoop();
    EXPECT_EQ(Ka, 0.5);
    EXPECT_EQ(W->SbKa->Text(), half.toStdString());
    EXPECT_TRUE(Textures[0]->Tx[6].bmp == withHalf);

    // Setup.ini keeps it.
    CloseWindow();
    ResetSettingsToDefaults();
    OpenWindow();
    EXPECT_EQ(Ka, 0.5);
    CloseWindow();
  }
}

}  // namespace
