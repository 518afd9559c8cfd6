#pragma once
// The fuzz targets hand their input to readers that take a file name: each process keeps scratch
// files of its own, in a memory-backed folder when there is one, removed at exit.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

// "/dev/shm" when writable, else $TMPDIR or "/tmp".
inline std::string ScratchBase() {
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp ? tmp : "/tmp";
}

// Writes bytes to path, aborting the fuzz run when the scratch space fails.
inline void WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += std::size_t(n);
  }
  close(fd);
}

class ScratchFile {
 public:
  explicit ScratchFile(const char* name)
      : path_(ScratchBase() + "/velune-fuzz-" + std::to_string(getpid()) + "-" + name) {}
  ~ScratchFile() { unlink(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return path_; }
  void Write(const std::uint8_t* data, std::size_t size) const { WriteScratch(path_, data, size); }

 private:
  std::string path_;
};

// A folder of this process, for readers that look for more than one file.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name)
      : path_(ScratchBase() + "/velune-fuzz-" + std::to_string(getpid()) + "-" + name) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
