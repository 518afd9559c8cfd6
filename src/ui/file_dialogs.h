#pragma once
// Open and save dialogs and message boxes, with a seam through which tests answer them.
//
// Filters are written as pairs "text|patterns|text|patterns..." with patterns separated by ";"
// ("PNG File|*.png|TGA File|*.tga"); FilterIndex counts the pairs from 1.
#include <functional>
#include <string>

class QWidget;

struct TFileDialogRequest {
  bool Save = false;
  std::string Title;
  std::string Filter;
  int FilterIndex = 1;
  std::string FileName;
  bool OverwritePrompt = false;  // save: ask before replacing an existing file
};

struct TFileDialogAnswer {
  bool Accepted = false;
  std::string FileName;
  int FilterIndex = 1;
};

class TOpenDialog {
 public:
  std::string Title;
  std::string Filter;
  int FilterIndex = 1;
  std::string FileName;  // the chosen file after Execute returned true
  // Shows the dialog modally; true when the user chose a file.
  bool Execute(QWidget* parent);
};

class TSaveDialog {
 public:
  std::string Title;
  std::string Filter;
  int FilterIndex = 1;    // the chosen filter after Execute returned true
  // The chosen name after Execute returned true; a name typed without an extension ("t", "t.")
  // has taken the chosen filter's (FilterExt).
  std::string FileName;
  bool OverwritePrompt = false;
  bool Execute(QWidget* parent);
  // The extension of the chosen filter's first pattern ("*.png" gives ".png"); empty when the
  // pattern names none ("*", "*.*") or there is no such filter.
  std::string FilterExt() const;
};

enum class TMessageKind { Warning, Error, Information };

// Shows a modal message box with an OK button and returns when it is closed, or at once once the
// program has been asked to end (QuitRequested). Details, when given, are shown on request below
// the text, in a box that scrolls: for long lists that would make the box too tall.
void ShowMessageBox(QWidget* parent, TMessageKind kind, const std::string& text, const std::string& details = {});

// The seam: while a responder is set, dialogs and boxes are not shown; the responder answers
// them instead (and sees what would have been shown: a box's details follow its text after an
// empty line). nullptr restores the real dialogs.
void SetFileDialogResponder(std::function<TFileDialogAnswer(const TFileDialogRequest&)> responder);
void SetMessageBoxResponder(std::function<void(TMessageKind, const std::string&)> responder);

// A filter in the pairs notation as Qt's name filters ("PNG File (*.png);;TGA File (*.tga)").
std::string QtNameFilters(const std::string& filter);
