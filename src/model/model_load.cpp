#include "model/model_load.h"

#include "model/dae_reader.h"
#include "model/obj_reader.h"
#include "model/sculpt_reader.h"
#include "platform/checked_alloc.h"
#include "platform/error_text.h"
#include "platform/file_stream.h"
#include "platform/path_text.h"
#include "settings/settings.h"

int CSLoadXml(TOBJStates&, const std::string&) { return -1; }

bool CSTryLoad(TOBJStates& S, const std::string& FileName, ProgressBar* PB) {
  ObjKind = 2;
  const std::string ext = LowerCaseAscii(ExtractFileExt(FileName));
  int r = -1;
  // Why the file gave no model: no reader takes its extension, or the sculpt-map reader says why.
  std::string refusal =
      FileName + ": models are OBJ or Collada (.dae) files, or sculpt maps in TGA, PNG or BMP images";
  // Why the file could not be read at all, whatever it holds: it cannot be opened, or its reader
  // had not the memory it needed.
  std::string failure;
  if (ext == ".tga" || ext == ".png" || ext == ".bmp") {
    // Sculpt positions already lie in about -1 to 1: not fitted.
    S.CS.resize(1);
    S.Count = 1;
    try {
      r = NamedAllocation("the sculpt map", [&] { return CSLoadBmp(S.CS[0], FileName, &refusal); });
    } catch (const std::bad_alloc& e) {
      failure = FileErrorText(e, FileName);
    }
  } else if (ext == ".xml") {
    r = CSLoadXml(S, FileName);
  } else if (ext == ".obj") {
    r = CSLoadObj(S, FileName);
    if (r != -1) CSMaximize(S);
  } else if (ext == ".dae") {
    r = CSLoadDae(S, FileName);
    if (r != -1) CSMaximize(S);
  }
  if (r == -1) {
    // Whoever picked the file learns why it gave no model; the OBJ and Collada readers have said so
    // already. A file that cannot be opened says nothing about what it holds.
    if (ext != ".obj" && ext != ".dae") {
      if (failure.empty()) {
        try {
          FileStream::OpenRead(FileName);
        } catch (const FileError& e) {
          failure = ErrorText(e);
        }
      }
      ShowWarning(failure.empty() ? "The file is not a model this program reads: " + refusal
                                  : "The model could not be loaded: " + failure);
    }
    // What a reader left of its partial result, and the kind a refused sculpt map set, go.
    CSFree(S);
    ObjKind = 2;
    return false;
  }
  if (r == 2) {
    CSFNSetAll(S, PB);
  } else {
    CSFNSet(S);
  }
  for (int g = 0; g < S.Count; ++g) S.CS[std::size_t(g)].UVProf = TUVProf{1, 1, 0, 0};
  return true;
}

bool CSLoad(TOBJStates& S, const std::string& FileName, ProgressBar* PB) {
  if (CSTryLoad(S, FileName, PB)) return true;
  CSReset(S, PB);
  return false;
}
