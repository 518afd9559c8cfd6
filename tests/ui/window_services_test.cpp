// The small services every window relies on: file-dialog filters and the test seam, the idle
// handler, held keys, key codes, error texts, the version text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <stdexcept>

#include "platform/checked_alloc.h"
#include "ui/error_report.h"
#include "ui/file_dialogs.h"
#include "ui/image_control.h"
#include "ui/idle.h"
#include "ui/key_codes.h"
#include "ui/os_helpers.h"

namespace {

// Lets the event loop run, and wait, for ms milliseconds.
void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(FileDialogs, FiltersBecomeQtNameFilters) {
  EXPECT_EQ(QtNameFilters("PNG File|*.png|TGA File|*.tga"), "PNG File (*.png);;TGA File (*.tga)");
  EXPECT_EQ(QtNameFilters("All File|*.tga;*.bmp;*.jpg"), "All File (*.tga *.bmp *.jpg)");
}

TEST(FileDialogs, TheSeamAnswersInsteadOfTheDialog) {
  TFileDialogRequest seen;
  SetFileDialogResponder([&seen](const TFileDialogRequest& r) {
    seen = r;
    return TFileDialogAnswer{true, "/tmp/a.tga", 2};
  });
  TSaveDialog save;
  save.Title = "Save Texture";
  save.Filter = "PNG File|*.png|TGA File|*.tga";
  save.OverwritePrompt = true;
  ASSERT_TRUE(save.Execute(nullptr));
  EXPECT_TRUE(seen.Save);
  EXPECT_EQ(seen.Title, "Save Texture");
  EXPECT_TRUE(seen.OverwritePrompt);
  EXPECT_EQ(save.FileName, "/tmp/a.tga");
  EXPECT_EQ(save.FilterIndex, 2);

  SetFileDialogResponder([](const TFileDialogRequest&) { return TFileDialogAnswer{}; });
  TOpenDialog open;
  open.FileName = "kept";
  EXPECT_FALSE(open.Execute(nullptr));
  EXPECT_EQ(open.FileName, "kept");
  SetFileDialogResponder(nullptr);

  std::string shown;
  SetMessageBoxResponder([&shown](TMessageKind, const std::string& text) { shown = text; });
  ShowMessageBox(nullptr, TMessageKind::Warning, "Hello");
  EXPECT_EQ(shown, "Hello");
  SetMessageBoxResponder(nullptr);
}

// A name typed without an extension (a lone dot included) takes the chosen filter's first
// pattern's; a name with one, or a filter that names none, keeps the name as typed.
TEST(FileDialogs, ASaveNameWithoutExtensionTakesTheFilters) {
  const struct {
    std::string filter;
    int index;
    std::string typed, chosen;
  } cases[] = {{"PNG File|*.png|TGA File|*.tga", 2, "/d/t", "/d/t.tga"},
               {"PNG File|*.png|TGA File|*.tga", 1, "/d/t.", "/d/t.png"},
               {"PNG File|*.png|TGA File|*.tga", 1, "/a.b/t", "/a.b/t.png"},
               {"PNG File|*.png|TGA File|*.tga", 1, "/d/t.jpg", "/d/t.jpg"},
               {"Images|*.psd;*.png", 1, "/d/t", "/d/t.psd"},
               {"All|*.*", 1, "/d/t", "/d/t"},
               {"All|*", 1, "/d/t", "/d/t"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter + " " + c.typed);
    SetFileDialogResponder([&c](const TFileDialogRequest&) { return TFileDialogAnswer{true, c.typed, c.index}; });
    TSaveDialog save;
    save.Filter = c.filter;
    ASSERT_TRUE(save.Execute(nullptr));
    EXPECT_EQ(save.FileName, c.chosen);
  }
  SetFileDialogResponder(nullptr);
}

TEST(IdleHandler, RunsWhenTheLoopWaitsAndNeverReentrantly) {
  int runs = 0;
  int depth = 0;
  int deepest = 0;
  SetApplicationIdleHandler([&] {
    ++runs;
    ++depth;
    deepest = std::max(deepest, depth);
    if (runs == 1) RunEventLoop(5);  // a modal loop inside the handler
    --depth;
  });
  RunEventLoop(30);
  SetApplicationIdleHandler(nullptr);
  EXPECT_GE(runs, 1);
  EXPECT_EQ(deepest, 1);
  const int before = runs;
  RunEventLoop(10);
  EXPECT_EQ(runs, before);
}

TEST(IdleHandler, AQuietLoopDoesNotSpin) {
  int runs = 0;
  SetApplicationIdleHandler([&runs] { ++runs; });
  RunEventLoop(200);
  SetApplicationIdleHandler(nullptr);
  // Woken by the loop's own timer and the odd window-system event, never continually.
  EXPECT_LT(runs, 50);
}

TEST(KeyState, HeldKeysAreTrackedFromTheApplicationsKeyEvents) {
  InstallKeyStateTracker();
  QWidget w;
  w.show();
  EXPECT_FALSE(FMXGetKeyState(kVK_Space));
  QTest::keyPress(&w, Qt::Key_Space);
  EXPECT_TRUE(FMXGetKeyState(kVK_Space));
  QTest::keyRelease(&w, Qt::Key_Space);
  EXPECT_FALSE(FMXGetKeyState(kVK_Space));
}

TEST(ControlEvents, WheelEventsComeOncePerNotch) {
  TImageControl control;
  std::vector<int> deltas;
  control.Events.OnMouseWheel = [&deltas](TShiftState, int d) { deltas.push_back(d); };
  auto wheel = [&control](QPoint angle) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&control, &e);
  };
  wheel({0, 120});   // a mouse notch away from the user
  wheel({0, -240});  // two towards
  for (int i = 0; i < 3; ++i) wheel({0, 40});  // a touchpad: three parts make one notch
  wheel({120, 0});   // sideways: no wheel turn
  EXPECT_EQ(deltas, (std::vector<int>{120, -120, -120, 120}));
}

