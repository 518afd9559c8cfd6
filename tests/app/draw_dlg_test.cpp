// The bake progress dialog: bakes run on their workers under the modal dialog, Cancel and Escape
// stop them, a failure ends one with a message saying what failed, the Sumi question comes first.
#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/app_windows.h"
#include "app/dialog_test_support.h"
#include "app/draw_dlg.h"
#include "platform/thread_pool.h"
#include "app/sumi_dlg.h"
#include "bake/depth_map.h"
#include "bake/shade_support.h"
#include "bake/shade_worker.h"
#include "settings/settings.h"
#include "support/memory_limit.h"
#include "ui/file_dialogs.h"
#include "ui/spin_box.h"

namespace {

const TDbl3D kLight{0, 0, -1}, kEye{0.2, -0.3, -1};
constexpr TAlphaColor kUntouched = 0x80402010;
constexpr int kHugeWidth = 10'000'000;

class DrawDlgTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    TxWidth = 64;
    SetMessageBoxResponder([this](TMessageKind, const std::string& text) { messages.push_back(text); });
  }
  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    SumiDlg = nullptr;
    DialogTest::TearDown();
  }
  // Textures for the model with every shadow layer marked, so writes show.
  void MarkedTextures(int groups) {
    TxCreate(groups);
    for (int g = 0; g < groups; ++g) Textures[g]->Tx[6].bmp.Clear(kUntouched);
  }

  TDrawDlg dlg{nullptr};
  std::vector<std::string> messages;
};

TEST_F(DrawDlgTest, LayoutAsDesigned) {
  EXPECT_EQ(dlg.windowTitle(), "Drawing");
  EXPECT_EQ(dlg.size(), QSize(265, 76));
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(dlg.ProgressBar1->geometry(), QRect(12, 12, 241, 20));
  EXPECT_EQ(dlg.BtCancel->geometry(), QRect(92, 44, 80, 22));
  EXPECT_EQ(dlg.BtCancel->text(), "Cancel");
  EXPECT_EQ(dlg.Timer1->interval(), 100);
}

TEST_F(DrawDlgTest, TimerTickWithoutBakeChangesNothing) {
  dlg.ProgressBar1->setValue(37);
  dlg.Timer1Timer();
  dlg.BtCancelClick();
  EXPECT_EQ(dlg.ProgressBar1->value(), 37);
  EXPECT_FALSE(dlg.Busy());
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_FALSE(dlg.Timer1->isActive());  // a quiet editor is not woken by it
}

TEST_F(DrawDlgTest, ProgressMaximaOfTheBakes) {
  struct Case {
    bool texture;
    int bakeType, selfShadow, aoValue, groups, max;
  } cases[] = {
      {true, 1, 0, 0, 1, 100},      // "X-ray": the projection alone
      {true, 0, 0, 0, 3, 600},      // "Sunrays": depth map and projection
      {false, 0, 0, 0, 2, 200},     // shading only
      {false, 0, 100, 50, 3, 900},  // depth map, ambient occlusion, shading
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    BakeType = c.bakeType, SelfShadow = c.selfShadow, AOValue = c.aoValue, AOParticle = 1;
    TOBJStates m = MakeSphere(c.groups);
    MarkedTextures(c.groups);
    int max = -1;
    bool timerRan = false;
    auto answer = WhenModal([&](QDialog&) {
      ASSERT_NE(dlg.CurrentWorker(), nullptr);
      max = dlg.CurrentWorker()->MaxStatus;
      timerRan = dlg.Timer1->isActive();
    });
    // True: the bake ran to its end.
    EXPECT_TRUE(c.texture ? dlg.TextureBake(m, 64) : dlg.ShadowBake(m, kLight, kEye, 64));
    EXPECT_EQ(max, c.max);
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(dlg.Busy());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.Timer1->isActive());
    const int layer = c.texture ? VeDir : 6;
    for (int g = 0; g < c.groups; ++g) EXPECT_TRUE(Textures[g]->Tx[layer].b) << g;
  }
}

