#pragma once
// A folder of this process's own under the system's temporary folder for the files a benchmark
// writes, removed with them when the process ends.
#include <unistd.h>

#include <filesystem>
#include <string>

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& tag)
      : path_(std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Removes every file written so far.
  void Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove(entry.path());
  }

 private:
  std::filesystem::path path_;
};