TEST(ControlEvents, AnErrorInAHandlerIsShownNotThrown) {
  TImageControl control;
  control.Events.OnMouseDown = [](TMouseButton, TShiftState, float, float) { throw std::runtime_error("Disk full"); };
  std::string shown;
  SetMessageBoxResponder([&shown](TMessageKind, const std::string& text) { shown = text; });
  QTest::mousePress(&control, Qt::LeftButton);
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(shown, "Disk full");
}

TEST(ErrorReport, MemoryThatCannotBeHadSaysWhatNeededItAndHowMuch) {
  struct Case {
    std::exception_ptr error;
    std::string text;
  } cases[] = {
      {std::make_exception_ptr(OutOfMemoryError(452837388, "the depth map")),
       "Not enough memory for the depth map (452,837,388 bytes)."},
      {std::make_exception_ptr(OutOfMemoryError(0, "the depth map")), "Not enough memory for the depth map."},
      {std::make_exception_ptr(OutOfMemoryError(1024)),
       "Not enough memory for this operation (1,024 bytes)."},
      {std::make_exception_ptr(std::bad_alloc()), "Not enough memory for this operation."},
      {std::make_exception_ptr(std::runtime_error("Disk full")), "Disk full"},
      {std::make_exception_ptr(42), "An unknown error occurred."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorText(c.error), c.text);
    // The same words where not even the message's memory can be had, cut to the room given.
    char text[80], cut[20];
    ErrorTextInto(c.error, text);
    EXPECT_EQ(std::string(text), c.text);
    ErrorTextInto(c.error, cut);
    EXPECT_EQ(std::string(cut), c.text.substr(0, sizeof cut - 1));
  }
}

// An error whose message box cannot be had for lack of memory, one that comes while another's box
// is shown, and an exception that reaches the application's event delivery from a handler of the
// toolkit's: none goes further. The first two are written to the standard error, the last shown as
// ReportErrors shows it.
TEST(ErrorReport, NoErrorReachesTheEventLoop) {
  SetMessageBoxResponder([](TMessageKind, const std::string&) { throw std::bad_alloc(); });
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(ReportErrors([] { throw OutOfMemoryError(2048, "the depth map"); }));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not enough memory for the depth map (2,048 bytes).\n");

  // An error while the box for another is shown: no box in the box.
  std::string shown;
  SetMessageBoxResponder([&shown](TMessageKind, const std::string& text) {
    shown = text;
    ReportErrors([] { throw std::runtime_error("Disk full"); });
  });
  testing::internal::CaptureStderr();
  ReportErrors([] { throw std::runtime_error("Cannot read file"); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Disk full\n");
  EXPECT_EQ(shown, "Cannot read file");

  SetMessageBoxResponder([&shown](TMessageKind, const std::string& text) { shown = text; });
  struct Thrower : QObject {
    bool event(QEvent*) override { throw OutOfMemoryError(4096, "the picture to show"); }
  } thrower;
  QEvent event(QEvent::User);
  EXPECT_NO_THROW(EXPECT_FALSE(QApplication::sendEvent(&thrower, &event)));
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(shown, "Not enough memory for the picture to show (4,096 bytes).");
}

TEST(KeyCodes, QtKeysBecomeTheMacVirtualCodes) {
  const std::tuple<int, int, int> cases[] = {
      {Qt::Key_Minus, Qt::NoModifier, 0x1B},      {Qt::Key_Equal, Qt::NoModifier, 0x18},
      {Qt::Key_Plus, Qt::KeypadModifier, 0x45},   {Qt::Key_Minus, Qt::KeypadModifier, 0x4E},
      {Qt::Key_Left, Qt::NoModifier, 0x7B},       {Qt::Key_Right, Qt::NoModifier, 0x7C},
      {Qt::Key_Down, Qt::NoModifier, 0x7D},       {Qt::Key_Up, Qt::NoModifier, 0x7E},
      {Qt::Key_Space, Qt::NoModifier, 0x31},      {Qt::Key_A, Qt::NoModifier, 0},
      {Qt::Key_Return, Qt::NoModifier, kVK_Return},
      // The minus and equal keys with Shift; characters that are no key of ours.
      {Qt::Key_Underscore, Qt::ShiftModifier, 0x1B}, {Qt::Key_Plus, Qt::ShiftModifier, 0x18},
      {Qt::Key_Underscore, Qt::NoModifier, 0},       {Qt::Key_Plus, Qt::NoModifier, 0},
      {Qt::Key_BraceLeft, Qt::ShiftModifier, 0},     {Qt::Key_AsciiTilde, Qt::ShiftModifier, 0}};
  for (const auto& [key, modifiers, code] : cases) EXPECT_EQ(MacVirtualKeyCode(key, modifiers), code) << key;
}

TEST(Version, OneTrailingDotIsRemoved) {
  EXPECT_EQ(VersionWithoutTrailingDot("4.0."), "4.0");
  EXPECT_EQ(VersionWithoutTrailingDot("4.0"), "4.0");
  EXPECT_EQ(VersionWithoutTrailingDot("4.0.."), "4.0.");
  EXPECT_EQ(VersionWithoutTrailingDot(""), "");
  EXPECT_FALSE(AppVersion().empty());
}

}  // namespace