TEST_F(DrawDlgTest, BarFollowsTheWorkersProgress) {
  // A bake of about half a second on one pool thread: the timer shows GetProgress on the 0..100
  // bar as it grows.
  struct OnePoolThread {
    OnePoolThread() { SetThreadCount(1); }
    ~OnePoolThread() { SetThreadCount(0); }
  } onePoolThread;
  SelfShadow = 100, AOValue = 50, AOParticle = 30, AOWidth = 100;
  TOBJStates m = MakeSphere(3);
  MarkedTextures(3);
  std::vector<int> shown;
  QTimer sample;
  QObject::connect(&sample, &QTimer::timeout, [&] {
    if (dlg.isVisible()) shown.push_back(dlg.ProgressBar1->value());
  });
  sample.start(10);
  dlg.ShadowBake(m, kLight, kEye, 512);
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_GT(shown.back(), 0);
  EXPECT_LE(shown.back(), 100);
  EXPECT_TRUE(Textures[2]->Tx[6].b);

  // A model without groups: nothing to bake, the bar stays at 0 and the dialog closes.
  TOBJStates empty;
  TxCreate(0);
  shown.clear();
  dlg.TextureBake(empty, 64);
  EXPECT_FALSE(dlg.Busy());
  for (int v : shown) EXPECT_EQ(v, 0);
}

