// The OBJ and MTL reader.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "model/obj_reader.h"
#include "platform/thread_pool.h"
#include "platform/ui_hooks.h"
#include "reader_files.h"

namespace {

class ObjReader : public ReaderFiles {
 protected:
  // Reads obj (written as "m.obj") and returns the result; warnings are collected in warnings.
  int Load(std::string_view obj) {
    ClearWarnings();
    const int r = CSLoadObj(S, Write("m.obj", obj));
    warnings = RecordedWarnings();
    return r;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (int g = 0; g < S.Count; ++g) n.push_back(S.CS[g].name);
    return n;
  }
  void ExpectInvariants() const {
    ASSERT_EQ(int(S.CS.size()), S.Count);
    for (const TOBJState& o : S.CS) EXPECT_EQ(int(o.f.size()), o.c);
  }

  TOBJStates S;
  std::vector<std::string> warnings;
};

const char kQuad[] =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";

TEST_F(ObjReader, FileWithoutUsemtlGivesOneGroupNoname) {
  ASSERT_EQ(Load(std::string(kQuad) + "f 1 2 3 4\nf 1 2 3\n"), 2);
  ExpectInvariants();
  EXPECT_EQ(Names(), std::vector<std::string>{"noname"});
  EXPECT_EQ(S.CS[0].c, 3);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ObjReader, FanAroundTheFirstCorner) {
  ASSERT_EQ(Load(std::string(kQuad) + "f 1 2 3 4\nf 1 2\nf 3\nf\n"), 2);
  ASSERT_EQ(S.CS[0].c, 2);
  const TObjFace& a = S.CS[0].f[0];
  const TObjFace& b = S.CS[0].f[1];
  EXPECT_EQ(a.v, (T3Dbl3D{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}));
  EXPECT_EQ(b.v, (T3Dbl3D{{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}}));
  // A single number names the position and the texture coordinate; v is stored as 1 - v.
  EXPECT_EQ(b.t, (T3Dbl2D{{{0, 1}, {1, 0}, {0, 0}}}));
  // Normals and face normal are left to the caller.
  EXPECT_EQ(a.n, T3Dbl3D{});
  EXPECT_EQ(a.np, TDbl3D{});
}

TEST_F(ObjReader, GroupsFollowUsemtlAndTheMaterialTable) {
  Write("m.mtl",
        "newmtl Wood\nmap_Kd wood.png\n"
        "newmtl Oak\nmap_Kd WOOD.png\n"
        "newmtl Plain\nKd 1 1 1\n"
        "newmtl Spaced\nmap_Kd \"my file.png\"\n"
        "newmtl Cut\nmap_Kd my file.png\n");
  ASSERT_EQ(Load(std::string("mtllib m.mtl\n") + kQuad +
                 "f 1 2 3\n"  // before the first usemtl: group 0
                 "usemtl oak\nf 1 2 3\n"
                 "usemtl Wood\nf 1 2 3\n"
                 "usemtl Plain\nf 1 2 3\n"
                 "usemtl PLAIN\nf 1 2 3\n"
                 "usemtl Spaced\nf 1 2 3\n"
                 "usemtl Cut\nf 1 2 3\n"
                 "usemtl\nf 1 2 3\n"),  // no name: the group stays
            2);
  ExpectInvariants();
  EXPECT_EQ(Names(), (std::vector<std::string>{"WOOD.png", "Plain", "my file.png", "my"}));
  EXPECT_EQ(S.CS[0].c, 3);
  EXPECT_EQ(S.CS[1].c, 2);
  EXPECT_EQ(S.CS[2].c, 1);
  EXPECT_EQ(S.CS[3].c, 2);
}

TEST_F(ObjReader, LastExistingLibraryWins) {
  Write("a.mtl", "newmtl m\nmap_Kd a.png\nnewmtl only_a\nmap_Kd x.png\n");
  Write("b.mtl", "newmtl m\nmap_Kd b.png\nmap_Kd c.png\n");
  ASSERT_EQ(Load(std::string("mtllib a.mtl\nmtllib b.mtl\nmtllib missing.mtl\n") + kQuad +
                 "usemtl m\nf 1 2 3\nusemtl only_a\nf 1 2 3\n"),
            2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"c.png", "only_a"}));
}

