// A model none of whose faces covers an area of its texture (an OBJ file without "vt" lines, a
// Collada file whose texture coordinates are all one point) opens, and the user is told once, when
// it is opened, that bakes cannot write into its textures. A model where only some faces lack
// texture coordinates, a sculpt map and the default sphere give no such message.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "window_input.h"
#include "platform/image_codec.h"
#include "support/collada_triangle.h"
#include "ui/viewport3d.h"

namespace {

const char kWhy[] = "\" has no texture coordinates: bakes cannot write into its textures.";

// The warning for the model file name.
std::vector<std::string> Warning(const std::string& name) { return {"The model \"" + name + kWhy}; }

// A cube written by hand: eight corners and twelve triangles, without a "vt" line.
const char kCube[] =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\n"
    "f 4 1 5\nf 4 5 8\n";

// Two groups: the first with texture coordinates, the second's faces all at one of them.
const char kHalfMtl[] = "newmtl mapped\nnewmtl plain\n";
const char kHalf[] =
    "mtllib half.mtl\nv 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 1 1\n"
    "usemtl mapped\nf 1/1 2/2 3/3\nusemtl plain\nf 1/1 3/1 4/1\n";

class TextureCoordinates : public AppTest {
 protected:
  std::string Cube() {
    WriteTextFile(files.File("cube.obj"), kCube);
    return files.File("cube.obj");
  }
};

TEST_F(TextureCoordinates, AModelWithoutThemOpensWithOneWarning) {
  OpenWindow();
  EXPECT_TRUE(messages.empty()) << "the default sphere";
  WriteTextFile(files.File("half.mtl"), kHalfMtl);
  WriteTextFile(files.File("half.obj"), kHalf);
  WriteTextFile(files.File("flat.dae"), kColladaTriangle);  // one texture coordinate
  Bitmap sculpt(64, 64);
  sculpt.Clear(MakeColor(255, 100, 150, 200));
  SaveImageFile(files.File("sculpt.png"), sculpt);
  const struct {
    std::string file;
    int groups;
    bool warned;
  } models[] = {
      {Cube(), 1, true},
      {files.File("half.obj"), 2, false},
      {files.File("flat.dae"), 1, true},
      {files.File("sculpt.png"), 1, false},
  };
  for (const auto& m : models) {
    const std::string name = m.file.substr(m.file.rfind('/') + 1);
    messages.clear();
    AnswerFileDialog(m.file);
    W->AcFileOpen->trigger();
    RunEventLoop();  // the idle pass builds the model's meshes and textures: no word more
    EXPECT_EQ(messages, m.warned ? Warning(name) : std::vector<std::string>{}) << name;
    // It opened all the same.
    EXPECT_EQ(W->StatusBarLabel1->text(), QString::fromStdString("Model: " + name));
    EXPECT_EQ(W->CS.Count, m.groups) << name;
    EXPECT_EQ(TxCount, m.groups) << name;
  }
}

// Dropped on the 3D view or named on the command line, the model says so once as well.
TEST_F(TextureCoordinates, EveryWayOfOpeningWarnsOnce) {
  OpenWindow(Cube());
  RunEventLoop();
  EXPECT_EQ(messages, Warning("cube.obj"));
  EXPECT_EQ(W->CS.CS[0].c, 12);

  messages.clear();
  Drop(W->Viewport3D1, {Cube()});
  EXPECT_EQ(messages, Warning("cube.obj"));
  EXPECT_EQ(W->StatusBarLabel1->text(), "Model: cube.obj");
}

}  // namespace
