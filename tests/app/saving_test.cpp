// Texture > Save and Source > Save as a person meets them: a save that fails says so in one
// message, naming every file that failed and why, and speaks of renamed names only for files that
// were written; a full disk keeps what one file after the other writes; a save of several groups
// shows its progress while the window stays drawn.
#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollBar>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <cerrno>
#include <filesystem>

#include "app/file_progress_dlg.h"
#include "app/texture_save_report.h"
#include "app_fixture.h"
#include "imaging/file_names.h"
#include "platform/checked_alloc.h"
#include "platform/file_stream.h"
#include "platform/image_codec.h"
#include "platform/thread_pool.h"
#include "support/file_size_limit.h"
#include "support/small_disk.h"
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

// Groups 1 and 2 cannot be written, groups 0 and 3 can: one box names both failures under their
// reason, and tells where group 0 went under its changed name, but not group 1.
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
  EXPECT_EQ(messages, std::vector<std::string>{"The texture could not be saved: 2 of its 4 files could not be written "
                                               "to \"" + files.Path() + "\".\r\n"
                                               "2 files: File too large.\r\n\r\n"
                                               "File too large:\r\nt-01_001.png\r\nt-02.png\r\n\r\n"
                                               "File name was renamed to \"t-00_001.png\"."});
  EXPECT_EQ(files.Entries(),
            (std::vector<std::string>{"groups.mtl", "groups.obj", "t-00.png", "t-00_001.png", "t-01.png", "t-03.png"}));
  EXPECT_EQ(W->StatusBarLabel2->text(), "Texture: ");
}

// Forty groups onto a full disk: the box stays short, saying how many files failed and why; one
// click on "Show Details..." shows every name in a list that scrolls, and the box still fits the
// screen. The files that were written are those of a disk with room, and nothing else is left.
TEST_F(Saving, ASaveOfFortyGroupsOntoAFullDiskNamesEveryFileInABoxThatFits) {
  TxWidth = 512;
  OpenModelOfGroups(40);
  std::vector<std::string> failed, written = {"groups.mtl", "groups.obj"};
  for (int g = 0; g < 40; ++g) {
    const std::string name = "t-" + std::string(g < 10 ? "0" : "") + std::to_string(g) + ".png";
    if (g % 13 == 0) {
      written.push_back(name);  // a flat texture: a small file
    } else {
      PaintNoise(g);
      failed.push_back(name);
    }
  }
  TempDir unlimited;
  AnswerFileDialog(unlimited.File("t.png"));
  W->AcTextureSave->trigger();
  ASSERT_TRUE(messages.empty());

  SetMessageBoxResponder(nullptr);
  struct Seen {
    QString text, listed;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool listScrolls = false;
    int height = 0;
    QPixmap picture;
  } seen;
  const auto answer = WhenModal([&seen](QDialog& dialog) {
    auto* shown = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(shown, nullptr) << "not a message box";
    QMessageBox& box = *shown;
    seen.text = box.text();
    seen.icon = box.icon();
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>())
      if (button->text().startsWith("Show Details")) QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    if (auto* list = box.findChild<QTextEdit*>(); list && list->isVisible()) {
      seen.listed = list->toPlainText();
      seen.listScrolls = list->verticalScrollBar()->maximum() > 0;
    }
    seen.height = box.frameGeometry().height();
    seen.picture = box.grab();
    QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
  });
  AnswerFileDialog(files.File("t.png"));
  {
    const FileSizeLimit full(64 * 1024);
    W->AcTextureSave->trigger();
  }
  if (const QByteArray dir = qgetenv("VELUNE_SCREENSHOT_DIR"); !dir.isEmpty())
    seen.picture.save(QString::fromUtf8(dir) + "/saving-forty-failed.png");

  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.text.toStdString(), "The texture could not be saved: 36 of its 40 files could not be written to \"" +
                                         files.Path() + "\".\r\n36 files: File too large.");
  std::string list = "File too large:";
  for (const std::string& name : failed) list += "\n" + name;
  EXPECT_EQ(seen.listed.toStdString(), list);
  EXPECT_TRUE(seen.listScrolls);
  EXPECT_LE(seen.height, W->screen()->availableGeometry().height());
  EXPECT_EQ(files.Entries(), written);
  for (std::size_t k = 2; k < written.size(); ++k)
    EXPECT_TRUE(ReadTextFile(files.File(written[k])) == ReadTextFile(unlimited.File(written[k]))) << written[k];
}

