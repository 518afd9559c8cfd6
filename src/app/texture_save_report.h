#pragma once
// What Texture > Save tells when files of the save could not be written.
#include <cstddef>
#include <string>
#include <vector>

#include "bake/texture_files.h"

struct TTextureSaveReport {
  std::string Text;     // short whatever the number of files: what failed and why
  std::string Details;  // every name, for a box that scrolls; empty when there is nothing more
};

// The report on the failures (not empty) of a save of fileCount files. One failure: "The texture
// could not be saved: " and its error, which names the file (FileErrorText). Several: how many of
// the files could not be written to which folder, then one line per reason with its number of
// files; the details list under each reason the names of its files, in group order, the reasons in
// the order in which their first files came. The rename report of the files that were written
// (FileNameNewMsg, which this empties) ends the details.
TTextureSaveReport TextureSaveReport(const std::vector<TTxSaveFailure>& failures, std::size_t fileCount);
