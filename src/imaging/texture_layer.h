#pragma once
// The texture of one texture group: seven square layers over a background colour.
//
// Layers 0 to 5 hold the projections of the six view directions (index = VeDir), layer 6 the
// shade bake (the shadow side). Every layer bitmap is TxWidth x TxWidth as TxWidth was when the
// texture was created, for the texture's whole life; the layer bitmaps are never replaced, so
// code may keep references to Tx[i].bmp and write its pixels directly (the bakes do). Their pixel
// memory may change hands (a bake that does not run to its end puts the saved layer back), so a
// mapping lasts no longer than the bake or call that made it.
//
// No locking: a bake worker writes the layers while the modal progress dialog blocks the user
// interface; a save reads them on other threads while the user interface lets no input in (so
// nothing changes them); everything else runs on the user-interface thread.
#include <array>
#include <string>

#include "imaging/file_names.h"
#include "platform/bitmap.h"
#include "platform/color.h"

struct TTxLayer {
  bool b = false;  // in use: drawn into the merged texture and written to layered files
  Bitmap bmp;      // the layer's pixels; straight colour written by the bakes
};

using TTx = std::array<TTxLayer, 7>;

// Where TxToFile writes a texture, chosen before anything is written (TTxClass::TxFileName).
struct TTxFile {
  std::string Given;     // the name asked for
  std::string Path;      // the file to write: a free name under its kind's extension (TxWrittenName)
  bool Layered = false;  // a PSD file of the layers
  std::string Report;    // its rename-report lines, naming Path, for FileNameNewMsg once it is written
  // The name TxToFile returns: Path, or Given when the file's kind has another extension than
  // Given (other.bmp, written as other.tga, stays other.bmp).
  std::string Chosen() const;
};

class TTxClass {
 public:
  // How a new texture's layers start: empty, or with their memory had but not yet written (the
  // creator empties them with LayerInitAll before anything reads them).
  enum class TLayerStart { Empty, Unwritten };

  // Creates seven TxWidth x TxWidth layers, not in use, over the background colour c.
  explicit TTxClass(TAlphaColor c, TLayerStart start = TLayerStart::Empty);
  TTxClass(const TTxClass&) = delete;
  TTxClass& operator=(const TTxClass&) = delete;

  TTx Tx;
  TAlphaColor BkColor;

  // Empties layer i (every pixel $00FFFFFF, not in use). i must be 0 to 6.
  void LayerInit(int i);
  void LayerInitAll();

  // A new TxWidth x TxWidth bitmap filled with BkColor.
  Bitmap LayerBaseBitmap() const;
  // The background with every layer in use blended over it in layer order (alpha stays that of
  // BkColor); with isGridDraw the texture grid on top while MeshTexure is on.
  Bitmap MeargedBitmap32(bool isGridDraw) const;

  // Saves the texture under a free name: a layered PSD when fn ends in ".psd" (any case), whose
  // merged image is the merged texture without grid, otherwise that merged texture as PNG
  // (".png", any case) or 32-bit TGA. fn returns the name chosen for the file (TTxFile::Chosen),
  // the rename report naming the file written when its name had to change. Write failures
  // raise, memory that cannot be had as an OutOfMemoryError named "the picture to save" (nothing
  // half-written is left under a user's name, and no existing file is destroyed); the result is
  // false when the PSD writer refuses the layer list.
  bool TxToFile(std::string& fn);
  // The name under which a texture asked to be saved as fn is written, before the free-name rule:
  // fn itself for a layered file (".psd" in any letter case), otherwise fn with the extension of
  // its merged image's kind (BitmapFileExt: "t.jpg" gives "t.tga", "t" gives "t.tga").
  static std::string TxWrittenName(const std::string& fn);
  // TxToFile in two steps, so that several textures can be written side by side. TxFileName
  // chooses the names TxToFile would choose at this moment (it looks at the disk and writes
  // nothing); TxWriteFile then writes the texture there from any thread, while nothing changes the
  // texture, moving file.Path (and its report) on when another file took the name meanwhile. It
  // raises and returns as TxToFile; adding file.Report to the rename report is left to the caller.
  static TTxFile TxFileName(const std::string& fn);
  bool TxWriteFile(TTxFile& file) const;
  // TxWriteFile in two steps, for files put in place in an order of the caller's: TxWriteTemporary
  // writes the texture into a temporary file beside file.Path (empty where TxWriteFile returns
  // false), TxMoveIntoPlace puts it there. Both raise as TxWriteFile.
  TTemporaryFile TxWriteTemporary(const TTxFile& file) const;
  static void TxMoveIntoPlace(TTxFile& file, TTemporaryFile&& temporary);
  // Loads an image file stretched to TxWidth x TxWidth into layer i and marks it in use. False,
  // with the layer unchanged, for i outside 0..6 and for a file that gives no image (missing,
  // unreadable, refused by its reader, without pixels) or for memory that cannot be had; error,
  // when given, then receives the load error's text (ErrorText), which names the file: "Not enough
  // memory for the picture to load (N bytes)." led by the file's name in quotes for memory.
  bool TxFromFile(const std::string& fn, int i, std::string* error = nullptr);
  // TxFromFile in two steps, so that the file can be read on another thread: TxReadFromFile gives
  // image the file's picture stretched to layer i's size, with TxFromFile's result and error, and
  // changes nothing; TxLayerSet then makes it layer i's picture and marks the layer in use.
  bool TxReadFromFile(const std::string& fn, int i, Bitmap& image, std::string* error = nullptr) const;
  void TxLayerSet(int i, Bitmap&& image);

 private:
  // Draws the 32 x 32 texture grid onto Bmp (TxWidth x TxWidth) while MeshTexure is on.
  void GridDraw(Bitmap& Bmp) const;
  TTemporaryFile MeargedTxToFile(const std::string& fn) const;
  TTemporaryFile TxToFilePSD(const std::string& fn) const;
};

// The colour of grid line k: red for multiples of 8, blue for other multiples of 4, black for
// other even k, grey for odd k.
TAlphaColor SetCPPenColor32(int k);

// The PSD layer name of texture layer i: "0" to "5", "Shadow" for 6.
std::string LayerName(int i);
