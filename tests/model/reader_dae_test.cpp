// The Collada reader.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "model/dae_reader.h"
#include "model/dae_triangles.h"
#include "platform/ui_hooks.h"
#include "reader_files.h"

namespace {

// Every Collada box ends with this line.
const std::string kTail = "\r\nPlease translate it to \".obj\" file.";

// text with every "@" replaced by id.
std::string WithId(std::string text, const std::string& id) {
  // The search resumes after the inserted id, so an id holding '@' is not expanded again. For
  // example, WithId("#@-v", "g") gives "#g-v".
  for (std::size_t at = text.find('@'); at != std::string::npos;
       at = text.find('@', at + id.size()))
    text.replace(at, 1, id);
  return text;
}

// A geometry of one triangle (0,0,0) (1,0,0) (0,1,0) with the given normal for every corner and
// the texture coordinates (0,0) (1,0) (0.25,0.75); prims replaces the default triangles element.
std::string Geometry(const std::string& id, const std::string& prims = "",
                     const std::string& normal = "0 0 1") {
  // Each corner in p has three indices, for offsets 0, 1 and 2. They select positions 0, 1, 2,
  // normal 0 for every corner, and texture coordinates 0, 1, 2.
  const char* tri = R"(<triangles count="1" material="@-mat">
      <input semantic="VERTEX" source="#@-v" offset="0"/>
      <input semantic="NORMAL" source="#@-n" offset="1"/>
      <input semantic="TEXCOORD" source="#@-uv" offset="2" set="0"/>
      <p>0 0 0 1 0 1 2 0 2</p></triangles>)";
  const char* head = R"(<geometry id="@"><mesh>
      <source id="@-pos"><float_array count="9">0 0 0 1 0 0 0 1 0</float_array></source>
      <source id="@-n"><float_array count="3">)";
  const char* tail = R"(</float_array></source>
      <source id="@-uv"><float_array count="6">0 0 1 0 0.25 0.75</float_array></source>
      <vertices id="@-v"><input semantic="POSITION" source="#@-pos"/></vertices>)";
  // The normal text goes between head and tail, inside the normal source's float_array. A
  // non-empty prims is used as given, without id replacement.
  return WithId(head, id) + normal + WithId(tail, id) + (prims.empty() ? WithId(tri, id) : prims) +
         "</mesh></geometry>";
}

