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

// A line "key value kB" of the program's /proc status, in bytes (0 when there is none).
std::uint64_t StatusBytes(QProcess& program, const std::string& key) {
  const std::string status = ReadTextFile("/proc/" + std::to_string(program.processId()) + "/status");
  const std::size_t at = status.find("\n" + key + ":");
  return at == std::string::npos ? 0 : std::stoull(status.substr(at + key.size() + 2)) * 1024;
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
// ambient occlusion, all its maps at once, runs to its end with no message. That the bake made its
// maps shows in the program's peak mapping, however soon it ended; that it ended without a message
// shows when File > Exit ends the program (a message box would hold the window).
TEST_F(AddressSpaceLimit, AStoredSizeThatLeavesNoRoomToShadeComesUpWhereAShadeBakeRuns) {
  QProcess program;
  ASSERT_NO_FATAL_FAILURE(
      Start(program, "[Setup]\nTxWidth=2048\n\n[AmbientOcclusions]\nValue=1\nParticle=1\n\n", 2500000000));
  ASSERT_NO_FATAL_FAILURE(AnswerMessage(program));
  const std::optional<ShownWindow> window = WaitForWindow(program, IsMainWindow);
  ASSERT_TRUE(window) << "no main window after the message";
  // The Shadow button at the top of the panel on the right, then Bake Shadow (Ctrl+D). At 512 the
  // shadow and ambient-occlusion maps of the 40 groups take 160 MB, the depth map 108 MB more.
  Xdotool({"mousemove", "--window", window->id, QString::number(window->width - 46), "37", "click", "1"});
  QTest::qWait(300);
  const std::uint64_t mapped = StatusBytes(program, "VmSize");
  const auto baked = [&] { return StatusBytes(program, "VmPeak") >= mapped + (200 << 20); };
  PressUntil(*window, "ctrl+d", baked);
  ASSERT_TRUE(baked()) << "no shade bake made its maps";
  QElapsedTimer clock;
  clock.start();
  while (BakeShown(program) && clock.elapsed() < 60000) QTest::qWait(100);
  QTest::qWait(500);
  const std::vector<ShownWindow> shown = ShownWindows(program.processId());
  EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), IsMessageBox)) << "the shade bake ended with a message";
  ASSERT_NO_FATAL_FAILURE(End(program, *window, 0));
  EXPECT_NE(ReadTextFile(SettingsFile()).find("\nTxWidth=512\n"), std::string::npos);
}

// Texture > Size > 512, 1024 or 2048 (index 0, 1 or 2) in the window, by mouse and keyboard (the
// Texture menu is the second in the menu bar, Size its seventh item); whether a message box came
// within 1.5 s, the size change's time.
bool ChooseTextureSizeRefused(QProcess& program, const ShownWindow& window, int index) {
  Xdotool({"windowfocus", "--sync", window.id});
  Xdotool({"mousemove", "--window", window.id, "66", "8", "click", "1"});
  QTest::qWait(500);
  Xdotool({"key", "--delay", "100", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right"});
  QTest::qWait(300);
  for (int i = 0; i < index; ++i) Xdotool({"key", "Down"});
  Xdotool({"key", "Return"});
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 1500) {
    const std::vector<ShownWindow> shown = ShownWindows(program.processId());
    if (std::any_of(shown.begin(), shown.end(), IsMessageBox)) return true;
    QTest::qWait(100);
  }
  return false;
}

// The start and the size menu judge a size alike, also after the textures of another size have
// come and gone: under each limit a start with 2048 stored comes up at the largest size that
// leaves room to bake, and from 512 Texture > Size takes 1024 twice (by way of 512) exactly where
// that start took it, and otherwise refuses it with a message each time. Setup.ini keeps the size
// each run ends at.
TEST_F(AddressSpaceLimit, TheStartAndTheSizeMenuTakeTheSameSize) {
  struct Case {
    rlim_t addressSpace;
    int size;
  } const cases[] = {{2600000000, 512}, {3200000000, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.addressSpace << " bytes");
    int started = 0;  // the size the start took
    {
      QProcess program;
      ASSERT_NO_FATAL_FAILURE(Start(program, "[Setup]\nTxWidth=2048\n\n", c.addressSpace));
      ASSERT_NO_FATAL_FAILURE(AnswerMessage(program));
      const std::optional<ShownWindow> window = WaitForWindow(program, IsMainWindow);
      ASSERT_TRUE(window) << "no main window after the message";
      ASSERT_NO_FATAL_FAILURE(End(program, *window, 0));
      for (const int size : {512, 1024})
        if (ReadTextFile(SettingsFile()).find("\nTxWidth=" + std::to_string(size) + "\n") != std::string::npos)
          started = size;
      EXPECT_EQ(started, c.size) << "the start";
    }
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(Start(program, "[Setup]\nTxWidth=512\n\n", c.addressSpace));
    const std::optional<ShownWindow> window = WaitForWindow(program, IsMainWindow);
    ASSERT_TRUE(window) << "no main window";
    for (const int index : {1, 0, 1}) {
      const bool refused = ChooseTextureSizeRefused(program, *window, index);
      EXPECT_EQ(refused, index == 1 && started == 512) << "Texture > Size, item " << index;
      if (refused) {
        ASSERT_NO_FATAL_FAILURE(AnswerMessage(program));
      }
    }
    ASSERT_NO_FATAL_FAILURE(End(program, *window, 0));
    EXPECT_NE(ReadTextFile(SettingsFile()).find("\nTxWidth=" + std::to_string(started) + "\n"), std::string::npos)
        << "the menu";
  }
}

}  // namespace
