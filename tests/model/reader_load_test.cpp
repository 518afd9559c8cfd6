// Model loading by file type.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "imaging/bitmap_ex.h"
#include "model/model_load.h"
#include "platform/ui_hooks.h"
#include "reader_files.h"
#include "settings/settings.h"
#include "support/collada_triangle.h"

namespace {

const char kObj[] = "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 1\nf 1 2 3 4\n";

class ModelLoad : public ReaderFiles {
 protected:
  void Load(const std::string& path) {
    ClearWarnings();
    ObjKind = 7;
    loaded = CSLoad(S, path, &PB);
    warnings = RecordedWarnings();
    ASSERT_EQ(int(S.CS.size()), S.Count);
    for (const TOBJState& o : S.CS) {
      ASSERT_EQ(int(o.f.size()), o.c);
      EXPECT_EQ(o.UVProf.ScaleX, 1);
      EXPECT_EQ(o.UVProf.ScaleY, 1);
      EXPECT_EQ(o.UVProf.OffsetX, 0);
      EXPECT_EQ(o.UVProf.OffsetY, 0);
    }
    EXPECT_EQ(PB.Value(), 0);
  }
  bool IsSphere() const { return S.Count == 1 && S.CS[0].name == "Sphere" && S.CS[0].c == 2048; }
  std::string Sculpt(const std::string& name, int W, int H) {
    TFMXBitmapEx b(W, H);
    b.Clear(MakeColor(255, 100, 150, 200));
    b.SaveToFileEx(Path(name));
    return Path(name);
  }

