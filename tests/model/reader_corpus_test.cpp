// The model readers on real files written by other programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "model/dae_reader.h"
#include "model/model_load.h"
#include "model/obj_reader.h"
#include "platform/ui_hooks.h"

namespace {

namespace fs = std::filesystem;

using Groups = std::vector<std::pair<std::string, int>>;

// The corpus root comes from the build. Each test skips when the root is missing, and single files
// that are missing are passed over.
const fs::path kCorpus = VELUNE_CORPUS_DIR;

// Returns the name and face count of each of the first Count groups, in order.
Groups GroupsOf(const TOBJStates& S) {
  Groups g;
  for (int i = 0; i < S.Count; ++i) g.emplace_back(S.CS[i].name, S.CS[i].c);
  return g;
}

// Every model file below dir with one of the extensions (compared without regard to case).
std::vector<fs::path> Files(const fs::path& dir, const std::vector<std::string>& extensions) {
  std::vector<fs::path> out;
  // An absent directory gives no files rather than an iterator error.
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string ext = e.path().extension().string();
    // Lower-casing lets .DAE match .dae. The cast keeps characters above 127 from reaching tolower
    // as negative values.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& x : extensions) {
      // Only regular files are taken, so a directory whose name ends in an extension is skipped.
      if (e.is_regular_file() && ext == x) out.push_back(e.path());
    }
  }
  return out;
}

// Groups and fan-triangle counts that the reader's rules give for well-formed files (counted
// independently of the reader; the totals agree with assimp's triangulated face counts wherever
// assimp keeps degenerate triangles).
TEST(ReaderCorpus, ObjGroupsAndTriangles) {
  if (!fs::exists(kCorpus / "obj")) GTEST_SKIP() << "corpus absent";
  const std::pair<const char*, Groups> cases[] = {
      {"obj/assimp/box.obj", {{"Default", 12}}},
      {"obj/assimp/box_UTF16BE.obj", {{"Default", 12}}},
      {"obj/assimp/box_longline.obj", {{"Defauli", 944}}},
      {"obj/assimp/box_mat_with_spaces.obj", {{"Material", 12}}},
      {"obj/assimp/cube_usemtl.obj", {{"mtl3", 2}, {"mtl", 6}, {"mtl2", 4}}},
      {"obj/assimp/mtl_different_folder.obj", {{"image.jpg", 12}}},
      {"obj/assimp/regr01.obj",
       {{"Base", 48},
        {"Site", 40},
        {"Door", 96},
        {"Floor", 1340},
        {"Rafter", 96},
        {"Ridging", 488},
        {"Sill", 60},
        {"Roof", 68},
        {"Terraind\xE6k", 68},
        {"Wall-inner", 56},
        {"Wall-out", 290},
        {"Windows", 60}}},
      {"obj/assimp/spider.obj",
       {{".\\SpiderTex.jpg", 80},
        {".\\wal67ar_small.jpg", 260},
        {".\\drkwood2.jpg", 952},
        {".\\engineflare1.jpg", 76}}},
      {"obj/assimp/WusonOBJ.obj", {{"noname", 3732}}},
      {"obj/common3d/beast.obj", {{"noname", 64618}}},
      {"obj/common3d/beetle.obj", {{"None", 2053}}},
      {"obj/common3d/ogre.obj", {{"noname", 124008}}},
      {"obj/common3d/spot/spot_quadrangulated.obj", {{"noname", 5856}}},
      {"obj/common3d/suzanne.obj", {{"noname", 968}}},
      {"obj/debian-bouncy/rabbit-sitting.obj", {{"default", 1252}}},
      {"obj/debian-bouncy/scarecrow.obj",
       {{"stick", 24}, {"hat", 144}, {"head", 174}, {"shirt", 570}}},
      {"obj/tinyobjloader/cornell_box.obj",
       {{"white", 30}, {"light", 2}, {"blue", 0}, {"green", 2}, {"red", 2}}},
      {"obj/tinyobjloader/map-bump.obj", {{"Material.001", 396}, {"Material.003", 4}}},
      {"obj/tinyobjloader/mtl filename with whitespace issue46.obj", {{"green", 12}}},
      {"obj/tinyobjloader/mtllib-multiple-files-issue-112.obj", {{"default", 1}}},
      {"obj/tinyobjloader/texture-filename-with-whitespace.obj",
       {{"texture", 8}, {"red", 2}, {"green", 2}}},
      {"obj/tinyobjloader/texture-options-issue-85.obj", {{"-o", 1}}},
      {"bench/ogre_uv.obj", {{"noname", 124008}}},
  };
  for (const auto& [file, groups] : cases) {
    if (!fs::exists(kCorpus / file)) continue;
    TOBJStates S;
    ClearWarnings();
    // CSLoadObj returns 2 when the file was read, and a well-formed file must show no message.
    EXPECT_EQ(CSLoadObj(S, (kCorpus / file).string()), 2) << file;
    EXPECT_EQ(GroupsOf(S), groups) << file;
    EXPECT_TRUE(RecordedWarnings().empty()) << file;
  }
}

