// The program ended from outside, as File > Exit ends it: by SIGTERM when the desktop session ends,
// by SIGINT when Ctrl+C is pressed in its terminal.
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "app/draw_dlg.h"
#include "app_fixture.h"
#include "platform/quit_request.h"
#include "platform/quit_signals.h"
#include "platform/image_codec.h"
#include "platform/thread_pool.h"
#include "support/textures_state.h"
#include "window_input.h"

namespace {

ino_t FileId(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The settings file that the program started with XDG_CONFIG_HOME=config reads, holding text.
std::string WriteSettingsFile(const TempDir& config, const std::string& text) {
  const std::string folder = config.Path() + "/ZAREN PROJECT/velune4/";
  std::filesystem::create_directories(folder);
  WriteTextFile(folder + "Setup.ini", text);
  return folder + "Setup.ini";
}

// Starts the real program with its settings under config, then waits until start-up has read the
// settings file: it writes it back then, a new file in the old one's place. False when the
// program did not get that far within 30 s.
bool StartProgram(QProcess& program, const TempDir& config, const std::string& settings,
                  const QStringList& arguments = {}) {
  const ino_t before = FileId(settings);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path()));
  env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");  // Qt's caches
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(VELUNE_PROGRAM, arguments);
  if (!program.waitForStarted()) return false;
  QElapsedTimer clock;
  clock.start();
  while (FileId(settings) == before && clock.elapsed() < 30000) QTest::qWait(20);
  return FileId(settings) != before;
}

