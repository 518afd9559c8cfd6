// Long work off the user-interface thread: the window is drawn meanwhile under a wait cursor, and
// the work's error reaches the caller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <new>
#include <optional>
#include <thread>

#include "ui/busy_work.h"

namespace {

// Waits until ready or 5 s have passed (a broken test fails instead of hanging).
void WaitUntil(const std::atomic<bool>& ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ready.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class Watched : public QWidget {
 public:
  std::atomic<bool> paintedWhileBusy{false};

 protected:
  void paintEvent(QPaintEvent*) override {
    if (BusyWorkRunning()) paintedWhileBusy = true;
  }
};

class BusyWork : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  Watched window;
};

}  // namespace

TEST_F(BusyWork, TheWindowIsDrawnUnderAWaitCursorWhileTheWorkRuns) {
  std::thread::id workThread;
  std::optional<Qt::CursorShape> cursor;
  const auto work = [&] {
    workThread = std::this_thread::get_id();
    WaitUntil(window.paintedWhileBusy);
  };
  const auto tick = [&] {
    if (!cursor && QApplication::overrideCursor()) cursor = QApplication::overrideCursor()->shape();
    window.update();  // drawn by the waiting loop, not at once
  };
  RunBusy(work, tick);
  EXPECT_TRUE(window.paintedWhileBusy);
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_EQ(cursor, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(BusyWorkRunning());
}

TEST_F(BusyWork, AnErrorOfTheWorkReachesTheCaller) {
  EXPECT_THROW(RunBusy([] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(BusyWorkRunning());
}

TEST(SharedProgress, FractionOfTheMaximum) {
  const struct {
    double max, value, fraction;
  } cases[] = {{0, 0, 0}, {0, 3, 0}, {4, 1, 0.25}, {4, 4, 1}, {4, 9, 1}, {4, -1, 0}};
  for (const auto& c : cases) {
    TSharedProgress p;
    p.SetMax(c.max);
    p.SetValue(c.value);
    EXPECT_EQ(p.Fraction(), c.fraction) << c.max << " " << c.value;
  }
}
