#pragma once
// The texture set's files: every group's texture saved under one name, one layer loaded.
#include <exception>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/ui_hooks.h"

// A file of a texture save that could not be written: the name it was to have, and why.
struct TTxSaveFailure {
  std::string FileName;
  std::exception_ptr Error;
};

// Saves the texture set: one group under FileName itself (which returns the name chosen for the
// file, TTxFile::Chosen: the name written when its extension is FileName's), several
// groups under FileName's base with "-00", "-01", ... before its extension (FileName unchanged).
// Each file gets a free name and its format from the extension (TTxClass::TxToFile).
//
// Every name is chosen first, in group order, exactly as one file after the other would have them;
// then the files are made and written under temporary names side by side on the pool threads, no
// more at once than it has threads, and put in place in group order, each as soon as it and the
// files before it are done. A file that found no memory for its picture or no room on the disk
// there is tried once more on its own afterwards, in group order; after one that found no room, the
// later files are not put in place but written again on their own as well, so that the save writes
// at least what one file after the other writes. Each file that can be written is written, whatever
// became of the others, and no file under its name is ever partial: a file that fails leaves
// nothing behind. The rename report (FileNameNewMsg) gets the lines of the written files in group
// order, and the result lists the others in group order. Once QuitRequested() no further file is
// started: the files being written are finished and the rest is left out, not counted as failed.
//
// PB (may be null), from the calling thread: maximum the number of files, then the files finished.
// Nothing may change the textures meanwhile; reading them (the viewport's preview) may go on.
//
// Asked (may be empty) is the name the user asked for when FileName is the name it is written as
// (TTxClass::TxWrittenName): the report then also names each written file that has another
// extension than Asked though its name was free (WrittenFileReport).
std::vector<TTxSaveFailure> TxSaveToFile(std::string& FileName, ProgressBar* PB = nullptr,
                                         const std::string& Asked = {});

// Loading a file into layer Layer of group ObjNum's texture, in two steps, so that the file can be
// read on another thread: TxReadFromFile reads the picture stretched to the layer's size into image
// and changes nothing; TxLayerSet then puts it into the layer and marks the layer in use. False for
// a group outside the set (-1 included); a failed read gives error (when given) the load error's
// text (TTxClass::TxReadFromFile).
bool TxReadFromFile(const std::string& FileName, int ObjNum, int Layer, Bitmap& image,
                    std::string* error = nullptr);
void TxLayerSet(int ObjNum, int Layer, Bitmap&& image);