// Onto a really full disk with room for one 2048 TGA, saved twice: each time the first group's file
// is written, whole, and the box names the three files that are not.
TEST_F(Saving, ASaveOntoASmallFullDiskWritesTheFirstFileAndNamesTheOthers) {
  std::string disk;
  if (!OnSmallDisk(24 << 20, disk)) return;
  TxWidth = 2048;
  OpenModelOfGroups(4);
  for (int g = 0; g < 4; ++g) PaintNoise(g);
  SetThreadCount(4);
  AnswerFileDialog(files.File("t.tga"), 2);
  W->AcTextureSave->trigger();
  ASSERT_TRUE(messages.empty());
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    messages.clear();
    AnswerFileDialog(disk + "/t.tga", 2);
    W->AcTextureSave->trigger();
    EXPECT_EQ(messages, std::vector<std::string>{"The texture could not be saved: 3 of its 4 files could not be "
                                                 "written to \"" + disk + "\".\r\n"
                                                 "3 files: No space left on device.\r\n\r\n"
                                                 "No space left on device:\r\nt-01.tga\r\nt-02.tga\r\nt-03.tga"});
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(disk)) entries.push_back(e.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"t-00.tga"});
    EXPECT_TRUE(ReadTextFile(disk + "/t-00.tga") == ReadTextFile(files.File("t-00.tga")));
    EXPECT_EQ(W->StatusBarLabel2->text(), "Texture: t.tga");
    std::filesystem::remove(disk + "/t-00.tga");
  }
}

// Files that failed for different reasons: the box gives each reason with its number of files, the
// details its files' names, the reasons in the order of their first files; the rename report of
// the written files comes last. A single failure is named in the box itself.
TEST(TextureSaveReport, ListsTheFilesUnderEachReason) {
  const auto full = [](const std::string& path) {
    return std::make_exception_ptr(FileError("Cannot write file \"" + path + "\": No space left on device", ENOSPC));
  };
  const std::exception_ptr memory = std::make_exception_ptr(OutOfMemoryError(1048576, "the picture to save"));
  const std::exception_ptr codec = std::make_exception_ptr(ImageCodecError("/d/t-03.png: cannot encode image: Unknown error"));
  const std::string renamed = "File name was renamed to \"t-00_001.png\".";
  const struct {
    std::vector<TTxSaveFailure> failures;
    std::string text, details;
  } cases[] = {
      {{{"/d/t-01.png", full("/d/t-01.png")},
        {"/d/t-02.png", memory},
        {"/d/t-03.png", codec},
        {"/d/t-04.png", full("/d/t-04.png")}},
       "The texture could not be saved: 4 of its 5 files could not be written to \"/d\".\r\n"
       "2 files: No space left on device.\r\n"
       "1 file: Not enough memory for the picture to save (1,048,576 bytes).\r\n"
       "1 file: Cannot encode image: Unknown error.",
       "No space left on device:\r\nt-01.png\r\nt-04.png\r\n\r\n"
       "Not enough memory for the picture to save (1,048,576 bytes):\r\nt-02.png\r\n\r\n"
       "Cannot encode image: Unknown error:\r\nt-03.png\r\n\r\n" + renamed},
      {{{"/d/t-01.png", full("/d/t-01.png")}},
       "The texture could not be saved: Cannot write file \"/d/t-01.png\": No space left on device",
       renamed}};
  for (const auto& c : cases) {
    FileNameNewMsg = renamed;
    const TTextureSaveReport report = TextureSaveReport(c.failures, 5);
    EXPECT_EQ(report.Text, c.text);
    EXPECT_EQ(report.Details, c.details);
    EXPECT_TRUE(FileNameNewMsg.empty());
  }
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
