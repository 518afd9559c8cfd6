// Files the readers refuse, opened through every way a person opens files: the menus, drops on the
// pane and on the 3D view, the command line. Each gives one message that names the file and says
// why, and what was open before stays: the source with its preview, placement and bake, the
// texture layer, the status bar.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "app/texture_dlg.h"
#include "app_fixture.h"
#include "window_input.h"
#include "imaging/psd.h"
#include "imaging/tga.h"
#include "platform/image_codec.h"
#include "support/memory_limit.h"
#include "ui/image_control.h"
#include "ui/side_button.h"
#include "ui/spin_box.h"
#include "ui/viewport3d.h"

namespace {

// A w x h image, each pixel its own colour.
Bitmap Photo(int w, int h) {
  Bitmap img(w, h);
  const BitmapData d = img.Map(MapAccess::Write);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.SetPixel(x, y, MakeColor(255, std::uint8_t(x * 4), std::uint8_t(y * 4), 90));
  return img;
}

// The first n bytes of a file.
void CutFile(const std::string& from, const std::string& to, std::size_t n) {
  WriteTextFile(to, ReadTextFile(from).substr(0, n));
}

// An 8-bit greyscale TGA file of side x side pixels: a kind the TGA reader does not take.
std::string GreyTga(int side) {
  std::string t(18, '\0');
  t[2] = 3;
  t[12] = char(side);
  t[14] = char(side);
  t[16] = 8;
  t[17] = 0x20;
  return t + std::string(std::size_t(side) * side, '\x80');
}

const char kNotes[] = "These are notes, not a picture.\n";

// An image file the readers refuse, and what the message says after its path.
struct Refused {
  std::string path;
  std::string why;  // the whole rest of the message, or its start when it ends in ": "
};

// Whether message is path + why (why's start only, for a codec's own words after ": ").
bool Says(const std::string& message, const std::string& lead, const Refused& r) {
  const std::string want = lead + r.path + r.why;
  if (r.why.size() >= 2 && r.why.compare(r.why.size() - 2, 2, ": ") == 0) return message.rfind(want, 0) == 0;
  return message == want;
}

class RefusedFiles : public AppTest {
 protected:
  // Images that Source > Open and Texture > Open refuse.
  std::vector<Refused> RefusedImages() {
    PSDSaveToFile(files.File("whole.psd"), Photo(64, 64));
    CutFile(files.File("whole.psd"), files.File("cut.psd"), 200);
    SaveImageFile(files.File("whole.png"), Photo(64, 64));
    CutFile(files.File("whole.png"), files.File("cut.png"), 100);
    for (const char* name : {"notes.psd", "notes.tga", "notes.gif"}) WriteTextFile(files.File(name), kNotes);
    WriteTextFile(files.File("grey.tga"), GreyTga(4));
    return {{files.File("cut.psd"), ": the file ends before its image data"},
            {files.File("notes.psd"), ": not a PSD file"},
            {files.File("notes.tga"), ": not a TGA file"},
            {files.File("grey.tga"), ": greyscale TGA images are not supported"},
            {files.File("notes.gif"), ": not an image file this program reads (PNG, JPEG, BMP, TGA or PSD)"},
            {files.File("cut.png"), ": cannot decode image: "}};
  }

  // Source > Open of a photo for the front, placed off the default, and baked (layer 0 returned).
  Bitmap OpenPlaceAndBakeASource() {
    SaveImageFile(files.File("photo.png"), Photo(64, 48));
    AnswerFileDialog(files.File("photo.png"));
    W->AcSourceOpen->trigger();
    TypeInto(W->SbXOffset, Local("-0.75"), true);
    TypeInto(W->SbYOffset, Local("-1.25"), true);
    TypeInto(W->SbXSize, Local("1.5"), true);
    TypeInto(W->SbYSize, Local("1.75"), true);
    EXPECT_EQ(SourcePlacements[0].YSize, 1.75);
    W->AcTextureBake->trigger();
    RunEventLoop();
    EXPECT_TRUE(messages.empty());
    return Textures[0]->Tx[0].bmp;
  }

