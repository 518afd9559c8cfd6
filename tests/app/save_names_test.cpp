// The names a save ends with, as a person meets them in the save dialog: a name typed without an
// extension takes the chosen filter's; where the file written has another name than the one typed,
// the notice after the save names it, and the status bar always names the file written.
#include <QAction>
#include <QLabel>
#include <algorithm>
#include <filesystem>

#include "app_fixture.h"

namespace {

// One save through the dialog: the dialog's answer, the files in the save's folder before, and
// what the person should then see.
struct SaveCase {
  std::string typed;  // in the save's folder
  int filter;
  std::vector<std::string> before;
  std::vector<std::string> written;  // the files the save adds, sorted
  std::string notice;                // the one message box's text; empty: no box
  std::string status;                // the status bar's name
};

class SaveNames : public AppTest {
 protected:
  // Runs each case in a folder of its own: action with the dialog answered, then checks the
  // folder, the notice and the status bar's label, led by lead.
  void RunSaves(const std::vector<SaveCase>& cases, QAction* action, QLabel* label, const std::string& lead) {
    for (const SaveCase& c : cases) {
      SCOPED_TRACE("\"" + c.typed + "\", filter " + std::to_string(c.filter));
      TempDir folder;
      std::filesystem::create_directories(std::filesystem::path(folder.File(c.typed)).parent_path());
      for (const std::string& name : c.before) WriteTextFile(folder.File(name), "kept");
      messages.clear();
      AnswerFileDialog(folder.File(c.typed), c.filter);
      action->trigger();
      std::vector<std::string> expected = c.before, entries;
      expected.insert(expected.end(), c.written.begin(), c.written.end());
      for (const auto& e : std::filesystem::recursive_directory_iterator(folder.Path()))
        if (e.is_regular_file()) entries.push_back(std::filesystem::relative(e.path(), folder.Path()).string());
      std::sort(entries.begin(), entries.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(entries, expected);
      for (const std::string& name : c.before) EXPECT_EQ(ReadTextFile(folder.File(name)), "kept") << name;
      EXPECT_EQ(messages, c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
      EXPECT_EQ(label->toolTip().toStdString(), lead + c.status);
    }
  }
};

// Texture > Save of one group: the kind follows the extension typed (".png" PNG, ".psd" layered,
// any other TGA), and a name without one takes the filter's.
TEST_F(SaveNames, ATextureSaveNamesTheFileWritten) {
  OpenWindow();
  const std::vector<SaveCase> cases = {
      {"t", 1, {}, {"t.png"}, "", "t.png"},
      {"t", 2, {}, {"t.tga"}, "", "t.tga"},
      {"t", 3, {}, {"t.psd"}, "", "t.psd"},
      {"t.", 2, {}, {"t.tga"}, "", "t.tga"},
      {"a.b/t", 1, {}, {"a.b/t.png"}, "", "t.png"},
      {"t.jpg", 1, {}, {"t.tga"}, "File was saved as \"t.tga\".", "t.tga"},
      {"t.jpg", 3, {"t.jpg"}, {"t.tga"}, "File was saved as \"t.tga\".", "t.tga"},
      {"T.PNG", 1, {}, {"T.png"}, "File was saved as \"T.png\".", "T.png"},
      {"T.PSD", 1, {}, {"T.PSD"}, "", "T.PSD"},
      {"t.jpg", 1, {"t.tga"}, {"t_001.tga"}, "File name was renamed to \"t_001.tga\".", "t_001.tga"},
      {"t", 1, {"t.png"}, {"t_001.png"}, "File name was renamed to \"t_001.png\".", "t_001.png"},
  };
  RunSaves(cases, W->AcTextureSave, W->StatusBarLabel2, "Texture: ");
}

// Texture > Save of three groups: the same per file, the status bar naming the save as the files
// carry it.
TEST_F(SaveNames, ATextureSaveOfSeveralGroupsNamesEachFileWritten) {
  OpenModelOfGroups(3);
  const std::vector<SaveCase> cases = {
      {"t", 1, {}, {"t-00.png", "t-01.png", "t-02.png"}, "", "t.png"},
      {"t", 3, {}, {"t-00.psd", "t-01.psd", "t-02.psd"}, "", "t.psd"},
      {"t.jpg",
       2,
       {"t-01.tga"},
       {"t-00.tga", "t-01_001.tga", "t-02.tga"},
       "File was saved as \"t-00.tga\".\r\n"
       "File name was renamed to \"t-01_001.tga\".\r\n"
       "File was saved as \"t-02.tga\".",
       "t.tga"},
  };
  RunSaves(cases, W->AcTextureSave, W->StatusBarLabel2, "Texture: ");
}

// Source > Save: the template's kind is the chosen filter's, whatever the extension typed.
TEST_F(SaveNames, ATemplateSaveNamesTheFileWritten) {
  OpenWindow();
  const std::vector<SaveCase> cases = {
      {"tmpl", 1, {}, {"tmpl.png"}, "", "tmpl.png"},
      {"tmpl", 2, {}, {"tmpl.tga"}, "", "tmpl.tga"},
      {"tmpl.tga", 1, {}, {"tmpl.png"}, "File was saved as \"tmpl.png\".", "tmpl.png"},
      {"t.jpg", 2, {}, {"t.tga"}, "File was saved as \"t.tga\".", "t.tga"},
      {"t.png", 2, {"t.tga"}, {"t_001.tga"}, "File name was renamed to \"t_001.tga\".", "t_001.tga"},
  };
  RunSaves(cases, W->AcSourceSave, W->StatusBarLabel3, "Source: ");
}

}  // namespace
