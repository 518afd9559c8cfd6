/*
 * Wraps POSIX file descriptors in move-only streams whose methods turn a failing system call into
 * a FileError that carries errno and the path, and that retry reads and writes interrupted by
 * signals. ReadAt uses pread, so several threads can read one stream without sharing a position;
 * ReadWholeFile relies on this when it splits a large file into pieces for ParallelFor.
 * AtomicFileWriter creates a hidden, randomly named file beside the target and hands out its
 * stream. On commit it flushes, closes, and renames or links that file into place. A writer
 * destroyed without committing deletes it.
 */
#include "platform/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/path_text.h"
#include "platform/thread_pool.h"

namespace {

// err is kept as the error's code so that NoRoom can test it.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw FileError(what + " \"" + path + "\": " + std::strerror(err), err);
}

}  // namespace

bool FileError::NoRoom() const { return code_ == ENOSPC || code_ == EDQUOT || code_ == EFBIG; }

FileStream FileStream::OpenRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open file", path, errno);
  struct stat st{};
  // Opening a folder read-only succeeds, so it is refused here with EISDIR; if fstat fails, the
  // open stands.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail("Cannot open file", path, EISDIR);
  }
  return FileStream(fd, path);
}

FileStream FileStream::Create(const std::string& path, bool exclusive) {
  // With O_EXCL an existing file makes open fail with EEXIST; otherwise O_TRUNC empties it. The
  // 0666 mode is narrowed by the process umask.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) Fail("Cannot create file", path, errno);
  return FileStream(fd, path);
}

FileStream::FileStream(FileStream&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // The source is left closed so that its destructor does not close the descriptor now owned here.
  other.fd_ = -1;
}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
  if (this != &other) {
    // Self-move is skipped; otherwise the descriptor would be closed and then kept.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

FileStream::~FileStream() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Reads until count bytes are in or the file ends; read_some(p, n, done) is one system call for n
// bytes into p, done bytes into the read.
template <class ReadSome>
std::int64_t ReadFully(int fd, const std::string& path, void* buffer, std::int64_t count,
                       ReadSome read_some) {
  if (fd < 0) Fail("File is closed", path, EBADF);
  auto* p = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    // A short read is not the end: with count 10 and a first read of 6, the next call asks for 4
    // at done 6. Only a return of 0 ends the loop early.
    const ssize_t n = read_some(p + done, std::size_t(count - done), done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read file", path, errno);
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace

std::int64_t FileStream::Read(void* buffer, std::int64_t count) {
  return ReadFully(fd_, path_, buffer, count,
                   [this](char* p, std::size_t n, std::int64_t) { return ::read(fd_, p, n); });
}

std::int64_t FileStream::ReadAt(void* buffer, std::int64_t count, std::int64_t position) const {
  return ReadFully(fd_, path_, buffer, count, [this, position](char* p, std::size_t n, std::int64_t done) {
    // pread leaves the descriptor's offset untouched, which lets this be const and run on several
    // threads at once.
    return ::pread(fd_, p, n, off_t(position + done));
  });
}

void FileStream::ReadExact(void* buffer, std::int64_t count) {
  // Read raises on errors, so a short count here can only mean end of file; the error carries code
  // 0.
  if (Read(buffer, count) != count) throw FileError("Unexpected end of file \"" + path_ + "\"");
}

std::int64_t FileStream::Write(const void* buffer, std::int64_t count) {
  if (fd_ < 0) Fail("File is closed", path_, EBADF);
  const auto* p = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    // write may take fewer bytes than asked, so the loop continues. A full disk fails with ENOSPC,
    // for which NoRoom is true.
    const ssize_t n = ::write(fd_, p + done, std::size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write file", path_, errno);
    }
    done += n;
  }
  return done;
}

std::int64_t FileStream::Position() const {
  const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) Fail("Cannot query position in", path_, errno);
  return pos;
}

std::int64_t FileStream::Size() const {
  struct stat st{};
  if (::fstat(fd_, &st) != 0) Fail("Cannot query size of", path_, errno);
  return st.st_size;
}

void FileStream::Seek(std::int64_t position) {
  if (position < 0 || ::lseek(fd_, position, SEEK_SET) < 0)
    Fail("Cannot seek in", path_, position < 0 ? EINVAL : errno);
}

void FileStream::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // fd_ is cleared first, so a throw leaves the stream closed and the destructor cannot close it
  // twice. errno is saved because close may overwrite it.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: special files
  const int sync_err = errno;
  if (::close(fd) != 0) Fail("Cannot close file", path_, errno);
  if (!synced) Fail("Cannot flush file", path_, sync_err);
}