  // The front's source as it stands: image, preview, placement, status bar, pane, commands, plane.
  struct SourceState {
    Bitmap image, preview, pane;
    TSourcePlacement placement;
    QString status;
    bool rotate = false, flip = false, plane = false;
    float planeWidth = 0;
  };
  SourceState Source() {
    RunEventLoop();
    SourceState s;
    s.image = SourceBitmaps[0];
    s.preview = SourceThumbnails[0];
    s.pane = W->Image1->Picture();
    s.placement = SourcePlacements[0];
    s.status = W->StatusBarLabel3->text();
    s.rotate = W->AcSourceRotate->isEnabled();
    s.flip = W->AcSourceFilpHorizontal->isEnabled() && W->AcSourceFlipVertical->isEnabled();
    s.plane = W->Scene.Plane1->Visible;
    s.planeWidth = W->Scene.Plane1->Width;
    return s;
  }
  void ExpectSame(const SourceState& a, const SourceState& b, const std::string& file) {
    EXPECT_TRUE(a.image == b.image) << file;
    EXPECT_TRUE(a.preview == b.preview) << file;
    EXPECT_TRUE(a.pane == b.pane) << file;
    EXPECT_EQ(a.placement.XOffset, b.placement.XOffset) << file;
    EXPECT_EQ(a.placement.YOffset, b.placement.YOffset) << file;
    EXPECT_EQ(a.placement.XSize, b.placement.XSize) << file;
    EXPECT_EQ(a.placement.YSize, b.placement.YSize) << file;
    EXPECT_EQ(a.status, b.status) << file;
    EXPECT_EQ(a.rotate, b.rotate) << file;
    EXPECT_EQ(a.flip, b.flip) << file;
    EXPECT_EQ(a.plane, b.plane) << file;
    EXPECT_EQ(a.planeWidth, b.planeWidth) << file;
  }

