#pragma once
// The fuzz targets hand their input to readers that take a file name: each process keeps its
// scratch files in a folder of its own, in a memory-backed folder when there is one. The folder
// goes at exit; a crash or a timeout ends the process past every destructor, so each process
// first removes the folders of fuzz processes that are gone.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline constexpr char kScratchPrefix[] = "velune-fuzz-";

// "/dev/shm" when writable, else $TMPDIR or "/tmp".
inline std::string ScratchBase() {
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp ? tmp : "/tmp";
}

// Removes every entry of base named kScratchPrefix + a process id (and anything after it) whose
// process no longer exists.
inline void RemoveScratchOfEndedProcesses(const std::string& base) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const char* digits = name.c_str() + sizeof kScratchPrefix - 1;
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || (*end != '\0' && *end != '-') || pid <= 0 || pid == getpid()) continue;
    if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
  }
}

// This process's scratch folder: made on first use, after the scratch of ended processes is
// removed, and removed at exit.
class ProcessScratch {
 public:
  static const std::string& Path() {
    static const ProcessScratch scratch;
    return scratch.path_;
  }

 private:
  ProcessScratch() {
    const std::string base = ScratchBase();
    RemoveScratchOfEndedProcesses(base);
    path_ = base + "/" + kScratchPrefix + std::to_string(getpid());
    std::filesystem::create_directories(path_);
  }
  ~ProcessScratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  std::string path_;
};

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

// A file in this process's scratch folder.
class ScratchFile {
 public:
  explicit ScratchFile(const char* name) : path_(ProcessScratch::Path() + "/" + name) {}

  const std::string& Path() const { return path_; }
  void Write(const std::uint8_t* data, std::size_t size) const { WriteScratch(path_, data, size); }

 private:
  std::string path_;
};

// A folder in this process's scratch folder, for readers that look for more than one file.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name) : path_(ProcessScratch::Path() + "/" + name) {
    std::filesystem::create_directories(path_);
  }

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
