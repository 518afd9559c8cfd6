#pragma once
// "Version Infomation": name, subtitle, version and the web page's address.
#include <QDialog>

class QLabel;
class QPushButton;

// The address of the program's web page (Help > "Web Site ..." and the about dialog's link).
extern const char* const kWebSiteAddress;

class TAboutDlg : public QDialog {
 public:
  explicit TAboutDlg(QWidget* owner);  // fills the version label (FormCreate)

  void Label5Click();   // opens the link label's text
  void Button1Click();  // closes

  QLabel *Label1, *Label2, *Label4, *Label5, *Label6;
  QLabel* Image1;
  QPushButton* Button1;
};