TEST_F(ObjReader, TextureIndexRules) {
  // f 1//1 uses texture coordinate 1 for every corner; the zero coordinate without "vt" lines.
  ASSERT_EQ(Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 3/ 2/ 1/\n"), 2);
  ASSERT_EQ(S.CS[0].c, 2);
  EXPECT_EQ(S.CS[0].f[0].t, T3Dbl2D{});
  ASSERT_EQ(Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nvt 0.5 0.5\nvn 0 0 1\n"
                 "f 1//1 2//1 3//1\nf 1/2 2/2 3/2\n"),
            2);
  EXPECT_EQ(S.CS[0].f[0].t, (T3Dbl2D{{{0.25, 0.25}, {0.25, 0.25}, {0.25, 0.25}}}));
  EXPECT_EQ(S.CS[0].f[1].t[0], (TDbl2D{0.5, 0.5}));
}

TEST_F(ObjReader, RelativeZeroAndOutOfRangeIndices) {
  ASSERT_EQ(Load("v 1 1 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                 "f -3 -2 -1\n"
                 "f 0 2 3\n"
                 "f 1 2 9\n"
                 "f -9 2 3\n"
                 "f x 2 3\n"
                 "f 99999999999 2 3\n"
                 "v 5 5 5\nf -1 2 3\n"
                 "f +-1 2 3\nf +2 2 3\n"),
            2);
  ASSERT_EQ(S.CS[0].c, 9);
  const auto& f = S.CS[0].f;
  EXPECT_EQ(f[0].v, (T3Dbl3D{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
  EXPECT_EQ(f[1].v[0], Dbl3DZero);          // 0: the zero entry after the last one read
  EXPECT_EQ(f[2].v[2], Dbl3DZero);          // past the entries read: the zero entry
  EXPECT_EQ(f[3].v[0], Dbl3DZero);          // before the first entry: the zero entry
  EXPECT_EQ(f[4].v[0], (TDbl3D{1, 1, 1}));  // unreadable: 1
  EXPECT_EQ(f[5].v[0], (TDbl3D{1, 1, 1}));  // beyond 32 bits: unreadable
  EXPECT_EQ(f[6].v[0], (TDbl3D{5, 5, 5}));  // relative to the entries read before the line
  EXPECT_EQ(f[7].v[0], (TDbl3D{1, 1, 1}));  // two signs: unreadable
  EXPECT_EQ(f[8].v[0], (TDbl3D{0, 0, 0}));  // one plus sign is read
}

TEST_F(ObjReader, KeywordsAreCaseSensitivePrefixes) {
  ASSERT_EQ(Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nV 9 9 9\nfo 1 2 3\nF 1 2 3\n# f 1 2 3\n"
                 "\tf\t1\t2\t3\n  vp 1 2 3\nusemtlx a\nv\n"),
            2);
  EXPECT_EQ(S.CS[0].c, 2);
  EXPECT_EQ(S.CS[0].f[0].v[1], (TDbl3D{1, 0, 0}));
}

TEST_F(ObjReader, NumbersThatCannotBeReadAreZero) {
  ASSERT_EQ(Load("v 1,5 2 x\nv 1e1 -2. +.5\nv 0 1 0\nf 1 2 3\n"), 2);
  EXPECT_EQ(S.CS[0].f[0].v[0], (TDbl3D{0, 2, 0}));
  EXPECT_EQ(S.CS[0].f[0].v[1], (TDbl3D{10, -2, 0.5}));
}

TEST_F(ObjReader, Failures) {
  struct Case {
    const char* text;
    const char* shown;  // the line named by the box
  };
  const Case cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5\nf 1 2 3\n", "vt 0.5"},
      {"v 0 0 0\n v\t1  2 \nf 1 2 3\n", "v 1  2"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0\nf 1 2 3\n", "vn 0 0"},
      // No face at all: nothing to show but the default sphere.
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\n", ""},
      {"", ""},
      {"f 1 2\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.text), -1) << c.text;
    ExpectInvariants();
    EXPECT_EQ(warnings,
              std::vector<std::string>{std::string("Following line can't be read. :") + c.shown})
        << c.text;
  }
}

// A line that fills the box past reading is shown by its first 200 characters and "…".
TEST_F(ObjReader, LongLinesAreShortenedInTheBox) {
  const std::string box = "Following line can't be read. :";
  struct Case {
    std::size_t length;  // of the unreadable line
    std::string shown;
  };
  const std::string line = "vt " + std::string(1000000, 'x');
  const Case cases[] = {
      {200, line.substr(0, 200)},
      {201, line.substr(0, 200) + "\u2026"},
      {line.size(), line.substr(0, 200) + "\u2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load("v 0 0 0\n" + line.substr(0, c.length) + "\nf 1 1 1\n"), -1) << c.length;
    EXPECT_EQ(warnings, std::vector<std::string>{box + c.shown}) << c.length;
  }
}

TEST_F(ObjReader, UnreadableFiles) {
  ClearWarnings();
  EXPECT_EQ(CSLoadObj(S, Path("absent.obj")), -1);
  EXPECT_EQ(RecordedWarnings(), std::vector<std::string>{"Following line can't be read. :"});
  // A library that exists but cannot be opened (a socket) names its path.
  const std::string lib = Path("lib.mtl");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(lib.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, lib.c_str(), lib.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(Load("mtllib lib.mtl\nv 0 0 0\nf 1 1 1\n"), -1);
  EXPECT_EQ(warnings, std::vector<std::string>{"Following line can't be read. :" + lib});
  ::close(fd);
}

// A triangle (0,0,0) (1,0,0) (0,1,0) runs counter-clockwise seen from +z.
std::string Oriented(const std::string& normal, const std::string& face) {
  return "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn " + normal + "\nvn 0 0 0\n" + face +
         "\n";
}

TEST_F(ObjReader, OrientationAgainstTheNormals) {
  struct Case {
    std::string normal;
    std::string face;
    bool swapped;
  };
  const Case cases[] = {
      {"0 0 1", "f 1/1/1 2/2/1 3/3/1", false},
      {"0 0 -1", "f 1/1/1 2/2/1 3/3/1", true},
      {"0 0 -1", "f 1/1 2/2 3/3", false},                        // no normal index: not tested
      {"1 1 -0.816496580927726", "f 1/1/1 2/2/2 3/3/2", false},  // a . g exactly -0.5
      {"1 1 -0.8164966", "f 1/1/1 2/2/2 3/3/2", true},           // just below -0.5
      {"0 0 -1", "f 1/1/1 2/2 3/3", true},                       // other corners count as zero
      {"0 0 -1", "f 1/1 2/2 3/3/1", true},                       // any corner sets the mark
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(Oriented(c.normal, c.face)), 2) << c.face;
    const TObjFace& f = S.CS[0].f[0];
    // Positions and texture coordinates are exchanged together.
    EXPECT_EQ(f.v[1], (c.swapped ? TDbl3D{0, 1, 0} : TDbl3D{1, 0, 0}))
        << c.normal << " / " << c.face;
    EXPECT_EQ(f.t[1], (c.swapped ? TDbl2D{0, 0} : TDbl2D{1, 1})) << c.normal << " / " << c.face;
  }
  // f 1//1 2//1 3//1 is tested too.
  ASSERT_EQ(Load(Oriented("0 0 -1", "f 1//1 2//1 3//1")), 2);
  EXPECT_EQ(S.CS[0].f[0].v[1], (TDbl3D{0, 1, 0}));
}

TEST_F(ObjReader, MarkCarriesOverLaterTrianglesOfTheLine) {
  // The quad's first triangle sets the mark; the second triangle's corners have no normal index,
  // so it is tested with zero normals and keeps its order.
  ASSERT_EQ(Load("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 -1\nf 1//1 2//1 3//1 4\n"
                 "f 1 2 3 4//1\n"),
            2);
  ASSERT_EQ(S.CS[0].c, 4);
  EXPECT_EQ(S.CS[0].f[0].v[1], (TDbl3D{1, 1, 0}));  // swapped
  EXPECT_EQ(S.CS[0].f[1].v[1], (TDbl3D{0, 1, 0}));  // corners 1, 3 and a zero normal: swapped
  EXPECT_EQ(S.CS[0].f[2].v[1], (TDbl3D{1, 0, 0}));  // no normal yet: kept
  EXPECT_EQ(S.CS[0].f[3].v[1], (TDbl3D{0, 1, 0}));  // corner 4 carries the normal: swapped
}

TEST_F(ObjReader, CrLfTabsAndQuotes) {
  Write("m.mtl", "newmtl\t\"a b\"\r\n\tmap_Kd\t\"tex\t1.png\"\r\n");
  ASSERT_EQ(
      Load("mtllib m.mtl\r\nusemtl \"A B\"\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf\t1\t2\t3\r\n"), 2);
  EXPECT_EQ(Names(), std::vector<std::string>{"tex 1.png"});
  EXPECT_EQ(S.CS[0].c, 1);
}

TEST_F(ObjReader, ReplacesThePreviousModel) {
  S.CS.resize(3);
  S.Count = 3;
  S.CS[2].c = 1;
  S.CS[2].f.resize(1);
  ASSERT_EQ(Load("v 0 0 0\nf 1 1 1\n"), 2);
  ExpectInvariants();
  EXPECT_EQ(S.Count, 1);
}

TEST_F(ObjReader, GroupWithoutFacesIsKept) {
  Write("m.mtl", "newmtl a\nnewmtl b\n");
  ASSERT_EQ(Load("mtllib m.mtl\nusemtl a\nusemtl b\nv 0 0 0\nf 1 1 1\n"), 2);
  ExpectInvariants();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(S.CS[0].c, 0);
  EXPECT_EQ(S.CS[1].c, 1);
}

}  // namespace

namespace {

// A file of many runs of lines (the reader splits its work by runs): vertices and texture
// coordinates interleaved with faces that name them relatively and absolutely, material switches
// back and forth, a quoted corner and an index past the entries read so far. Returns the file and
// fills the expected groups, each face as (v0.x, v1.x, v2.x, t0.u).
std::string ManyRuns(std::vector<std::vector<std::array<double, 4>>>& expected) {
  std::string obj;
  expected.assign(2, {});
  int vertices = 0;
  int group = 0;
  for (int block = 0; block < 6000; ++block) {
    if (block % 700 == 0) {
      group = (block / 700) % 2;
      obj += group == 0 ? "usemtl a\n" : "usemtl B\n";
    }
    for (int k = 0; k < 3; ++k) {
      ++vertices;
      obj += "v " + std::to_string(vertices) + " 0 0\nvt " + std::to_string(vertices) + " 0\n";
    }
    const int n = vertices;
    if (block % 3 == 0) {
      obj += "f -3 -2 -1\n";
    } else if (block % 3 == 1) {
      obj += "f " + std::to_string(n - 2) + "/" + std::to_string(n - 2) + " \"" + std::to_string(n - 1) +
             "\" " + std::to_string(n) + "/1\n";
    } else {
      obj += "f " + std::to_string(n) + " " + std::to_string(n - 1) + " " + std::to_string(n + 5) + "\n";
    }
    const double t0 = block % 3 == 1 ? n - 2 : block % 3 == 0 ? n - 2 : n;
    const double third = block % 3 == 2 ? 0 : n;  // n + 5 is not read yet: the zero entry
    expected[std::size_t(group)].push_back(
        {block % 3 == 2 ? double(n) : double(n - 2), block % 3 == 2 ? double(n - 1) : double(n - 1), third, t0});
  }
  return obj;
}

}  // namespace

TEST_F(ObjReader, ManyRunsOfLinesReadAsOne) {
  std::vector<std::vector<std::array<double, 4>>> expected;
  const std::string obj = ManyRuns(expected);
  for (int threads : {1, 8}) {
    SetThreadCount(threads);
    ASSERT_EQ(Load(obj), 2) << threads;
    ExpectInvariants();
    ASSERT_EQ(Names(), (std::vector<std::string>{"a", "B"}));
    for (int g = 0; g < 2; ++g) {
      ASSERT_EQ(S.CS[g].c, int(expected[g].size()));
      for (int i = 0; i < S.CS[g].c; ++i) {
        const TObjFace& f = S.CS[g].f[i];
        const auto& e = expected[g][i];
        ASSERT_EQ(f.v[0][0], e[0]) << g << " " << i;
        ASSERT_EQ(f.v[1][0], e[1]) << g << " " << i;
        ASSERT_EQ(f.v[2][0], e[2]) << g << " " << i;
        ASSERT_EQ(f.t[0][0], e[3]) << g << " " << i;
      }
    }
  }
  SetThreadCount(0);
}

// Lines that cannot be read in several runs: the first of them is the one named.
TEST_F(ObjReader, FirstUnreadableLineOfManyRunsIsNamed) {
  std::vector<std::vector<std::array<double, 4>>> expected;
  std::string obj = ManyRuns(expected);
  const std::size_t at = obj.find("\nv 9001 ");
  const std::size_t later = obj.find("\nvt 15000 ");
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(later, std::string::npos);
  obj.insert(later + 1, "vt 0.5\n");
  obj.insert(at + 1, "vn 1 2\n");
  for (int threads : {1, 8}) {
    SetThreadCount(threads);
    EXPECT_EQ(Load(obj), -1);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Following line can't be read. :vn 1 2"})) << threads;
  }
  SetThreadCount(0);
}
