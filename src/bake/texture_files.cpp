#include "bake/texture_files.h"

#include <atomic>
#include <mutex>
#include <cstdio>
#include <new>
#include <utility>

#include "bake/texture_set.h"
#include "imaging/file_names.h"
#include "platform/file_stream.h"
#include "platform/path_text.h"
#include "platform/quit_request.h"
#include "platform/thread_pool.h"

namespace {

// What a file that failed found too little of: memory, which the files being written give back when
// they are done, or room on the disk, which they give back with their temporary files.
enum class TShortOf { Nothing, Memory, Room };

TShortOf ShortOf(const std::exception_ptr& error) {
  if (!error) return TShortOf::Nothing;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return TShortOf::Memory;
  } catch (const FileError& e) {
    return e.NoRoom() ? TShortOf::Room : TShortOf::Nothing;
  } catch (...) {
    return TShortOf::Nothing;
  }
}

// Runs step for one file; what it throws becomes the file's error.
template <class Step>
void Attempt(std::exception_ptr& error, Step&& step) {
  error = nullptr;
  try {
    step();
  } catch (...) {
    error = std::current_exception();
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
  const std::string base = ChangeFileExt(FileName, "");
  for (int g = 0; g < TxCount; ++g) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", g);
    files.push_back(TTxClass::TxFileName(base + "-" + number + ext));
  }
  return files;
}

}  // namespace

std::vector<TTxSaveFailure> TxSaveToFile(std::string& FileName, ProgressBar* PB, const std::string& Asked) {
  if (TxCount <= 0) return {};
  // The groups' names never meet (each has its own number), so choosing them all before writing
  // any gives the names of a save of one file after the other.
  std::vector<TTxFile> files = ChooseFileNames(FileName);
  const std::size_t count = files.size();
  std::vector<std::exception_ptr> errors(count);
  std::vector<TTemporaryFile> temporaries(count);
  std::vector<char> done(count, 0), written(count, 0), again(count, 0);
  std::atomic<int> finished{0};
  // Files go into place in group order, each as soon as it and every file before it are done.
  // Files written side by side share the disk, so a later file may have taken the room an earlier
  // one needed: after a file that found no room the later ones give theirs back and are written
  // again on their own below, as one file after the other would have written them.
  std::mutex placing;
  std::size_t nextToPlace = 0;
  bool roomRanOut = false;
  const auto placeInOrder = [&] {
    for (; nextToPlace < count && done[nextToPlace]; ++nextToPlace) {
      const std::size_t g = nextToPlace;
      if (temporaries[g] && roomRanOut) {
        again[g] = 1;
        temporaries[g] = TTemporaryFile();  // its room goes back
      } else if (temporaries[g]) {
        Attempt(errors[g], [&] {
          TTxClass::TxMoveIntoPlace(files[g], std::move(temporaries[g]));
          written[g] = 1;
        });
      }
      if (ShortOf(errors[g]) == TShortOf::Room) roomRanOut = true;
    }
  };
  if (PB) {
    PB->SetMax(double(count));
    PB->SetValue(0);
  }
  ParallelFor(
      count,
      [&](std::size_t g) {
        if (!QuitRequested()) {
          Attempt(errors[g], [&] { temporaries[g] = Textures[g]->TxWriteTemporary(files[g]); });
          finished.fetch_add(1);
        }
        const std::lock_guard<std::mutex> lock(placing);
        done[g] = 1;
        placeInOrder();
      },
      [&] {
        if (PB) PB->SetValue(finished.load());
      },
      50);
  // Side by side, every file being written holds its picture and its disk space at the same time.
  // A file that found no memory or no room is tried once more on its own, in group order, as one
  // file after the other would have written it: a machine with little to spare saves what it saved
  // before.
  for (std::size_t g = 0; g < count; ++g)
    if ((again[g] || ShortOf(errors[g]) != TShortOf::Nothing) && !QuitRequested())
      Attempt(errors[g], [&] { written[g] = Textures[g]->TxWriteFile(files[g]); });
  if (TxCount == 1) FileName = files[0].Chosen();
  std::vector<TTxSaveFailure> failures;
  for (std::size_t g = 0; g < count; ++g) {
    if (written[g])
      RenameReportAdd(FileNameNewMsg,
                      Asked.empty() ? files[g].Report : WrittenFileReport(files[g].Report, Asked, files[g].Path));
    if (errors[g]) failures.push_back({files[g].Path, errors[g]});
  }
  return failures;
}

bool TxReadFromFile(const std::string& FileName, int ObjNum, int Layer, Bitmap& image, std::string* error) {
  if (ObjNum < 0 || ObjNum >= TxCount) return false;
  return Textures[ObjNum]->TxReadFromFile(FileName, Layer, image, error);
}

void TxLayerSet(int ObjNum, int Layer, Bitmap&& image) { Textures[ObjNum]->TxLayerSet(Layer, std::move(image)); }
