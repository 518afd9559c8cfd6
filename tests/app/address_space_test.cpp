// The real program on a machine that gives it little address space (ulimit -v, as prlimit --as
// sets it), without OpenGL: it comes up at a texture size that fits and ends normally by File > Exit
// and by SIGTERM, every time. It is driven from outside, as a person would, through the X server
// (xdotool). The sanitizers reserve terabytes of address space, so this needs the program built
// without them (make test builds it first); elsewhere the tests skip.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

#ifdef VELUNE_PLAIN_PROGRAM
constexpr const char* kProgram = VELUNE_PLAIN_PROGRAM;
#else
constexpr const char* kProgram = "";
#endif

constexpr rlim_t kAddressSpace = 1500000000;  // 1.5 GB

// What xdotool printed, or nothing when it failed.
QString Xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start("xdotool", arguments);
  if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return {};
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

struct ShownWindow {
  QString id;
  int width = 0, height = 0;
};

// The program's visible windows that xdotool finds by the title (by default "VELUNE4": the main
// window, its message boxes and the splash window).
std::vector<ShownWindow> ShownWindows(qint64 pid, const QString& title = "^VELUNE4$") {
  std::vector<ShownWindow> shown;
  const QString ids = Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name", title});
  for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
    ShownWindow w{id};
    for (const QString& line : Xdotool({"getwindowgeometry", "--shell", id}).split('\n')) {
      if (line.startsWith("WIDTH=")) w.width = line.mid(6).toInt();
      if (line.startsWith("HEIGHT=")) w.height = line.mid(7).toInt();
    }
    shown.push_back(w);
  }
  return shown;
}

// The main window is 1024 wide or more; a message box of a line or two is narrower and much lower
// than the 512 x 256 splash window.
bool IsMainWindow(const ShownWindow& w) { return w.width >= 1000; }
bool IsMessageBox(const ShownWindow& w) { return w.width > 0 && w.width < 1000 && w.height < 200; }

// The first shown window that `wanted` accepts within 30 s, while the program runs.
std::optional<ShownWindow> WaitForWindow(QProcess& program, bool (*wanted)(const ShownWindow&)) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30000 && program.state() == QProcess::Running) {
    for (const ShownWindow& w : ShownWindows(program.processId()))
      if (wanted(w)) return w;
    QTest::qWait(100);
  }
  return std::nullopt;
}

// Whether the bake's progress dialog ("Drawing", 265 x 76) is shown. xdotool finds the main window
// by that name as well, as the dialog's parent.
bool BakeShown(QProcess& program) {
  const std::vector<ShownWindow> shown = ShownWindows(program.processId(), "^Drawing$");
  return std::any_of(shown.begin(), shown.end(), [](const ShownWindow& w) { return !IsMainWindow(w); });
}


// Presses keys in the window, as a person at the keyboard, until done() says so (at most three
// tries: a window that has only just been shown may not take the first key yet).
template <class Done>
void PressUntil(const ShownWindow& window, const QString& keys, Done done) {
  for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
    Xdotool({"windowfocus", "--sync", window.id});
    QTest::qWait(200);
    Xdotool({"key", keys});
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 3000) QTest::qWait(50);
  }
}

class AddressSpaceLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!*kProgram || !std::filesystem::exists(kProgram)) GTEST_SKIP() << "no program built without sanitizers";
    if (Xdotool({"version"}).isEmpty()) GTEST_SKIP() << "xdotool is missing";
    // A model of 40 texture groups, one triangle each: 0.3 GB of layers at 512.
    std::string mtl, obj = "mtllib groups.mtl\nv 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\n";
    for (int g = 0; g < 40; ++g) {
      mtl += "newmtl m" + std::to_string(g) + "\n";
      obj += "usemtl m" + std::to_string(g) + "\nf 1/1 2/2 3/3\n";
    }
    WriteTextFile(files.File("groups.mtl"), mtl);
    WriteTextFile(files.File("groups.obj"), obj);
  }

  // Starts the program on the model under the address-space limit, with stored as its Setup.ini.
  void Start(QProcess& program, const std::string& stored, rlim_t addressSpace = kAddressSpace) {
    std::filesystem::create_directories(SettingsFolder());
    WriteTextFile(SettingsFile(), stored);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path()));
    env.insert("QT_XCB_GL_INTEGRATION", "none");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setChildProcessModifier([addressSpace] {
      const rlimit limit{addressSpace, addressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    });
    program.start(kProgram, {QString::fromStdString(files.File("groups.obj"))});
    ASSERT_TRUE(program.waitForStarted());
  }

  // Ends the program as round asks: even rounds by File > Exit (Ctrl+X), odd ones by SIGTERM. It
  // must end normally with code 0 within 10 s.
  void End(QProcess& program, const ShownWindow& window, int round) {
    if (round % 2 == 0)
      PressUntil(window, "ctrl+x", [&] { return program.state() == QProcess::NotRunning; });
    else
      ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended = program.state() == QProcess::NotRunning || program.waitForFinished(10000);
    if (!ended) program.kill();
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }

  // Waits for a message box and presses Return in it until it is gone.
  void AnswerMessage(QProcess& program) {
    const std::optional<ShownWindow> message = WaitForWindow(program, IsMessageBox);
    ASSERT_TRUE(message) << "no message; the program " << (program.state() == QProcess::Running ? "runs" : "ended");
    PressUntil(*message, "Return", [&] {
      const std::vector<ShownWindow> shown = ShownWindows(program.processId());
      return std::none_of(shown.begin(), shown.end(), [&](const ShownWindow& w) { return w.id == message->id; });
    });
  }

  std::string SettingsFolder() const { return config.Path() + "/ZAREN PROJECT/velune4"; }
  std::string SettingsFile() const { return SettingsFolder() + "/Setup.ini"; }

  TempDir config, files;
};

