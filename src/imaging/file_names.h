#pragma once
// Free file names for saving, and the rename report.
//
// Saving never overwrites an existing file unless FileOverWrite is on: a taken name gets an
// underscore and a three-digit counter. Every written file whose name had to change adds a line to
// FileNameNewMsg, which the save actions empty before saving and show with FileNameNewDlg after.
// One save at a time: a save may run off the user-interface thread, which then leaves the report
// alone until the save has returned. A file's own lines are gathered in a report of its own while
// it is written and join FileNameNewMsg only once it is on disk (RenameReportAdd).
#include <functional>
#include <string>
#include <utility>

#include "platform/path_text.h"

// The rename report: lines "File name was renamed to "<file name>"." (or, for a file written under
// another extension, "File was saved as "<file name>".") joined by CR LF.
extern std::string FileNameNewMsg;

// Name := Base + Ext when that is free (or FileOverWrite is on). Otherwise Base + "_001" + Ext,
// "_002" and so on; a Base ending in "_" and three digits above 0 goes on from that number under
// its stem. Anything at the path (a file, folder or link) makes a name taken. A changed name
// appends its line to Report.
void FileNameNew(const std::string& Base, const std::string& Ext, std::string& Name,
                 std::string& Report = FileNameNewMsg);

// Appends Lines (a report in the same format, possibly empty) to Report.
void RenameReportAdd(std::string& Report, const std::string& Lines);

// What the report says of one written file, Written: Lines, its own rename lines, when its name
// had to change (they name it); otherwise, when it has another extension than the name Asked for
// it (its kind chose one: t.jpg written as t.tga), the line "File was saved as "<file name>"."; else
// nothing.
std::string WrittenFileReport(const std::string& Lines, const std::string& Asked, const std::string& Written);

// Shows the report as a warning when it is not empty, then empties it.
void FileNameNewDlg();

// Writes a file under Name, which FileNameNew(..., Ext, Name) has just chosen, without ever
// leaving a half-written file under that name or destroying a file there: write(path) writes a
// temporary file in the same folder whose name ends in Ext (so writers choosing the kind by
// extension still do so), which is then moved onto Name. When write returns false (it wrote
// nothing) nothing is moved and the result is false; otherwise true. With FileOverWrite on it
// replaces an existing file. Otherwise, when Name was taken meanwhile, the file goes to the next
// free name (as FileNameNew gives it), which Name returns and Report lists instead of the
// abandoned one. Exceptions of write and failures of the move (FileError) propagate; the temporary
// file is removed then. Their messages name Name, never the temporary file. Any thread.
bool WriteToFreeName(std::string& Name, const std::string& Ext,
                     const std::function<bool(const std::string& path)>& write,
                     std::string& Report = FileNameNewMsg);

// A written file under its temporary name, not yet in place: removed when it is dropped, unless
// MoveToFreeName moved it. Empty when nothing was written.
class TTemporaryFile {
 public:
  TTemporaryFile() = default;
  TTemporaryFile(std::string path, std::string ext) : path_(std::move(path)), ext_(std::move(ext)) {}
  TTemporaryFile(TTemporaryFile&& other) noexcept;
  TTemporaryFile& operator=(TTemporaryFile&& other) noexcept;
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  ~TTemporaryFile();

  explicit operator bool() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  const std::string& Ext() const { return ext_; }
  // Forgets the file without removing it (it has been moved into place).
  void Release() { path_.clear(); }

 private:
  std::string path_;
  std::string ext_;
};

// WriteToFreeName in two steps, for files written side by side and put in place in an order of the
// caller's: WriteTemporaryFile writes the file (empty when write returned false), MoveToFreeName
// moves it onto Name, or on to the next free name. Errors as WriteToFreeName's, naming Name.
TTemporaryFile WriteTemporaryFile(const std::string& Name, const std::string& Ext,
                                  const std::function<bool(const std::string& path)>& write);
void MoveToFreeName(TTemporaryFile&& File, std::string& Name, std::string& Report = FileNameNewMsg);