// Material id -> effect -> surface -> image id -> file.
std::string Material(const std::string& id) {
  // The effect url is the material id plus -fx, which Effect builds the same way.
  return WithId(R"(<material id="@"><instance_effect url="#@-fx"/></material>)", id);
}
std::string Effect(const std::string& material_id, const std::string& image_id) {
  // The surface's init_from holds an image id, which is then looked up in the image library.
  return WithId(R"(<effect id="@-fx"><profile_COMMON><newparam sid="s"><surface type="2D">)",
                material_id) +
         "<init_from>" + image_id + "</init_from></surface></newparam></profile_COMMON></effect>";
}
std::string Image(const std::string& id, const std::string& file) {
  return WithId(R"(<image id="@"><init_from>)", id) + file + "</init_from></image>";
}
std::string Instance(const std::string& geometry, const std::string& matrix = "") {
  const std::string m = matrix.empty() ? "" : "<matrix>" + matrix + "</matrix>";
  // The optional matrix comes before the instance inside the node.
  return "<node>" + m + WithId(R"(<instance_geometry url="#@"/></node>)", geometry);
}

// A document of the libraries given; the image library only when images are given.
std::string Document(const std::string& geometries, const std::string& nodes,
                     const std::string& materials = "", const std::string& effects = "",
                     const std::string& images = "") {
  std::string d = R"(<?xml version="1.0"?><COLLADA>)";
  // Leaving the image library out changes how groups are named;
  // WithoutImageLibraryTheImageIdIsTheName relies on this.
  if (!images.empty()) d += "<library_images>" + images + "</library_images>";
  d += "<library_materials>" + materials + "</library_materials>";
  d += "<library_effects>" + effects + "</library_effects>";
  d += "<library_geometries>" + geometries + "</library_geometries>";
  d += R"(<library_visual_scenes><visual_scene id="s">)" + nodes;
  return d + "</visual_scene></library_visual_scenes></COLLADA>";
}

// The inputs of a primitive element of geometry "g"; an offset below 0 leaves that input out.
std::string Inputs(int v, int n, int t, const std::string& vsrc = "#g-v",
                   const std::string& nsrc = "#g-n", const std::string& tsrc = "#g-uv") {
  // The sources default to those that Geometry builds for id g.
  std::string r;
  auto add = [&r](const char* semantic, const std::string& src, int ofs) {
    if (ofs >= 0) {
      r += std::string("<input semantic=\"") + semantic + "\" source=\"" + src + "\" offset=\"" +
           std::to_string(ofs) + "\"/>";
    }
  };
  add("VERTEX", vsrc, v);
  add("NORMAL", nsrc, n);
  add("TEXCOORD", tsrc, t);
  return r;
}

// The message box listing the given lines.
std::string BoxOf(const std::string& lines) { return "Collada Read Error: " + lines + kTail; }

class DaeReader : public ReaderFiles {
 protected:
  // Writes the XML to a file, loads it into S and keeps the boxes shown. On success, the group
  // counts must match the stored faces and no box may appear.
  int Load(const std::string& xml) {
    ClearWarnings();
    const int r = CSLoadDae(S, Write("m.dae", xml));
    warnings = RecordedWarnings();
    if (r == 1) {
      EXPECT_EQ(int(S.CS.size()), S.Count);
      for (const TOBJState& o : S.CS) EXPECT_EQ(int(o.f.size()), o.c);
      EXPECT_TRUE(warnings.empty());
    }
    return r;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (int g = 0; g < S.Count; ++g) n.push_back(S.CS[g].name);
    return n;
  }
  // The single message box, or "" when none was shown.
  std::string Box() const { return warnings.size() == 1 ? warnings[0] : std::string(); }

  TOBJStates S;
  std::vector<std::string> warnings;
};

TEST_F(DaeReader, OneTriangle) {
  ASSERT_EQ(Load(Document(Geometry("g"), Instance("g"))), 1);
  ASSERT_EQ(S.Count, 1);
  // Without a material, the group is named noname.
  EXPECT_EQ(S.CS[0].name, "noname");
  ASSERT_EQ(S.CS[0].c, 1);
  const TObjFace& f = S.CS[0].f[0];
  EXPECT_EQ(f.v, (T3Dbl3D{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
  // File normals are stored negated; texture coordinates as (s, 1 - t).
  EXPECT_EQ(f.n[0], (TDbl3D{-0.0, -0.0, -1}));
  // (0,0) becomes (0,1), (1,0) becomes (1,1) and (0.25,0.75) becomes (0.25,0.25).
  EXPECT_EQ(f.t, (T3Dbl2D{{{0, 1}, {1, 1}, {0.25, 0.25}}}));
}

TEST_F(DaeReader, TriangleAgainstItsNormalsIsReversed) {
  // The file normal (0,0,-1) disagrees with the winding that (0,0,1) keeps. Corners 1 and 2
  // therefore swap, for positions and texture coordinates alike.
  ASSERT_EQ(Load(Document(Geometry("g", "", "0 0 -1"), Instance("g"))), 1);
  const TObjFace& f = S.CS[0].f[0];
  EXPECT_EQ(f.v, (T3Dbl3D{{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}));
  EXPECT_EQ(f.t, (T3Dbl2D{{{0, 1}, {0.25, 0.25}, {1, 1}}}));
}

TEST_F(DaeReader, NormalsTurnWithTheMatrixWithoutItsTranslation) {
  ASSERT_EQ(Load(Document(Geometry("g"), Instance("g", "2 0 0 5 0 2 0 6 0 0 2 7 0 0 0 1"))), 1);
  const TObjFace& f = S.CS[0].f[0];
  // The rows are read in order: scale 2 and translation (5, 6, 7). (1,0,0) goes to (2 + 5, 6, 7).
  // The stored normal (0,0,-1) is only scaled, to (0,0,-2), and is not made unit length again.
  EXPECT_EQ(f.n[0], (TDbl3D{0, 0, -2}));
  EXPECT_EQ(f.v[1], (TDbl3D{7, 6, 7}));
}

TEST_F(DaeReader, InstancesAndNodeMatrices) {
  const std::string move_x = "1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1";
  const std::string move_y = "1 0 0 0 0 1 0 2 0 0 1 0 0 0 0 1";
  const std::string move_z = "1 0 0 0 0 1 0 0 0 0 1 3 0 0 0 1";
  const std::string nodes =
      Instance("g") + Instance("g", move_x) +
      // Level 2 without a matrix takes its parent's; level 3 composes all three; level 4 is
      // ignored.
      "<node><matrix>" + move_x +
      "</matrix><node><instance_geometry url=\"#g\"/>"
      "<node><matrix>" +
      move_y +
      "</matrix><node><instance_geometry url=\"#g\"/></node>"
      "<matrix>" +
      move_z + "</matrix><instance_geometry url=\"#g\"/></node></node></node>" +
      // 15 or 17 numbers: the identity.
      Instance("g", "1 0 0 9 0 1 0 9 0 0 1 9 0 0 0") + Instance("g", move_x + " 1");
  ASSERT_EQ(Load(Document(Geometry("g"), nodes)), 1);
  // Six instances count; the one at level 4 adds no face.
  ASSERT_EQ(S.CS[0].c, 6);
  const auto& f = S.CS[0].f;
  EXPECT_EQ(f[0].v[0], (TDbl3D{0, 0, 0}));
  EXPECT_EQ(f[1].v[0], (TDbl3D{1, 0, 0}));
  EXPECT_EQ(f[2].v[0], (TDbl3D{1, 0, 0}));  // level 2: the parent's matrix
  EXPECT_EQ(f[3].v[0], (TDbl3D{1, 0, 3}));  // level 3: a later matrix replaces the earlier one
  EXPECT_EQ(f[4].v[0], (TDbl3D{0, 0, 0}));
  EXPECT_EQ(f[5].v[0], (TDbl3D{0, 0, 0}));
}

TEST_F(DaeReader, ObjectsPerTextureNameInSortedOrder) {
  const std::string geometries =
      Geometry("a") + Geometry("b") + Geometry("c") + Geometry("d") + Geometry("e");
  const std::string materials =
      Material("a-mat") + Material("b-mat") + Material("d-mat") + Material("e-mat");
  const std::string effects = Effect("a-mat", "wood") + Effect("b-mat", "BRICK") +
                              Effect("d-mat", "unknown") + Effect("e-mat", "woodcase");
  const std::string images = Image("wood", "textures/wood.png") + Image("brick", "brick.png") +
                             Image("woodcase", "Wood.png");
  ASSERT_EQ(Load(Document(geometries,
                          Instance("a") + Instance("b") + Instance("c") + Instance("d") +
                              Instance("e") + Instance("a"),
                          materials, effects, images)),
            1);
  // BRICK finds the image with id brick, so image ids are matched without regard to case. A name
  // is the image file's last path part with '.' turned into '_'. The groups are sorted by byte
  // value, so upper case comes first.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood_png", "brick_png", "noname", "wood_png"}));
  EXPECT_EQ(S.CS[0].c, 1);
  EXPECT_EQ(S.CS[2].c, 2);  // c has no material, d's image is not in the library
  EXPECT_EQ(S.CS[3].c, 2);  // both instances of a
}

TEST_F(DaeReader, WithoutImageLibraryTheImageIdIsTheName) {
  ASSERT_EQ(Load(Document(Geometry("a"), Instance("a"), Material("a-mat"),
                          Effect("a-mat", "some/img.id"))),
            1);
  // The path part is dropped and the dot stays, unlike names taken from an image file.
  EXPECT_EQ(Names(), std::vector<std::string>{"img.id"});
}

TEST_F(DaeReader, PolylistIsReadWhenNoTrianglesExist) {
  const std::string poly = "<polylist count=\"1\">" + Inputs(0, 1, 2, "#p-v", "#p-n", "#p-uv") +
                           "<vcount>3</vcount><p>0 0 0 1 0 1 2 0 2</p></polylist>";
  // vcount 3 makes the single polygon a triangle.
  ASSERT_EQ(Load(Document(Geometry("p", poly), Instance("p"))), 1);
  EXPECT_EQ(S.CS[0].c, 1);
  // Mixed with a triangles mesh, the polylist contributes nothing.
  ASSERT_EQ(Load(Document(Geometry("p", poly) + Geometry("g"), Instance("p") + Instance("g"))), 1);
  EXPECT_EQ(S.Count, 1);
  EXPECT_EQ(S.CS[0].c, 1);
}

TEST_F(DaeReader, ProblemLines) {
  const std::string p = "<p>0 0 0 1 0 1 2 0 2</p>";
  auto only = [](const std::string& primitive) {
    return Document(Geometry("g", primitive), Instance("g"));
  };
  struct Case {
    std::string xml;
    std::string box;
  };
  // A missing geometry is reported with the triangles label when another instance has triangles,
  // and with the polylist label when none has. A polylist whose vcount includes a four-sided
  // polygon is refused like other unusable triangle data.
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><other/>", BoxOf("\r\nXML Read Error: COLLADA is not xml.")},
      {Document(Geometry("g"), ""), BoxOf("triangle element can't be found.")},
      {Document(Geometry("g"), Instance("missing") + Instance("g")),
       BoxOf("Triagles:#missing is not found.")},
      {Document(Geometry("g"), Instance("missing")),
       BoxOf("PolyList:#missing is not found.")},
      {only("<polylist count=\"3\">" + Inputs(0, 1, 2) + "<vcount>3 3 4</vcount>" + p +
            "</polylist>"),
       BoxOf("Triangle Infomation is not found.")},
      // Two indices per corner.
      {only("<triangles count=\"1\">" + Inputs(0, 0, 1) + "<p>0 0 1 1 2 2</p></triangles>"),
       BoxOf("Triangle Infomation is not found.")},
      // No TEXCOORD input.
      {only("<triangles count=\"1\">" + Inputs(0, 1, -1) + p + "</triangles>"),
       BoxOf("Triangle Infomation is not found.")},
      // Sources that cannot be read: every line of the element.
      {only("<triangles count=\"1\">" + Inputs(0, 1, 2, "#nothing", "#g-pos-bad", "#g-pos") + p +
            "</triangles>"),
       BoxOf("VERTEX source is not found.\r\nNORMAL source is not found.\r\nUVMAP is not found.")},
      // Only the first vertices element of the reference is asked for its POSITION input.
      {Document(Geometry("g").insert(Geometry("g").find("<vertices"), R"(<vertices id="g-v"/>)"),
                Instance("g")),
       BoxOf("VERTEX source is not found.")},
      // Errors that stop the reading.
      {only("<triangles>" + Inputs(0, 1, 2) + p + "</triangles>"),
       BoxOf("\r\nXML Read Error: The count of a primitive element is missing or negative.")},
      {only("<triangles count=\"1\">" + Inputs(0, 1, 3) + p + "</triangles>"),
       BoxOf("\r\nXML Read Error: Input offset out of range.")},
      {only("<triangles count=\"1\">" + Inputs(0, 1, 2) +
            "<p>0 0 0 <b/>1 0 1 2 0 2</p></triangles>"),
       BoxOf("\r\nXML Read Error: Element does not contain a single text node")},
      // A primitive element without triangles leaves a model without faces; no other line says
      // why, so that line does.
      {only("<triangles count=\"0\">" + Inputs(0, 1, 2) + "<p> </p></triangles>"),
       BoxOf("triangle element can't be found.")},
  };
  for (const Case& c : cases) {
    // Every case fails with -1 and exactly one box.
    EXPECT_EQ(Load(c.xml), -1) << c.xml;
    EXPECT_EQ(Box(), c.box) << c.xml;
    // Even after a failure, Count never exceeds the number of groups stored.
    EXPECT_LE(S.Count, int(S.CS.size()));
  }
}

// A url that fills the box past reading is quoted by its first 200 characters and "…".
TEST_F(DaeReader, LongUrlsAreShortenedInTheBox) {
  const std::string id(100000, 'u');
  ASSERT_EQ(Load(Document(Geometry("g"), Instance(id) + Instance("g"))), -1);
  // The quoted url is '#' and 199 characters of the id, 200 in all, followed by the ellipsis.
  EXPECT_EQ(Box(), BoxOf("Triagles:#" + id.substr(0, 199) + "\u2026 is not found."));
}

TEST_F(DaeReader, FilesThatCannotBeParsed) {
  // An empty file, an unclosed root and mismatched tags all fail in the XML parser.
  for (const char* xml : {"", "<COLLADA>", "<?xml version=\"1.0\"?><COLLADA><a></b></COLLADA>"}) {
    EXPECT_EQ(Load(xml), -1);
    EXPECT_EQ(Box().rfind("Collada Read Error: \r\nXML Read Error: ", 0), 0u) << Box();
  }
  ClearWarnings();
  // A file that does not exist also fails with one box.
  EXPECT_EQ(CSLoadDae(S, Path("absent.dae")), -1);
  EXPECT_EQ(RecordedWarnings().size(), 1u);
}

TEST_F(DaeReader, IndicesOutsideTheSourcesReadZero) {
  // Corner 1 asks for position 3 of three, normal -1 and texture 7. Corner 2 asks for position
  // 2147483647, normal 9 and the unreadable texture index x.
  const std::string tri = "<triangles count=\"1\">" + Inputs(0, 1, 2) +
                          "<p>0 0 0 3 -1 7 2147483647 9 x</p></triangles>";
  ASSERT_EQ(Load(Document(Geometry("g", tri), Instance("g", "1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1"))),
            1);
  const TObjFace& f = S.CS[0].f[0];
  EXPECT_EQ(f.v[1], (TDbl3D{1, 0, 0}));  // the zero entry, placed by the matrix
  EXPECT_EQ(f.t[1], (TDbl2D{0, 0}));
  EXPECT_EQ(f.t[2], (TDbl2D{0, 1}));  // unreadable index: 0
}

TEST_F(DaeReader, GiantCountsAreRefusedWithoutAllocating) {
  // The element declares 2147483647 triangles but p holds only one; it is refused like other
  // unusable triangle data.
  EXPECT_EQ(Load(Document(Geometry("g", "<triangles count=\"2147483647\">" + Inputs(0, 1, 2) +
                                            "<p>0 0 0 1 0 1 2 0 2</p></triangles>"),
                          Instance("g"))),
            -1);
  EXPECT_EQ(Box(), BoxOf("Triangle Infomation is not found."));
  std::string xml = Document(Geometry("g"), Instance("g"));
  const std::string count9 = "count=\"9\"";
  // The position source now claims far more numbers than the nine it holds.
  xml.replace(xml.find(count9), count9.size(), "count=\"2147483646\"");
  EXPECT_EQ(Load(xml), -1);
  EXPECT_EQ(Box(), BoxOf("VERTEX source is not found."));
}

TEST_F(DaeReader, ManyInstancesOfALargeGeometryReadItsSourcesOnce) {
  // Reading the 60000 position numbers again for each of 2000 instances took many seconds.
  std::string positions = "<float_array count=\"60000\">0 0 0 1 0 0 0 1 0";
  // Only the first triangle's nine numbers are non-zero; the rest pad the source to 60000.
  for (int i = 9; i < 60000; ++i) positions += " 0";
  std::string geometry = Geometry("g");
  const std::string small = "<float_array count=\"9\">0 0 0 1 0 0 0 1 0";
  geometry.replace(geometry.find(small), small.size(), positions);
  std::string nodes;
  // 1000 pairs of instances, one at the origin and one moved by 1 in x, give 2000 faces in one
  // group.
  for (int i = 0; i < 1000; ++i)
    nodes += Instance("g") + Instance("g", "1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Load(Document(geometry, nodes)), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(S.CS[0].c, 2000);
  EXPECT_EQ(S.CS[0].f[0].v, (T3Dbl3D{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
  // Face 1999 is the second, moved member of the last pair.
  EXPECT_EQ(S.CS[0].f[1999].v, (T3Dbl3D{{{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}}));
  EXPECT_EQ(S.CS[0].f[1999].t, (T3Dbl2D{{{0, 1}, {1, 1}, {0.25, 0.25}}}));
}

TEST_F(DaeReader, OneSourceServesPositionsAndTextureCoordinates) {
  // Six numbers: two positions or three texture coordinates.
  const std::string mesh =
      R"(<geometry id="g"><mesh><source id="s"><float_array count="6">1 2 3 4 5 0.25</float_array>)"
      R"(</source><source id="n"><float_array count="3">0 0 1</float_array></source>)"
      R"(<vertices id="v"><input semantic="POSITION" source="#s"/></vertices>)"
      R"(<triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/>)"
      R"(<input semantic="NORMAL" source="#n" offset="1"/>)"
      R"(<input semantic="TEXCOORD" source="#s" offset="2"/><p>0 0 0 1 0 1 1 0 2</p>)"
      R"(</triangles></mesh></geometry>)";
  // Positions read the six numbers in threes and texture coordinates read them in twos, from the
  // same source.
  ASSERT_EQ(Load(Document(mesh, Instance("g"))), 1);
  const TObjFace& f = S.CS[0].f[0];
  EXPECT_EQ(f.v[0], (TDbl3D{1, 2, 3}));
  EXPECT_EQ(f.v[1], (TDbl3D{4, 5, 0.25}));
  // (1, 2) becomes (1, 1 - 2) = (1, -1); (5, 0.25) becomes (5, 0.75).
  EXPECT_EQ(f.t[0], (TDbl2D{1, -1}));
  EXPECT_EQ(f.t[1], (TDbl2D{3, -3}));
  EXPECT_EQ(f.t[2], (TDbl2D{5, 0.75}));
}

TEST(DaePrimitive, EmptyElementStillNamesTheObjectAndReadsItsSources) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
      "<mesh><source id=\"pos\"><float_array count=\"0\"></float_array></source>"
      "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
      "<triangles count=\"0\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
      "<input semantic=\"NORMAL\" source=\"#pos\" offset=\"1\"/>"
      "<input semantic=\"TEXCOORD\" source=\"#pos\" offset=\"2\"/><p/></triangles></mesh>"));
  const pugi::xml_node mesh = doc.child("mesh");
  TOBJState O;
  std::size_t total = 0;
  std::string msgs;
  DaeCache cache;
  // Called directly, with identity matrices and an object name that holds a path.
  DaeReadPrimitive(cache, mesh.child("triangles"), mesh, Dbl4x4Identity, Dbl4x4Identity,
                   "dir/a_png", O, total, msgs);
  // The object takes the name's last path part even though no face is read.
  EXPECT_EQ(O.name, "a_png");
  EXPECT_EQ(O.c, 0);
  // The source with no numbers counts as not found for every input. The lines are joined by CR LF,
  // with none after the last.
  EXPECT_EQ(msgs,
            "VERTEX source is not found.\r\nNORMAL source is not found.\r\nUVMAP is not found.");
}

TEST(DaePrimitive, OrientationTest) {
  const T3Dbl3D pos = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  // Normals towards -z agree with this winding; normals towards +z mark the face as inside out.
  EXPECT_FALSE(isInsideOut({{{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}}, pos));
  EXPECT_TRUE(isInsideOut({{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}, pos));
  TObjFace f{};
  f.v = pos;
  f.n = {{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}};
  f.np = {9, 9, 9};
  // FaceInsideOut swaps corners 1 and 2 of the positions and corner normals but leaves the face
  // normal.
  FaceInsideOut(f);
  EXPECT_EQ(f.v[1], (TDbl3D{0, 1, 0}));
  EXPECT_EQ(f.n[1], (TDbl3D{3, 0, 0}));
  EXPECT_EQ(f.np, (TDbl3D{9, 9, 9}));
  // PRtMatrix keeps the upper 3x3 block and replaces the translation column and the last row with
  // those of the identity.
  EXPECT_EQ(PRtMatrix({{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}}),
            (TDbl4x4{{{1, 2, 3, 0}, {5, 6, 7, 0}, {9, 10, 11, 0}, {0, 0, 0, 1}}}));
}

}  // namespace