  // Texture > Open of file into the layer of the given side of group 0.
  void OpenTexture(const std::string& file, int side) {
    const auto answer = WhenModal([side](QDialog&) {
      QTest::mouseClick(TextureDlg->SideBtn[std::size_t(side)], Qt::LeftButton);
      QTest::mouseClick(TextureDlg->Button1, Qt::LeftButton);
    });
    AnswerFileDialog(file);
    W->AcTextureOpen->trigger();
  }
};

TEST_F(RefusedFiles, SourceOpenKeepsTheSourceAndTheBake) {
  DepthMapWidth = 512;
  OpenWindow();
  const Bitmap baked = OpenPlaceAndBakeASource();
  const SourceState before = Source();
  ASSERT_EQ(before.status, "Source: photo.png");
  ASSERT_TRUE(before.rotate && before.flip && before.plane);
  for (const Refused& r : RefusedImages()) {
    messages.clear();
    AnswerFileDialog(r.path);
    W->AcSourceOpen->trigger();
    ASSERT_EQ(messages.size(), 1u) << r.path;
    EXPECT_TRUE(Says(messages[0], "", r)) << messages[0];
    ExpectSame(Source(), before, r.path);
    W->Image1Update();  // drawn again from what the pane holds: the same picture
    EXPECT_TRUE(W->Image1->Picture() == before.pane) << r.path;
  }
  // The next bake gives what the bake before the refused files gave.
  W->AcTextureReset->trigger();
  ASSERT_FALSE(Textures[0]->Tx[0].b);
  W->AcTextureBake->trigger();
  EXPECT_TRUE(Textures[0]->Tx[0].bmp == baked);
  EXPECT_TRUE(Textures[0]->Tx[0].b);
}

TEST_F(RefusedFiles, ADropOnThePaneKeepsTheSource) {
  OpenWindow();
  OpenPlaceAndBakeASource();
  const SourceState before = Source();
  const std::vector<Refused> refused = RefusedImages();
  for (const Refused& r : {refused[0], refused[2]}) {
    messages.clear();
    Drop(W->Image1, {r.path});
    ASSERT_EQ(messages.size(), 1u) << r.path;
    EXPECT_TRUE(Says(messages[0], "", r)) << messages[0];
    ExpectSame(Source(), before, r.path);
  }
}

TEST_F(RefusedFiles, TextureOpenKeepsTheLayerAndTheStatusBar) {
  OpenWindow();
  SaveImageFile(files.File("good.png"), Photo(64, 64));
  OpenTexture(files.File("good.png"), 0);
  ASSERT_TRUE(messages.empty());
  ASSERT_TRUE(Textures[0]->Tx[0].b);
  const Bitmap layer = Textures[0]->Tx[0].bmp;
  const Bitmap unused = Textures[0]->Tx[1].bmp;
  ASSERT_EQ(W->StatusBarLabel2->text(), "Texture: good.png");
  const std::vector<Refused> refused = RefusedImages();
  // An unreadable PSD, TGA (two kinds) and PNG, into the loaded layer and into an unused one.
  for (const Refused& r : {refused[0], refused[2], refused[3], refused[5]}) {
    for (int side : {0, 1}) {
      messages.clear();
      OpenTexture(r.path, side);
      ASSERT_EQ(messages.size(), 1u) << r.path;
      EXPECT_TRUE(Says(messages[0], "The texture could not be loaded: ", r)) << messages[0];
      EXPECT_TRUE(Textures[0]->Tx[0].bmp == layer) << r.path;
      EXPECT_TRUE(Textures[0]->Tx[0].b) << r.path;
      EXPECT_TRUE(Textures[0]->Tx[1].bmp == unused) << r.path;
      EXPECT_FALSE(Textures[0]->Tx[1].b) << r.path;
      EXPECT_EQ(W->StatusBarLabel2->text(), "Texture: good.png") << r.path;
    }
  }
}

// Without memory for the picture, each way of opening one says so in plain words: what needed the
// memory and how much, led by the file where the message speaks of one.
TEST_F(RefusedFiles, AnOpenWithoutMemorySaysSoInPlainWords) {
  OpenWindow();
  SaveImageFile(files.File("photo.png"), Photo(64, 48));
  SaveImageFile(files.File("map.png"), Photo(64, 64));
  TGASaveToFile(files.File("map.tga"), Photo(64, 64), "ZAREN PROJECT", false);
  const auto choose = [this](const std::string& name, QAction* action) {
    AnswerFileDialog(files.File(name));
    action->trigger();
  };
  const struct {
    std::function<void()> open;
    std::string message;
  } cases[] = {
      {[&] { OpenTexture(files.File("photo.png"), 0); },
       "The texture could not be loaded: \"" + files.File("photo.png") +
           "\": Not enough memory for the picture to load (12,288 bytes)."},
      {[&] { choose("photo.png", W->AcSourceOpen); }, "Not enough memory for the source image (12,288 bytes)."},
      {[&] { choose("map.png", W->AcFileOpen); },
       "The model could not be loaded: \"" + files.File("map.png") +
           "\": Not enough memory for the sculpt map (16,384 bytes)."},
      {[&] { choose("map.tga", W->AcFileOpen); },
       "The model could not be loaded: \"" + files.File("map.tga") +
           "\": Not enough memory for the sculpt map (16,384 bytes)."},
  };
  for (const auto& c : cases) {
    messages.clear();
    {
      const MemoryLimit none(0);
      c.open();
    }
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
  EXPECT_FALSE(Textures[0]->Tx[0].b);
  EXPECT_EQ(W->StatusBarLabel3->text(), "Source: ");
  EXPECT_EQ(W->CS.CS[0].name, "Sphere");
}

class RefusedModels : public AppTest {
 protected:
  // A one-triangle OBJ model.
  std::string GoodModel() {
    const std::string path = files.File("tri.obj");
    WriteTextFile(path, "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n");
    return path;
  }
  // Files that give no model, each with what its message says after the lead and its path.
  std::vector<Refused> NotModels() {
    SaveImageFile(files.File("photo.png"), Photo(300, 200));
    SaveImageFile(files.File("photo.jpg"), Photo(64, 64));
    SaveImageFile(files.File("whole.png"), Photo(64, 64));
    CutFile(files.File("whole.png"), files.File("cut.png"), 100);
    WriteTextFile(files.File("notes.tga"), kNotes);
    WriteTextFile(files.File("grey.tga"), GreyTga(64));
    WriteTextFile(files.File("scene.xml"), "<COLLADA/>");
    WriteTextFile(files.File("README"), kNotes);
    const std::string kinds = ": models are OBJ or Collada (.dae) files, or sculpt maps in TGA, PNG or BMP images";
    return {{files.File("photo.png"),
             ": its size, 300 x 200 pixels, is not a sculpt-map size (square, or 4, 16 or 64 times as wide "
             "as high or as high as wide, with as many pixels as a square of 64, 128, 256 or 512 pixels a "
             "side, such as 64 x 64 or 128 x 32)"},
            {files.File("cut.png"), ": cannot decode image: "},
            {files.File("notes.tga"), ": not a TGA file"},
            {files.File("grey.tga"), ": greyscale TGA images are not supported"},
            {files.File("photo.jpg"), kinds},
            {files.File("scene.xml"), kinds},
            {files.File("README"), kinds}};
  }
  void ExpectTheSphere(const std::string& file) {
    EXPECT_EQ(W->CS.Count, 1) << file;
    EXPECT_EQ(W->CS.CS[0].name, "Sphere") << file;
    EXPECT_EQ(TxCount, 1) << file;
    EXPECT_EQ(W->StatusBarLabel1->text(), "Model: ") << file;
  }
};

const char kNotAModel[] = "The file is not a model this program reads: ";

TEST_F(RefusedModels, FileOpenObjectSaysWhyAndShowsTheUnnamedSphere) {
  OpenWindow();
  std::vector<Refused> refused = NotModels();
  // The OBJ and Collada readers have messages of their own: no second one.
  WriteTextFile(files.File("broken.obj"), "v 0 0 0\nf 1 2 3 4 5\nv 1 ");
  WriteTextFile(files.File("broken.dae"), "<COLLADA><library_geometries><geometry id=\"g\"><mesh>");
  refused.push_back({files.File("broken.obj"), ""});
  refused.push_back({files.File("broken.dae"), ""});
  for (const Refused& r : refused) {
    AnswerFileDialog(GoodModel());
    W->AcFileOpen->trigger();
    ASSERT_EQ(W->StatusBarLabel1->text(), "Model: tri.obj");
    messages.clear();
    AnswerFileDialog(r.path);
    W->AcFileOpen->trigger();
    ASSERT_EQ(messages.size(), 1u) << r.path;
    if (r.why.empty()) {
      EXPECT_NE(messages[0].rfind(kNotAModel, 0), 0u) << messages[0];
    } else {
      EXPECT_TRUE(Says(messages[0], kNotAModel, r)) << messages[0];
    }
    ExpectTheSphere(r.path);
  }
}

TEST_F(RefusedModels, ADropOnTheViewSaysWhyAndShowsTheUnnamedSphere) {
  OpenWindow(GoodModel());
  ASSERT_EQ(W->StatusBarLabel1->text(), "Model: tri.obj");
  const Refused photo = NotModels()[0];
  Drop(W->Viewport3D1, {photo.path});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Says(messages[0], kNotAModel, photo)) << messages[0];
  ExpectTheSphere(photo.path);
}

TEST_F(RefusedModels, TheCommandLineModelSaysWhyAndShowsTheUnnamedSphere) {
  const Refused grey = NotModels()[3];
  OpenWindow(grey.path);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Says(messages[0], kNotAModel, grey)) << messages[0];
  ExpectTheSphere(grey.path);
}

}  // namespace