TEST_F(AddressSpaceLimit, FortyGroupsAt512ComeUpAndEndNormallyEveryTime) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(Start(program, "[Setup]\nTxWidth=512\n\n"));
    const std::optional<ShownWindow> window = WaitForWindow(program, IsMainWindow);
    ASSERT_TRUE(window) << "no main window; the program " << (program.state() == QProcess::Running ? "hangs" : "ended");
    const std::vector<ShownWindow> shown = ShownWindows(program.processId());
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), IsMessageBox)) << "a message came with it";
    ASSERT_NO_FATAL_FAILURE(End(program, *window, round));
    EXPECT_NE(ReadTextFile(SettingsFile()).find("\nTxWidth=512\n"), std::string::npos);
  }
}

// Setup.ini says 2048, which does not fit: a message says so before the window comes up at 512.
TEST_F(AddressSpaceLimit, AStoredSizeThatDoesNotFitIsToldAndTheWindowComesUpAt512EveryTime) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(Start(program, "[Setup]\nTxWidth=2048\n\n"));
    ASSERT_NO_FATAL_FAILURE(AnswerMessage(program));
    const std::optional<ShownWindow> window = WaitForWindow(program, IsMainWindow);
    ASSERT_TRUE(window) << "no main window after the message";
    ASSERT_NO_FATAL_FAILURE(End(program, *window, round));
    EXPECT_NE(ReadTextFile(SettingsFile()).find("\nTxWidth=512\n"), std::string::npos);
  }
}

// Setup.ini says 2048 where not even 1024 leaves room for a shade bake of the 40 groups (2.5 GB of
// address space): the start says which size it takes, and there a shade bake with cast shadows and
// ambient occlusion, all its maps at once, runs to its end with no message.
TEST_F(AddressSpaceLimit, AStoredSizeThatLeavesNoRoomToShadeComesUpWhereAShadeBakeRuns) {
  QProcess program;
  ASSERT_NO_FATAL_FAILURE(
      Start(program, "[Setup]\nTxWidth=2048\n\n[AmbientOcclusions]\nValue=1\nParticle=1\n\n", 2500000000));
  ASSERT_NO_FATAL_FAILURE(AnswerMessage(program));
  const std::optional<ShownWindow> window = WaitForWindow(program, IsMainWindow);
  ASSERT_TRUE(window) << "no main window after the message";
  // The Shadow button at the top of the panel on the right, then Bake Shadow (Ctrl+D).
  Xdotool({"mousemove", "--window", window->id, QString::number(window->width - 46), "37", "click", "1"});
  PressUntil(*window, "ctrl+d", [&] { return BakeShown(program); });
  ASSERT_TRUE(BakeShown(program)) << "no shade bake started";
  QElapsedTimer clock;
  clock.start();
  while (BakeShown(program) && clock.elapsed() < 120000) QTest::qWait(100);
  ASSERT_FALSE(BakeShown(program)) << "the shade bake did not end";
  QTest::qWait(500);
  const std::vector<ShownWindow> shown = ShownWindows(program.processId());
  EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), IsMessageBox)) << "the shade bake ended with a message";
  ASSERT_NO_FATAL_FAILURE(End(program, *window, 0));
  EXPECT_NE(ReadTextFile(SettingsFile()).find("\nTxWidth=512\n"), std::string::npos);
}

}  // namespace
