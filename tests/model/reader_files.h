#pragma once
// Temporary files for the model reader tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

// A fresh folder per test, removed afterwards.
class ReaderFiles : public ::testing::Test {
 protected:
  // Writes content to name inside the folder and returns the full path.
  std::string Write(const std::string& name, std::string_view content) const {
    const std::filesystem::path p = dir_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(content.data(), std::streamsize(content.size()));
    return p.string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  TempDir temp_;
  const std::filesystem::path dir_{temp_.Path()};
};
