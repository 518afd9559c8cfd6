#pragma once
// Binary file streams and safe replacement of files.
//
// Every failure of the file system raises FileError, whose message names the path.
#include <cstdint>
#include <stdexcept>
#include <string>

class FileError : public std::runtime_error {
 public:
  // code: the system's error number (errno), 0 for a failure the system did not report.
  explicit FileError(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
  int Code() const { return code_; }
  // The file system had no room for the data: the disk is full, the user's quota is used up, or
  // the file would pass the size limit of the file system or of the process.
  bool NoRoom() const;

 private:
  int code_;
};

class FileStream {
 public:
  // Opens an existing file for reading.
  static FileStream OpenRead(const std::string& path);
  // Creates a file for writing, truncating an existing one; with exclusive, fails when it exists.
  static FileStream Create(const std::string& path, bool exclusive = false);

  FileStream() = default;  // a closed stream
  bool IsOpen() const { return fd_ >= 0; }

  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(FileStream&& other) noexcept;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  ~FileStream();

  // Reads up to count bytes; returns the number read (0 at the end of the file).
  std::int64_t Read(void* buffer, std::int64_t count);
  // Writes count bytes; returns count, or raises FileError (a full disk included).
  std::int64_t Write(const void* buffer, std::int64_t count);
  // Reads exactly count bytes or raises FileError.
  void ReadExact(void* buffer, std::int64_t count);
  // Reads up to count bytes from position on, less only at the end of the file; the stream's
  // position stays. Several threads may call it at once.
  std::int64_t ReadAt(void* buffer, std::int64_t count, std::int64_t position) const;

  std::int64_t Position() const;
  std::int64_t Size() const;
  void Seek(std::int64_t position);  // from the start of the file

  // Flushes to the disk and closes; raises FileError when that fails. The destructor closes
  // silently.
  void Close();

  // The file's name in error messages: an atomic writer's stream gives the target's name.
  const std::string& Path() const { return path_; }

 private:
  friend class AtomicFileWriter;
  FileStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// Writes a file under a temporary name in the target's folder and moves it into place only when
// it is complete, so that a failed write never leaves a half-written file under the target name
// nor destroys the file it was to replace. Without Commit the temporary file is removed.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string target_path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  FileStream& Stream() { return stream_; }
  const std::string& TargetPath() const { return target_; }

  // Closes the temporary file and moves it onto the target. With replace, an existing target is
  // replaced atomically; without it the move fails when the target exists, and Commit returns
  // false leaving the temporary file in place (call CommitAs with another name, or let it be
  // removed). Raises FileError on other failures.
  bool Commit(bool replace);
  // As Commit, onto another target name in the same folder.
  bool CommitAs(const std::string& target_path, bool replace);

 private:
  std::string target_;
  std::string temp_;
  FileStream stream_;
  bool committed_ = false;
  bool closed_ = false;
};

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder with every missing parent; raises FileError when it cannot.
void ForceDirectories(const std::string& path);
// Reads a whole file into memory (a large one in pieces on the pool threads); raises FileError.
std::string ReadWholeFile(const std::string& path);