AtomicFileWriter::AtomicFileWriter(std::string target_path)
    : target_(std::move(target_path)) {
  const auto slash = target_.find_last_of('/');
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::random_device rd;
  for (int attempt = 0;; ++attempt) {
    char tag[16];
    // On EEXIST another tag is tried, up to 17 tries in all.
    std::snprintf(tag, sizeof tag, "%08x", unsigned(rd()));
    // The temporary file sits in the target's folder because rename and link only work within one
    // file system.
    temp_ = ExtractFileDir(target_) + "/." + base + "." + tag + ".tmp";
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Its errors name the file it becomes: the temporary name means nothing to anyone.
      stream_ = FileStream(fd, target_);
      return;
    }
    if (errno != EEXIST || attempt >= 16) Fail("Cannot create file", target_, errno);
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) {
    // The move assignment closes the descriptor before the name is unlinked.
    stream_ = FileStream();  // closes the temporary file
    ::unlink(temp_.c_str());
  }
}

bool AtomicFileWriter::Commit(bool replace) { return CommitAs(target_, replace); }

bool AtomicFileWriter::CommitAs(const std::string& target_path, bool replace) {
  if (committed_) throw FileError("File already committed \"" + target_path + "\"");
  // After Commit returns false the file is already closed, and CommitAs may be called again with
  // another name.
  if (!closed_) {
    stream_.Close();
    closed_ = true;
  }
  if (replace) {
    if (::rename(temp_.c_str(), target_path.c_str()) != 0) Fail("Cannot write file", target_path, errno);
  } else {
    // link() fails with EEXIST instead of replacing, which makes "only if free" atomic.
    if (::link(temp_.c_str(), target_path.c_str()) != 0) {
      if (errno == EEXIST) return false;
      Fail("Cannot write file", target_path, errno);
    }
    ::unlink(temp_.c_str());
  }
  committed_ = true;
  // TargetPath then reports where the file ended up.
  target_ = target_path;
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ForceDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // DirectoryExists also catches a path that exists but is no folder.
  if (ec || !DirectoryExists(path))
    throw FileError("Cannot create folder \"" + path + "\": " + (ec ? ec.message() : "not a folder"));
}

std::string ReadWholeFile(const std::string& path) {
  FileStream f = FileStream::OpenRead(path);
  const std::int64_t size = f.Size();
  std::string data;
  if (size > 0) {
    data.resize(std::size_t(size));
    // Pieces of 4 MiB read side by side; the text ends where the first piece came short (the file
    // shrank meanwhile).
    constexpr std::int64_t kPiece = std::int64_t(1) << 22;
    // Rounds up: a 10 MiB file gives 3 pieces, the last one 2 MiB.
    const std::int64_t pieces = (size + kPiece - 1) / kPiece;
    std::vector<std::int64_t> got(static_cast<std::size_t>(pieces));
    ParallelFor(std::size_t(pieces), [&](std::size_t k) {
      const std::int64_t at = std::int64_t(k) * kPiece;
      // Each task writes only its own slice of data and its own slot of got, so no locking is
      // needed.
      got[k] = f.ReadAt(data.data() + at, std::min(kPiece, size - at), at);
    });
    std::int64_t length = 0;
    for (const std::int64_t n : got) {
      length += n;
      // If got is 4, 1, 2 MiB, the length is 5 MiB and the third piece is dropped. A final short
      // piece ends the loop anyway.
      if (n < kPiece) break;
    }
    data.resize(std::size_t(length));
  } else {
    // Files whose size the system does not report (pipes, /proc) are read to their end.
    char buf[65536];
    // Read returns 0 at the end, which ends the loop.
    for (std::int64_t n; (n = f.Read(buf, sizeof buf)) > 0;) data.append(buf, std::size_t(n));
  }
  return data;
}
