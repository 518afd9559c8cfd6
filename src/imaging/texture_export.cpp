#include <exception>

#include "imaging/bitmap_ex.h"
#include "imaging/file_names.h"
#include "imaging/image_files.h"
#include "imaging/psd.h"
#include "imaging/resample.h"
#include "imaging/texture_layer.h"
#include "settings/settings.h"

std::string LayerName(int i) { return i == 6 ? "Shadow" : std::to_string(i); }

bool TTxClass::TxToFile(std::string& fn) {
  const std::string ext = ExtractFileExt(fn);
  FileNameNew(fn.substr(0, fn.size() - ext.size()), ext, fn);
  if (LowerCaseAscii(ext) == ".psd") return TxToFilePSD(fn);
  return MeargedTxToFile(fn);
}

bool TTxClass::MeargedTxToFile(std::string fn) const {
  const Bitmap B = MeargedBitmap32(false);
  BitmapToFile(fn, B);
  return true;
}

bool TTxClass::TxToFilePSD(std::string& fn) const {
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
  return WriteToFreeName(fn, ExtractFileExt(fn), [&PSD, &merged](const std::string& path) {
    return PSDLayerSave(path, PSD, merged);
  });
}

bool TTxClass::TxFromFile(const std::string& fn, int i, std::string* error) {
  if (i < 0 || i > 6) return false;
  Bitmap& layer = Tx[i].bmp;
  try {
    TFMXBitmapEx B;
    B.LoadFromFileEx(fn, 0);
    // The layer's own size, which is TxWidth for every texture of the current set.
    FMXResample(B, layer.Width(), layer.Height(), 5);
    layer.Assign(B);
    Tx[i].b = true;
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}