TEST(ReaderCorpus, ColladaObjectsAndTriangles) {
  if (!fs::exists(kCorpus / "dae")) GTEST_SKIP() << "corpus absent";
  // Only files whose primitive elements carry positions, normals and texture coordinates, one
  // index each, are read; their counts agree with assimp's.
  const std::pair<const char*, Groups> cases[] = {
      {"dae/assimp/Collada/Cinema4D.dae", {{"noname", 1296}}},
      {"dae/assimp/Collada/duck_triangulate.dae", {{"noname", 4212}}},
      {"dae/assimp/Collada/regr01.dae", {{"default_png", 172}}},
      {"dae/assimp/Collada/teapot_instancenodes.DAE", {{"noname", 1024}}},
  };
  for (const auto& [file, groups] : cases) {
    if (!fs::exists(kCorpus / file)) continue;
    TOBJStates S;
    ClearWarnings();
    // CSLoadDae returns 1 on success, unlike the OBJ reader's 2.
    EXPECT_EQ(CSLoadDae(S, (kCorpus / file).string()), 1) << file;
    EXPECT_EQ(GroupsOf(S), groups) << file;
    EXPECT_TRUE(RecordedWarnings().empty()) << file;
  }
}

// Files that fail on a primitive element or a missing mesh: the box lists only that line.
TEST(ReaderCorpus, ColladaProblemLines) {
  if (!fs::exists(kCorpus / "dae")) GTEST_SKIP() << "corpus absent";
  const std::pair<const char*, const char*> cases[] = {
      {"dae/assimp/Collada/duck.dae", "Triangle Infomation is not found."},
      {"dae/assimp/Collada/sphere.dae", "Triangle Infomation is not found."},
      {"dae/assimp/Collada/cube_UTF16LE.dae", "Triangle Infomation is not found."},
      {"dae/pycollada/empty_triangles.dae", "PolyList:#geom0 is not found."},
  };
  for (const auto& [file, lines] : cases) {
    if (!fs::exists(kCorpus / file)) continue;
    TOBJStates S;
    ClearWarnings();
    // A failure returns -1 with exactly one box: the fixed prefix, the one line, and the tail
    // asking for an OBJ file.
    EXPECT_EQ(CSLoadDae(S, (kCorpus / file).string()), -1) << file;
    EXPECT_EQ(RecordedWarnings(),
              std::vector<std::string>{std::string("Collada Read Error: ") + lines +
                                       "\r\nPlease translate it to \".obj\" file."})
        << file;
  }
}

// Every file loads or falls back to the default sphere after exactly one message of its reader.
TEST(ReaderCorpus, EveryModelFileLoadsOrFallsBack) {
  const std::vector<fs::path> files = Files(kCorpus, {".obj", ".dae"});
  if (files.empty()) GTEST_SKIP() << "corpus absent";
  for (const fs::path& p : files) {
    TOBJStates S;
    ClearWarnings();
    // CSLoad reads either kind of file and fits the result into the unit cube.
    CSLoad(S, p.string(), nullptr);
    const std::vector<std::string> warnings = RecordedWarnings();
    // Count, the group vector and each group's c must agree whether or not reading succeeded.
    ASSERT_EQ(int(S.CS.size()), S.Count) << p;
    int faces = 0;
    for (const TOBJState& o : S.CS) {
      ASSERT_EQ(int(o.f.size()), o.c) << p;
      faces += o.c;
    }
    // Even a failed read leaves faces: those of the fallback sphere.
    EXPECT_GT(faces, 0) << p;
    const bool sphere = S.Count == 1 && S.CS[0].name == "Sphere" && S.CS[0].c == 2048;
    if (!warnings.empty()) {
      EXPECT_TRUE(sphere) << p;
      ASSERT_EQ(warnings.size(), 1u) << p;
      // rfind with position 0 can only match at the start, so it tests for a prefix.
      const bool obj_box = warnings[0].rfind("Following line can't be read. :", 0) == 0;
      const std::string tail = "\r\nPlease translate it to \".obj\" file.";
      // The size check keeps the start of the compare inside the string.
      const bool dae_box =
          warnings[0].rfind("Collada Read Error: ", 0) == 0 && warnings[0].size() > tail.size() &&
          warnings[0].compare(warnings[0].size() - tail.size(), tail.size(), tail) == 0;
      EXPECT_TRUE(obj_box || dae_box) << p << ": " << warnings[0];
    }
    // Every corner lies in the cube from -1 to 1 after fitting.
    for (const TOBJState& o : S.CS) {
      for (const TObjFace& f : o.f) {
        for (const TDbl3D& v : f.v) {
          // A small margin allows for rounding in the fitting.
          for (double x : v) ASSERT_TRUE(x >= -1 - 1e-12 && x <= 1 + 1e-12) << p;
        }
      }
    }
  }
}

// The readers' expected failures on the corpus's bad input.
TEST(ReaderCorpus, FilesWithoutFacesFallBack) {
  const char* files[] = {"obj/assimp/invalid/empty.obj",
                         "obj/assimp/point_cloud.obj",
                         "obj/assimp/testline.obj",
                         "obj/tinyobjloader/invalid-face-definition.obj",
                         "dae/assimp/Collada/cameras.dae",
                         "dae/pycollada/empty_triangles.dae",
                         "dae/debian-pykml/three_unit_lines.dae"};
  if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus absent";
  for (const char* file : files) {
    if (!fs::exists(kCorpus / file)) continue;
    TOBJStates S;
    ClearWarnings();
    CSLoad(S, (kCorpus / file).string(), nullptr);
    // The fallback sphere is always there after a failure, so CS[0] exists.
    EXPECT_EQ(S.CS[0].name, "Sphere") << file;
    EXPECT_EQ(RecordedWarnings().size(), 1u) << file;
  }
}

}  // namespace