  TOBJStates S;
  ProgressBar PB;
  std::vector<std::string> warnings;
  bool loaded = false;
};

TEST_F(ModelLoad, ObjIsFittedThenGetsSmoothedNormals) {
  Load(Write("model.OBJ", kObj));
  ASSERT_EQ(S.Count, 1);
  EXPECT_EQ(ObjKind, 2);
  EXPECT_EQ(S.CS[0].name, "noname");
  ASSERT_EQ(S.CS[0].c, 2);
  const TObjFace& f = S.CS[0].f[0];
  EXPECT_EQ(f.v[0], (TDbl3D{-1, -0.5, -0.5}));
  EXPECT_EQ(f.v[1], (TDbl3D{1, -0.5, -0.5}));
  for (const TObjFace& face : S.CS[0].f) {
    for (const TDbl3D& n : face.n) EXPECT_NEAR(std::sqrt(Dbl3DDot(n, n)), 1, 1e-12);
    EXPECT_NEAR(std::sqrt(Dbl3DDot(face.np, face.np)), 1, 1e-12);
  }
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(loaded);
}

TEST_F(ModelLoad, EmptyFirstGroupStillFits) {
  Write("m.mtl", "newmtl a\nnewmtl b\n");
  Load(Write("m.obj", std::string("mtllib m.mtl\nusemtl a\nusemtl b\n") + kObj));
  ASSERT_EQ(S.Count, 2);
  EXPECT_EQ(S.CS[0].c, 0);
  ASSERT_EQ(S.CS[1].c, 2);
  EXPECT_EQ(S.CS[1].f[0].v[1], (TDbl3D{1, -0.5, -0.5}));
}

TEST_F(ModelLoad, ColladaKeepsTheFileNormals) {
  Load(Write("m.dae", kColladaTriangle));
  ASSERT_EQ(S.Count, 1);
  ASSERT_EQ(S.CS[0].c, 1);
  const TObjFace& f = S.CS[0].f[0];
  EXPECT_EQ(f.v[1], (TDbl3D{1, -0.5, 0}));  // fitted: x spans -1..1
  EXPECT_EQ(f.n[0], (TDbl3D{-0.0, -0.6, -0.8}));
  EXPECT_NEAR(f.np[2], -1, 1e-12);  // computed from the corners
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(loaded);
}

TEST_F(ModelLoad, SculptMapIsNotFitted) {
  S.CS.resize(2);
  S.Count = 2;
  S.CS[0].UVProf = {2, 3, 4, 5};
  Load(Sculpt("s.png", 64, 64));
  ASSERT_EQ(S.Count, 1);
  EXPECT_EQ(S.CS[0].name, "Sculpted Prim");
  EXPECT_EQ(S.CS[0].c, 2048);
  EXPECT_EQ(ObjKind, 0);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(warnings.empty());
  // Every point decodes to the same position: nothing to fit, and the positions stay as decoded.
  EXPECT_EQ(S.CS[0].f[5].v[2],
            (TDbl3D{(128.0 - 150) / 128, (128.0 - 100) / 128, (128.0 - 200) / 128}));
}

// Every failure gives the sphere after one message: the OBJ and Collada readers' own, or one that
// names the file and says that it is no model and why.
TEST_F(ModelLoad, FallbacksToTheSphere) {
  const std::string notModel = "The file is not a model this program reads: ";
  const std::string kinds = ": models are OBJ or Collada (.dae) files, or sculpt maps in TGA, PNG or BMP images";
  struct Case {
    std::string name;
    std::string content;
    std::string message;  // after the lead and the file's path; empty: the reader's own message
  };
  const Case cases[] = {
      {"model.obj.bak", kObj, kinds},
      {"a.jpg", "", kinds},
      {"a.jpeg", "", kinds},
      {"a.xml", "<COLLADA/>", kinds},
      {"noextension", kObj, kinds},
      {"dir.obj/x", kObj, kinds},
      {"broken.obj", "vt 1\n", ""},
      {"broken.dae", "<x/>", ""},
      {"truncated.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x40", ": cannot decode image: "},
      {"notes.tga", "These are notes, not a picture.", ": not a TGA file"},
  };
  for (const Case& c : cases) {
    Load(Write(c.name, c.content));
    EXPECT_TRUE(IsSphere()) << c.name;
    EXPECT_FALSE(loaded) << c.name;
    EXPECT_EQ(ObjKind, 2) << c.name;
    ASSERT_EQ(warnings.size(), 1u) << c.name;
    if (c.message.empty()) {
      EXPECT_NE(warnings[0].rfind(notModel, 0), 0u) << warnings[0];
    } else {
      EXPECT_EQ(warnings[0].rfind(notModel + Path(c.name) + c.message, 0), 0u) << warnings[0];
    }
    // The sphere has its normals.
    EXPECT_NEAR(Dbl3DDot(S.CS[0].f[100].n[0], S.CS[0].f[100].n[0]), 1, 1e-12) << c.name;
  }
  // A file that cannot be opened is not said to be no model.
  for (const char* name : {"gone.png", "gone.jpg"}) {
    Load(Path(name));
    EXPECT_TRUE(IsSphere()) << name;
    EXPECT_FALSE(loaded) << name;
    ASSERT_EQ(warnings.size(), 1u) << name;
    EXPECT_EQ(warnings[0].rfind("The model could not be loaded: Cannot open file \"" + Path(name) + "\"", 0), 0u)
        << warnings[0];
  }
  Load(Sculpt("s.png", 300, 200));
  EXPECT_TRUE(IsSphere());
  EXPECT_FALSE(loaded);
  EXPECT_EQ(ObjKind, 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind(notModel + Path("s.png") + ": its size, 300 x 200 pixels, is not a sculpt-map size", 0),
            0u)
      << warnings[0];
}

// Without the stand-in, a file that gives no model leaves nothing: the model empty, the kind 2
// even after a sculpt map that was refused for its size, the progress bar untouched.
TEST_F(ModelLoad, TryLoadLeavesNoModelForAFileThatGivesNone) {
  for (const std::string& path : {Sculpt("s.png", 300, 200), Write("broken.obj", "vt 1\n"), Write("a.jpg", "")}) {
    S.CS.resize(2);
    S.Count = 2;
    ObjKind = 0;
    ClearWarnings();
    PB.SetValue(7);
    EXPECT_FALSE(CSTryLoad(S, path, &PB)) << path;
    EXPECT_EQ(S.Count, 0) << path;
    EXPECT_TRUE(S.CS.empty()) << path;
    EXPECT_EQ(ObjKind, 2) << path;
    EXPECT_EQ(PB.Value(), 7) << path;
    EXPECT_EQ(RecordedWarnings().size(), 1u) << path;
  }
  PB.SetValue(0);
  ObjKind = 7;
  EXPECT_TRUE(CSTryLoad(S, Write("model.obj", kObj), &PB));
  EXPECT_EQ(S.CS[0].c, 2);
  EXPECT_EQ(ObjKind, 2);
}

}  // namespace
