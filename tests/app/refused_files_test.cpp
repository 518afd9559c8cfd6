// Files the readers refuse, opened through every way a person opens files: the menus, drops on the
// pane and on the 3D view, the command line. Each gives one message that names the file and says
// why, and what was open before stays: the model, the source with its preview, placement and bake,
// the texture layers, the status bar (at start-up, with nothing open yet, the default sphere).
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cstring>
#include <functional>

#include "app/texture_dlg.h"
#include "app_fixture.h"
#include "window_input.h"
#include "imaging/psd.h"
#include "imaging/tga.h"
#include "platform/image_codec.h"
#include "support/memory_limit.h"
#include "support/textures_state.h"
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

// Two models the same face for face: groups, names and every number of every face.
bool SameModel(const TOBJStates& a, const TOBJStates& b) {
  if (a.Count != b.Count || a.CS.size() != b.CS.size()) return false;
  for (std::size_t g = 0; g < a.CS.size(); ++g) {
    const TOBJState& x = a.CS[g];
    const TOBJState& y = b.CS[g];
    if (x.name != y.name || x.c != y.c || x.f.size() != y.f.size()) return false;
    if (std::memcmp(x.f.data(), y.f.data(), x.f.size() * sizeof(TObjFace)) != 0) return false;
  }
  return true;
}

