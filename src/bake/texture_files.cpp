#include "bake/texture_files.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <utility>

#include "bake/texture_set.h"
#include "imaging/file_names.h"
#include "platform/path_text.h"
#include "platform/quit_request.h"
#include "platform/thread_pool.h"

namespace {

bool IsOutOfMemory(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The files of the save in group order: FileName itself for one group, numbered names for more.
std::vector<TTxFile> ChooseFileNames(const std::string& FileName) {
  std::vector<TTxFile> files;
  if (TxCount == 1) {
    files.push_back(TTxClass::TxFileName(FileName));
    return files;
  }
  const std::string ext = ExtractFileExt(FileName);
  const std::string base = FileName.substr(0, FileName.size() - ext.size());
  for (int g = 0; g < TxCount; ++g) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", g);
    files.push_back(TTxClass::TxFileName(base + "-" + number + ext));
  }
  return files;
}

}  // namespace

std::vector<TTxSaveFailure> TxSaveToFile(std::string& FileName, ProgressBar* PB) {
  if (TxCount <= 0) return {};
  // The groups' names never meet (each has its own number), so choosing them all before writing
  // any gives the names of a save of one file after the other.
  std::vector<TTxFile> files = ChooseFileNames(FileName);
  const std::size_t count = files.size();
  std::vector<std::exception_ptr> errors(count);
  std::vector<char> written(count, 0);
  std::atomic<int> finished{0};
  if (PB) {
    PB->SetMax(double(count));
    PB->SetValue(0);
  }
  const auto writeFile = [&](std::size_t g) {
    errors[g] = nullptr;
    try {
      written[g] = Textures[g]->TxWriteFile(files[g]);
    } catch (...) {
      errors[g] = std::current_exception();
    }
  };
  ParallelFor(
      count,
      [&](std::size_t g) {
        if (QuitRequested()) return;
        writeFile(g);
        finished.fetch_add(1);
      },
      [&] {
        if (PB) PB->SetValue(finished.load());
      },
      50);
  // Side by side, every file being written holds its picture at the same time. A file that found
  // no memory for its picture is tried once more on its own, as one file after the other would
  // have written it: a machine with little memory to spare saves what it saved before.
  for (std::size_t g = 0; g < count; ++g)
    if (errors[g] && IsOutOfMemory(errors[g]) && !QuitRequested()) writeFile(g);
  if (TxCount == 1) FileName = files[0].Chosen;
  std::vector<TTxSaveFailure> failures;
  for (std::size_t g = 0; g < count; ++g) {
    if (written[g]) RenameReportAdd(FileNameNewMsg, files[g].Report);
    if (errors[g]) failures.push_back({files[g].Path, errors[g]});
  }
  return failures;
}

bool TxReadFromFile(const std::string& FileName, int ObjNum, int Layer, Bitmap& image, std::string* error) {
  if (ObjNum < 0 || ObjNum >= TxCount) return false;
  return Textures[ObjNum]->TxReadFromFile(FileName, Layer, image, error);
}

void TxLayerSet(int ObjNum, int Layer, Bitmap&& image) { Textures[ObjNum]->TxLayerSet(Layer, std::move(image)); }
