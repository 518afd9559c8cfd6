// Texture > Save and Source > Save as a person meets them: a save that fails says so in one
// message, naming the file and why, and speaks of renamed names only for files that were written;
// a save of several groups shows its progress while the window stays drawn.
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "app/file_progress_dlg.h"
#include "app_fixture.h"
#include "platform/checked_alloc.h"
#include "platform/thread_pool.h"
#include "support/file_size_limit.h"
#include "ui/busy_work.h"

namespace {

class Saving : public AppTest {
 protected:
  void TearDown() override {
    SetThreadCount(0);
    AppTest::TearDown();
  }
};

}  // namespace

// A taken name onto a full disk: the file would have been renamed, but as it is not written only
// the failure is told, in one box.
TEST_F(Saving, ASaveOntoAFullDiskShowsOnlyItsError) {
  OpenWindow();
  PaintNoise(0);
  WriteTextFile(files.File("t.png"), "x");
  WriteTextFile(files.File("s.tga"), "x");
  const struct {
    QAction* action;
    std::string chosen;
    int filter;
    std::string message;
    QLabel* status;
    QString statusText;
  } cases[] = {{W->AcTextureSave, "t.png", 1,
                "The texture could not be saved: Cannot write file \"" + files.File("t_001.png") + "\": File too large",
                W->StatusBarLabel2, "Texture: "},
               {W->AcSourceSave, "s.tga", 2,
                "The source texture could not be saved: Cannot write file \"" + files.File("s_001.tga") +
                    "\": File too large",
                W->StatusBarLabel3, "Source: "}};
  for (const auto& c : cases) {
    messages.clear();
    AnswerFileDialog(files.File(c.chosen), c.filter);
    {
      const FileSizeLimit full(64 * 1024);
      c.action->trigger();
    }
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(c.status->text(), c.statusText);
  }
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"s.tga", "t.png"}));
}

// Without memory for the picture to write: the box names the file and says so in plain words.
TEST_F(Saving, ASaveWithoutMemoryNamesTheFileInPlainWords) {
  OpenWindow();
  const struct {
    QAction* action;
    std::string chosen, message;
  } cases[] = {{W->AcTextureSave, "t.png",
                "The texture could not be saved: \"" + files.File("t.png") +
                    "\": Not enough memory for the picture to save (1,048,576 bytes)."},
               {W->AcSourceSave, "s.png",
                "The source texture could not be saved: \"" + files.File("s.png") +
                    "\": Not enough memory for the picture to save (260,100 bytes)."}};
  for (const auto& c : cases) {
    messages.clear();
    AnswerFileDialog(files.File(c.chosen));
    SetCheckedBytesLimit(CheckedBytesHeld());
    c.action->trigger();
    SetCheckedBytesLimit(std::size_t(-1));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
  EXPECT_TRUE(files.Entries().empty());
}

// Groups 1 and 2 cannot be written, groups 0 and 3 can: one box names the first failure and why,
// counts the other, and tells where group 0 went under its changed name, but not group 1.
TEST_F(Saving, ASaveOfSeveralGroupsWritesWhatItCanAndSaysWhatFailedOnce) {
  OpenModelOfGroups(4);
  PaintNoise(1);
  PaintNoise(2);
  WriteTextFile(files.File("t-00.png"), "x");
  WriteTextFile(files.File("t-01.png"), "x");
  AnswerFileDialog(files.File("t.png"));
  {
    const FileSizeLimit full(64 * 1024);
    W->AcTextureSave->trigger();
  }
  EXPECT_EQ(messages, std::vector<std::string>{"The texture could not be saved: Cannot write file \"" +
                                               files.File("t-01_001.png") +
                                               "\": File too large\r\n1 more file could not be saved.\r\n\r\n"
                                               "File name was renamed to \"t-00_001.png\"."});
  EXPECT_EQ(files.Entries(),
            (std::vector<std::string>{"groups.mtl", "groups.obj", "t-00.png", "t-00_001.png", "t-01.png", "t-03.png"}));
  EXPECT_EQ(W->StatusBarLabel2->text(), "Texture: ");
}

// While the groups are written the window is drawn, under a wait cursor, with a progress window in
// the bake dialog's style; the save then names its file in the status bar as before.
TEST_F(Saving, ASaveOfSeveralGroupsShowsItsProgress) {
  TxWidth = 1024;
  OpenModelOfGroups(4);
  for (int g = 0; g < 4; ++g) PaintNoise(g);
  SetThreadCount(1);  // one file after the other: long enough for the window to show
  struct Seen {
    QString title;
    int progress = -1;
    bool waitCursor = false;
  } seen;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<TFileProgressDlg*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      seen.title = dialog->windowTitle();
      seen.progress = std::max(seen.progress, dialog->ProgressBar1->value());
      seen.waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      if (seen.progress > 0) SaveScreenshot(*dialog, "saving-progress");
    }
  });
  watch.start();
  AnswerFileDialog(files.File("t.png"));
  W->AcTextureSave->trigger();
  watch.stop();
  EXPECT_EQ(seen.title, "Saving");
  EXPECT_GT(seen.progress, 0);
  EXPECT_TRUE(seen.waitCursor);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"groups.mtl", "groups.obj", "t-00.png", "t-01.png", "t-02.png",
                                                       "t-03.png"}));
  EXPECT_EQ(W->StatusBarLabel2->text(), "Texture: t.png");
  EXPECT_FALSE(BusyWorkRunning());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