class RefusedModels : public RefusedFiles {
 protected:
  // A one-triangle OBJ model with its texture coordinates.
  std::string GoodModel() {
    const std::string path = files.File("tri.obj");
    WriteTextFile(path, "v 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    return path;
  }
  // A flat square across the front, written as a sculpt map of this program (plane.png).
  std::string PlaneSculptMap() {
    Bitmap map(64, 64);
    {
      const BitmapData d = map.Map(MapAccess::Write);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          d.SetPixel(x, y, MakeColor(255, 128, std::uint8_t(255 - 4 * x), std::uint8_t(4 * y)));
    }
    SaveImageFile(files.File("plane.png"), map);
    return files.File("plane.png");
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
  // OBJ and Collada files their readers refuse with messages of their own.
  std::vector<std::string> RefusedMeshFiles() {
    WriteTextFile(files.File("broken.obj"), "v 0 0 0\nf 1 2 3 4 5\nv 1 ");
    WriteTextFile(files.File("empty.obj"), "");
    WriteTextFile(files.File("broken.dae"), "<COLLADA><library_geometries><geometry id=\"g\"><mesh>");
    return {files.File("broken.obj"), files.File("empty.obj"), files.File("broken.dae")};
  }
  void ExpectTheSphere(const std::string& file) {
    EXPECT_EQ(W->CS.Count, 1) << file;
    EXPECT_EQ(W->CS.CS[0].name, "Sphere") << file;
    EXPECT_EQ(TxCount, 1) << file;
    EXPECT_EQ(W->StatusBarLabel1->text(), "Model: ") << file;
  }
  // The one-triangle model of GoodModel, still in use and named.
  void ExpectTheTriangle(const std::string& file) {
    EXPECT_EQ(W->CS.Count, 1) << file;
    EXPECT_EQ(W->CS.CS[0].name, "noname") << file;
    EXPECT_EQ(W->CS.CS[0].c, 1) << file;
    EXPECT_EQ(TxCount, 1) << file;
    EXPECT_EQ(W->StatusBarLabel1->text(), "Model: tri.obj") << file;
  }

  // Everything of the user's work that opening a model replaces.
  struct Work {
    TOBJStates org, cs;
    std::uint8_t kind = 0;
    TexturesState textures;
    std::array<TSourcePlacement, 6> placements;
    SourceState front;
    QString labels[4];
    int progress = 0;
  };
  Work WorkNow() {
    Work w;
    w.front = Source();  // lets the idle pass run first
    w.org = W->CSOrg;
    w.cs = W->CS;
    w.kind = ObjKind;
    w.textures = TexturesNow();
    w.placements = SourcePlacements;
    const QLabel* labels[] = {W->StatusBarLabel1, W->StatusBarLabel2, W->StatusBarLabel3, W->StatusBarLabel4};
    for (int i = 0; i < 4; ++i) w.labels[i] = labels[i]->text();
    w.progress = W->ProgressBar1->value();
    return w;
  }
  void ExpectSameWork(const Work& was, const std::string& what) {
    SCOPED_TRACE(what);
    const Work now = WorkNow();
    EXPECT_TRUE(SameModel(now.org, was.org));
    EXPECT_TRUE(SameModel(now.cs, was.cs));
    EXPECT_EQ(now.kind, was.kind);
    ExpectTextures(was.textures);
    for (int side = 0; side < 6; ++side) {
      EXPECT_EQ(now.placements[side].XOffset, was.placements[side].XOffset) << side;
      EXPECT_EQ(now.placements[side].YOffset, was.placements[side].YOffset) << side;
      EXPECT_EQ(now.placements[side].XSize, was.placements[side].XSize) << side;
      EXPECT_EQ(now.placements[side].YSize, was.placements[side].YSize) << side;
    }
    ExpectSame(now.front, was.front, what);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(now.labels[i], was.labels[i]) << i;
    EXPECT_EQ(now.progress, was.progress);
  }
};

const char kNotAModel[] = "The file is not a model this program reads: ";

TEST_F(RefusedModels, FileOpenObjectSaysWhyAndKeepsTheModel) {
  OpenWindow();
  std::vector<Refused> refused = NotModels();
  // The OBJ and Collada readers have messages of their own: no second one.
  for (const std::string& file : RefusedMeshFiles()) refused.push_back({file, ""});
  AnswerFileDialog(GoodModel());
  W->AcFileOpen->trigger();
  ASSERT_EQ(W->StatusBarLabel1->text(), "Model: tri.obj");
  ASSERT_TRUE(messages.empty());
  for (const Refused& r : refused) {
    messages.clear();
    AnswerFileDialog(r.path);
    W->AcFileOpen->trigger();
    ASSERT_EQ(messages.size(), 1u) << r.path;
    if (r.why.empty()) {
      EXPECT_NE(messages[0].rfind(kNotAModel, 0), 0u) << messages[0];
    } else {
      EXPECT_TRUE(Says(messages[0], kNotAModel, r)) << messages[0];
    }
    ExpectTheTriangle(r.path);
  }
}

TEST_F(RefusedModels, ADropOnTheViewSaysWhyAndKeepsTheModel) {
  OpenWindow(GoodModel());
  ASSERT_EQ(W->StatusBarLabel1->text(), "Model: tri.obj");
  const Refused photo = NotModels()[0];
  Drop(W->Viewport3D1, {photo.path});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Says(messages[0], kNotAModel, photo)) << messages[0];
  ExpectTheTriangle(photo.path);
}

// A sculpt map with a baked front, a placement of its own and a texture opened into a layer: a
// photo, a broken or empty OBJ file or a refused Collada file, chosen in File > Open or dropped on
// the 3D view, gives its one message and leaves all of it as it was, down to the last texel.
TEST_F(RefusedModels, AFileThatGivesNoModelKeepsTheWork) {
  DepthMapWidth = 512;
  OpenWindow();
  AnswerFileDialog(PlaneSculptMap());
  W->AcFileOpen->trigger();
  ASSERT_EQ(W->CS.CS[0].name, "Sculpted Prim");
  OpenPlaceAndBakeASource();
  ASSERT_TRUE(Textures[0]->Tx[0].b);
  ASSERT_FALSE(Textures[0]->Tx[0].bmp == Textures[0]->Tx[1].bmp) << "the bake wrote nothing";
  SaveImageFile(files.File("good.png"), Photo(64, 64));
  OpenTexture(files.File("good.png"), 3);
  ASSERT_TRUE(messages.empty());
  const Work before = WorkNow();
  ASSERT_EQ(before.labels[0], "Model: plane.png");
  ASSERT_EQ(before.labels[1], "Texture: good.png");
  ASSERT_EQ(before.labels[2], "Source: photo.png");

  const std::vector<Refused> photos = NotModels();
  std::vector<std::string> notModels = RefusedMeshFiles();
  notModels.push_back(photos[0].path);  // a photo of no sculpt-map size
  notModels.push_back(photos[4].path);  // a JPEG photo
  for (const std::string& file : notModels) {
    messages.clear();
    AnswerFileDialog(file);
    W->AcFileOpen->trigger();
    EXPECT_EQ(messages.size(), 1u) << file;
    ExpectSameWork(before, "File > Open " + file);

    messages.clear();
    Drop(W->Viewport3D1, {file});
    EXPECT_EQ(messages.size(), 1u) << file;
    ExpectSameWork(before, "dropped " + file);
  }
  // The placements' defaults are still the sculpt map's.
  W->AcSourceReset->trigger();
  EXPECT_EQ(SourcePlacements[0].XSize, 1.9921875);

  // A file that gives a model replaces the textures with empty ones: the status bar names none.
  WriteTextFile(files.File("tri.obj"), "v 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
  AnswerFileDialog(files.File("tri.obj"));
  W->AcFileOpen->trigger();
  EXPECT_EQ(W->StatusBarLabel1->text().toStdString(), "Model: tri.obj");
  EXPECT_EQ(W->StatusBarLabel2->text().toStdString(), "Texture: ");
}

// At start-up the default sphere stands in for a file that gives no model, after its message.
TEST_F(RefusedModels, TheCommandLineModelSaysWhyAndShowsTheUnnamedSphere) {
  const Refused grey = NotModels()[3];
  OpenWindow(grey.path);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Says(messages[0], kNotAModel, grey)) << messages[0];
  ExpectTheSphere(grey.path);
  CloseWindow();
  for (const std::string& file : RefusedMeshFiles()) {
    messages.clear();
    OpenWindow(file);
    EXPECT_EQ(messages.size(), 1u) << file;
    ExpectTheSphere(file);
    CloseWindow();
  }
}

}  // namespace