TEST(QuitSignal, TheProgramEndedBySigtermWritesTheSessionsSettingsAndEndsNormally) {
  TempDir config;
  // The last session's settings, some of them not the defaults; start-up writes back what it read,
  // only the window's end writes every setting.
  const std::string last = "[Setup]\nTxWidth=1024\nVeDir=3\n\n[Shading]\nSelfShadow=40\n\n";
  const std::string file = WriteSettingsFile(config, last);

  QProcess program;
  ASSERT_TRUE(StartProgram(program, config, file)) << "the program did not start";
  EXPECT_EQ(ReadTextFile(file), last);
  QTest::qWait(500);  // a moment after reading its settings the editor waits for the user

  ::kill(pid_t(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const std::string saved = ReadTextFile(file);
  EXPECT_EQ(saved.rfind("[Setup]\nTxWidth=1024\nVeDir=3\nMeshTexure=1\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("\nSelfShadow=40\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nMaximized Window=0\n"), std::string::npos) << saved;
  // Nothing beside it: no temporary file.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Setup.ini"});
}

// A warning at start-up (here: the file named is no model) holds the window's creation; a SIGTERM
// meanwhile closes it, and the program comes up, writes its settings and ends.
TEST(QuitSignal, SigtermDuringAStartUpWarningEndsTheProgramNormally) {
  TempDir config, files;
  const std::string file = WriteSettingsFile(config, "[Setup]\nTxWidth=1024\n\n");
  WriteTextFile(files.File("notes.xyz"), "no model");

  QProcess program;
  ASSERT_TRUE(StartProgram(program, config, file, {QString::fromStdString(files.File("notes.xyz"))}))
      << "the program did not start";
  // The settings are read (and written back) just before the model: the warning follows at once.
  QTest::qWait(500);

  ::kill(pid_t(program.processId()), SIGTERM);
  const bool ended = program.waitForFinished(15000);
  if (!ended) program.kill();
  ASSERT_TRUE(ended) << "the warning held the program";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const std::string saved = ReadTextFile(file);
  EXPECT_EQ(saved.rfind("[Setup]\nTxWidth=1024\nMeshTexure=1\n", 0), 0u) << saved;  // the window's end wrote it
}

// The real windows, in this process, with the signals handled as the program handles them; the
// event loop runs as the program runs it, until the main window has closed.
class QuitSignalWindows : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // This whole test program must not end for want of an event loop while a test looks at what
    // the window left: the deadline here is a generous one.
    ASSERT_TRUE(InstallQuitSignalHandlers(60));
  }
  void TearDown() override {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    CancelQuitDeadlineForTesting();
    ResetQuitRequestForTesting();
    AppTest::TearDown();
  }

  // Runs the event loop as the program does, with start queued in it; the loop's result, or -1
  // when the main window had not closed within 20 s.
  int RunProgramLoop(const std::function<void()>& start) {
    QTimer::singleShot(0, W, start);
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, [] { QApplication::exit(-1); });
    give_up.start(20000);
    const int result = QApplication::exec();
    CancelQuitDeadlineForTesting();  // this process goes on, to look at what the program left
    return result;
  }
};

TEST_F(QuitSignalWindows, SigtermDuringABakeCancelsItAndTheWindowCloses) {
  UseLongShadeBakeSettings();
  OpenWindow();
  ASSERT_NO_FATAL_FAILURE(BakeQuickShadeWork());
  RunEventLoop();
  const TexturesState work = TexturesNow();

  bool signalled = false;
  auto whileBaking = WhenModal([&](QDialog& d) {
    ASSERT_EQ(&d, DrawDlg);
    const TWorkerThread* worker = DrawDlg->CurrentWorker();
    ASSERT_NE(worker, nullptr);
    while (worker->IsRunning() && worker->GetProgress() < 0.1f) QTest::qWait(5);
    ASSERT_TRUE(worker->IsRunning()) << "the bake ended before the signal";
    ::kill(::getpid(), SIGTERM);
    ::kill(::getpid(), SIGTERM);  // a second one while the program ends changes nothing
    signalled = true;
  });
  EXPECT_EQ(RunProgramLoop([this] { QTest::mouseClick(W->BtBake, Qt::LeftButton); }), 0);
  EXPECT_TRUE(signalled);
  EXPECT_TRUE(QuitRequested());
  EXPECT_FALSE(W->isVisible());
  EXPECT_FALSE(DrawDlg->Busy());
  EXPECT_FALSE(DrawDlg->isVisible());
  ExpectTextures(work);
  EXPECT_TRUE(messages.empty());
}

// SIGTERM while Texture > Save writes many groups: the files under way are finished, no further one
// is begun, no temporary file stays beside them, and the window closes; its end writes the session's
// settings.
TEST_F(QuitSignalWindows, SigtermDuringASaveEndsItsFilesAndTheWindowWritesTheSettings) {
  TxWidth = 1024;
  constexpr int kGroups = 16;
  OpenModelOfGroups(kGroups);
  for (int g = 0; g < kGroups; ++g) PaintNoise(g);
  W->AcTextureResolution2048->trigger();  // a value of this session, which only the end writes
  struct Threads {
    Threads() { SetThreadCount(2); }  // a few files under way at a time, the rest still to come
    ~Threads() { SetThreadCount(0); }
  } threads;

  // The signal comes as the first file is complete.
  bool signalled = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (signalled || !std::filesystem::exists(files.File("t-00.png"))) return;
    ::kill(::getpid(), SIGTERM);
    signalled = true;
  });
  watch.start();
  AnswerFileDialog(files.File("t.png"));
  EXPECT_EQ(RunProgramLoop([this] { W->AcTextureSave->trigger(); }), 0);
  watch.stop();
  ASSERT_TRUE(signalled) << "the save ended before its first file";
  EXPECT_FALSE(W->isVisible());
  EXPECT_TRUE(messages.empty());

  // What is there is whole; not everything was begun.
  int written = 0;
  for (const std::string& name : files.Entries()) {
    if (name == "groups.obj" || name == "groups.mtl") continue;
    ASSERT_EQ(name.rfind("t-", 0), 0u) << name << " is no texture file (a temporary left behind?)";
    Bitmap picture;
    ASSERT_NO_THROW(LoadImageFile(files.File(name), picture)) << name;
    EXPECT_EQ(picture.Width(), 1024) << name;
    ++written;
  }
  EXPECT_GE(written, 1);
  EXPECT_LT(written, kGroups);

  CloseWindow();
  const std::string ini = ReadTextFile(SettingsFile());
  EXPECT_NE(ini.find("\nTxWidth=1024\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("\nDepthMapWidth=2048\n"), std::string::npos) << ini;
}

TEST_F(QuitSignalWindows, SigintGivesWayToAnOpenFileDialogAndTheWindowCloses) {
  OpenWindow();
  SetFileDialogResponder(nullptr);  // the real dialog
  bool shown = false;
  auto whileChoosing = WhenModal([&](QDialog& d) {
    shown = qobject_cast<QFileDialog*>(&d) != nullptr;
    ::kill(::getpid(), SIGINT);
  });
  EXPECT_EQ(RunProgramLoop([this] { W->AcSourceOpen->trigger(); }), 0);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(W->isVisible());
  EXPECT_EQ(W->StatusBarLabel3->toolTip(), "Source: ");  // nothing was opened
  EXPECT_TRUE(messages.empty());
}

// Values typed without Return, one box left for another and one still holding the caret: SIGTERM
// ends the program as File > Exit does, and Setup.ini keeps them as the boxes show them.
TEST_F(QuitSignalWindows, SigtermSavesTheValuesTypedWithoutReturn) {
  OpenWindow();
  QTest::mouseClick(W->BtShadow, Qt::LeftButton);
  RunEventLoop();
  TypeInto(W->SbShadow, Local("50.5"), false);
  TypeInto(W->SbKa, Local("0.42"), false);
  ASSERT_TRUE(W->SbKa->Edit()->hasFocus());
  EXPECT_EQ(RunProgramLoop([] { ::kill(::getpid(), SIGTERM); }), 0);
  EXPECT_FALSE(W->isVisible());
  CloseWindow();
  const std::string ini = ReadTextFile(SettingsFile());
  EXPECT_NE(ini.find("\nKa=" + Local("0.42").toStdString() + "\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("\nSelfShadow=51\n"), std::string::npos) << ini;
}

}  // namespace