TEST_F(DrawDlgTest, StopRequestEndsTheBakeOnlyWhenTheWorkerHasEnded) {
  // A shade bake of about two seconds (depth map to 300, ambient occlusion to 600, shading to
  // 900), stopped at once: the dialog stays until the worker has ended, and every layer stays as it
  // was.
  SelfShadow = 100, AOValue = 50, AOParticle = 100, AOWidth = 100;
  TxWidth = 128;
  enum Stop { CancelButton, EscapeKey, CloseIcon };
  for (Stop stop : {CancelButton, EscapeKey, CloseIcon}) {
    SCOPED_TRACE(stop);
    TOBJStates m = MakeSphere(3);
    MarkedTextures(3);
    bool openAfterStop = false, busyAfterStop = false;
    float statusAtStop = -1;
    auto answer = WhenModal([&](QDialog& d) {
      if (stop == CancelButton) SaveScreenshot(d, "draw_dlg");
      statusAtStop = dlg.CurrentWorker()->Status();
      if (stop == CancelButton) QTest::mouseClick(dlg.BtCancel, Qt::LeftButton);
      if (stop == EscapeKey) QTest::keyClick(&dlg, Qt::Key_Escape);
      if (stop == CloseIcon) dlg.close();
      openAfterStop = dlg.isVisible();
      busyAfterStop = dlg.Busy();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(dlg.ShadowBake(m, kLight, kEye, 512));
    EXPECT_LT(clock.elapsed(), 1500);
    ASSERT_LT(statusAtStop, 600) << "the stop came after the writing stage had begun";
    EXPECT_TRUE(openAfterStop);
    EXPECT_TRUE(busyAfterStop);
    EXPECT_FALSE(dlg.Busy());
    EXPECT_FALSE(dlg.isVisible());
    for (int g = 0; g < 3; ++g) {
      EXPECT_FALSE(Textures[g]->Tx[6].b);
      EXPECT_TRUE(AllPixels(Textures[g]->Tx[6].bmp, kUntouched));
    }
    EXPECT_TRUE(DepthMap.empty());
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(DrawDlgTest, MemoryThatCannotBeHadEndsTheBakeWithOneMessageNamingIt) {
  // The worker ends, the dialog closes at its next tick, the layers stay as they were, and one
  // error box says what needed the memory.
  SelfShadow = 100;
  BakeType = 0;
  constexpr std::size_t kNoLimit = std::size_t(-1);
  const std::size_t kLayer = 64 * 64 * 4, kShadowMap = 64 * 64 * 8;
  struct Case {
    bool texture;
    int dpWidth;
    std::size_t room;  // beyond what the checked allocations hold at the start
    std::string memoryFor;
  } cases[] = {
      // A width of ten million asks for a map of petabytes, more than any address space holds
      // (yet within what a vector may be asked for).
      {false, kHugeWidth, kNoLimit, "the depth map (10,799,999,280,000,012 bytes)"},
      {true, kHugeWidth, kNoLimit, "the depth map (4,799,999,520,000,012 bytes)"},
      // A machine whose memory ends before the map of the finest resolution: 6143 x 6143 cells of
      // 12 bytes for the shade bake, 4095 x 4095 for the texture bake.
      {false, 2048, 64 << 20, "the depth map (452,837,388 bytes)"},
      {true, 2048, 64 << 20, "the depth map (201,228,300 bytes)"},
      // ... or before the copy that puts the layers back, or before the shadow maps.
      {false, 64, 0, "the backup of the layers (16,384 bytes)"},
      {true, 64, kLayer, "the backup of the layers (16,384 bytes)"},
      {false, 64, 2 * kLayer + kShadowMap, "the shadow maps (32,768 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.texture ? "texture " : "shade ") << c.dpWidth << " " << c.room);
    TOBJStates m = MakeSphere(2);
    MarkedTextures(2);
    for (int g = 0; g < 2; ++g) Textures[g]->Tx[VeDir].bmp.Clear(kUntouched);
    messages.clear();
    {
      std::optional<MemoryLimit> limit;
      if (c.room != kNoLimit) limit.emplace(c.room);
      EXPECT_FALSE(c.texture ? dlg.TextureBake(m, c.dpWidth) : dlg.ShadowBake(m, kLight, kEye, c.dpWidth));
    }
    EXPECT_FALSE(dlg.Busy());
    EXPECT_FALSE(dlg.isVisible());
    for (int g = 0; g < 2; ++g) {
      EXPECT_FALSE(Textures[g]->Tx[6].b);
      EXPECT_FALSE(Textures[g]->Tx[VeDir].b);
      EXPECT_TRUE(AllPixels(Textures[g]->Tx[6].bmp, kUntouched));
      EXPECT_TRUE(AllPixels(Textures[g]->Tx[VeDir].bmp, kUntouched));
    }
    EXPECT_TRUE(DepthMap.empty());
    EXPECT_EQ(messages, std::vector<std::string>{"The bake could not be finished: Not enough memory for " +
                                                 c.memoryFor + ". The layers are unchanged."});
  }
  // The program goes on: the next bake works.
  messages.clear();
  SelfShadow = 0;
  TOBJStates m = MakeSphere(1);
  MarkedTextures(1);
  EXPECT_TRUE(dlg.ShadowBake(m, kLight, kEye, 64));
  EXPECT_TRUE(Textures[0]->Tx[6].b);
  EXPECT_TRUE(messages.empty());
}

TEST_F(DrawDlgTest, SumiStyleAsksFirst) {
  ShadingType = 3;
  SumiLine = 2;
  TSumiDlg sumi(nullptr);
  SumiDlg = &sumi;
  int progressShown = 0;
  QObject::connect(&dlg, &QDialog::finished, [&] { ++progressShown; });

  // Cancelled: no worker, no progress dialog, no change.
  TOBJStates m = MakeCube();
  MarkedTextures(1);
  bool busyWhileAsking = true;
  auto answer = WhenModal([&](QDialog& d) {
    ASSERT_EQ(&d, &sumi);
    busyWhileAsking = dlg.Busy();
    QTest::keyClick(sumi.SpinBox1->Edit(), Qt::Key_Up);
    QTest::mouseClick(sumi.BtnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(dlg.ShadowBake(m, kLight, kEye, 64));
  EXPECT_FALSE(busyWhileAsking);
  EXPECT_EQ(progressShown, 0);
  EXPECT_FALSE(Textures[0]->Tx[6].b);
  EXPECT_TRUE(AllPixels(Textures[0]->Tx[6].bmp, kUntouched));
  EXPECT_EQ(SumiLine, 2);

  // Confirmed: the parameters are stored, then the bake runs.
  answer = WhenModal([&](QDialog&) {
    QTest::keyClick(sumi.SpinBox1->Edit(), Qt::Key_Up);
    QTest::mouseClick(sumi.BtnOK, Qt::LeftButton);
  });
  EXPECT_TRUE(dlg.ShadowBake(m, kLight, kEye, 64));
  EXPECT_EQ(SumiLine, 3);
  EXPECT_EQ(progressShown, 1);
  EXPECT_TRUE(Textures[0]->Tx[6].b);

  // Other shading types never ask.
  ShadingType = 2;
  SumiDlg = nullptr;
  dlg.ShadowBake(m, kLight, kEye, 64);
  EXPECT_EQ(progressShown, 2);
}

}  // namespace
