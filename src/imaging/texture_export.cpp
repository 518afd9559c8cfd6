#include <exception>
#include <utility>

#include "imaging/bitmap_ex.h"
#include "imaging/file_names.h"
#include "imaging/image_files.h"
#include "imaging/psd.h"
#include "imaging/resample.h"
#include "imaging/texture_layer.h"
#include "platform/checked_alloc.h"
#include "platform/error_text.h"
#include "settings/settings.h"

std::string LayerName(int i) { return i == 6 ? "Shadow" : std::to_string(i); }

namespace {

// A texture named so is saved as a layered PSD file.
bool IsLayeredName(const std::string& fn) { return LowerCaseAscii(ExtractFileExt(fn)) == ".psd"; }

}  // namespace

std::string TTxFile::Chosen() const {
  return ExtractFileExt(Path) == ExtractFileExt(Given) ? Path : Given;
}

bool TTxClass::TxToFile(std::string& fn) {
  TTxFile file = TxFileName(fn);
  fn = file.Chosen();  // also when the write fails
  const bool written = TxWriteFile(file);
  fn = file.Chosen();  // a file whose name was taken meanwhile went to the next free one
  if (written) RenameReportAdd(FileNameNewMsg, file.Report);
  return written;
}

TTxFile TTxClass::TxFileName(const std::string& fn) {
  TTxFile file;
  file.Given = fn;
  file.Layered = IsLayeredName(fn);
  // The free name is looked for under the extension of the file's own kind, so that a changed
  // name's report line names the file written.
  const std::string written = TxWrittenName(fn);
  FileNameNew(ChangeFileExt(written, ""), ExtractFileExt(written), file.Path, file.Report);
  return file;
}

std::string TTxClass::TxWrittenName(const std::string& fn) {
  return IsLayeredName(fn) ? fn : ChangeFileExt(fn, BitmapFileExt(fn));
}

bool TTxClass::TxWriteFile(TTxFile& file) const {
  TTemporaryFile written = TxWriteTemporary(file);
  if (!written) return false;
  TxMoveIntoPlace(file, std::move(written));
  return true;
}

TTemporaryFile TTxClass::TxWriteTemporary(const TTxFile& file) const {
  return NamedAllocation("the picture to save",
                         [&] { return file.Layered ? TxToFilePSD(file.Path) : MeargedTxToFile(file.Path); });
}

void TTxClass::TxMoveIntoPlace(TTxFile& file, TTemporaryFile&& temporary) {
  MoveToFreeName(std::move(temporary), file.Path, file.Report);
}

TTemporaryFile TTxClass::MeargedTxToFile(const std::string& fn) const {
  const Bitmap B = MeargedBitmap32(false);
  return BitmapWriteTemporary(fn, B);
}

TTemporaryFile TTxClass::TxToFilePSD(const std::string& fn) const {
  int n = 1;
  for (const TTxLayer& layer : Tx)
    if (layer.b) ++n;
  if (MeshTexure) ++n;
  TPSDFile PSD;
  PSD.LayerCount = std::uint16_t(n);
  PSD.Layer.resize(std::size_t(n));
  PSD.Layer[0].Bitmap = LayerBaseBitmap();
  PSD.Layer[0].Name = "Base";
  std::size_t k = 1;
  for (int i = 0; i < 7; ++i) {
    if (!Tx[i].b) continue;
    PSD.Layer[k].Bitmap.Assign(Tx[i].bmp);
    PSD.Layer[k].Name = LayerName(i);
    ++k;
  }
  if (MeshTexure) {
    // A new bitmap is fully transparent: only the grid lines show in this layer.
    PSD.Layer[k].Bitmap.SetSize(PSD.Layer[0].Bitmap.Width(), PSD.Layer[0].Bitmap.Height());
    GridDraw(PSD.Layer[k].Bitmap);
    PSD.Layer[k].Name = "Grid";
  }
  // Viewers and Texture > Open read the merged image: it is the texture as the merged export
  // writes it, without the grid, which stays a layer of its own.
  const Bitmap merged = MeargedBitmap32(false);
  return WriteTemporaryFile(fn, ExtractFileExt(fn),
                            [&PSD, &merged](const std::string& path) { return PSDLayerSave(path, PSD, merged); });
}

bool TTxClass::TxFromFile(const std::string& fn, int i, std::string* error) {
  Bitmap image;
  if (!TxReadFromFile(fn, i, image, error)) return false;
  TxLayerSet(i, std::move(image));
  return true;
}

bool TTxClass::TxReadFromFile(const std::string& fn, int i, Bitmap& image, std::string* error) const {
  if (i < 0 || i > 6) return false;
  const Bitmap& layer = Tx[i].bmp;
  try {
    NamedAllocation("the picture to load", [&] {
      TFMXBitmapEx B;
      B.LoadFromFileEx(fn, 0);
      // The layer's own size, which is TxWidth for every texture of the current set.
      FMXResample(B, layer.Width(), layer.Height(), 5);
      image = std::move(static_cast<Bitmap&>(B));
    });
    return true;
  } catch (const std::exception& e) {
    if (error) *error = FileErrorText(e, fn);
    return false;
  }
}

void TTxClass::TxLayerSet(int i, Bitmap&& image) {
  Tx[i].bmp = std::move(image);
  Tx[i].b = true;
}
