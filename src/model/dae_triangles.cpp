#include "model/dae_triangles.h"

#include <array>
#include <cstring>
#include <vector>

#include "model/dae_reader.h"
#include "model/reader_common.h"
#include "platform/number_text.h"

namespace {

// The indices of one triangle corner.
struct TrCorner {
  int pos;
  int nrm;
  int tex;
};
using TTrOfs = std::vector<std::array<TrCorner, 3>>;
using TTrPos = std::vector<TDbl3D>;
using TTrMap = std::vector<TDbl2D>;

bool IsElement(pugi::xml_node n, const char* name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// A missing attribute matches no text (a reference never is empty, so "" stands for it here).
std::string_view Attr(pugi::xml_node n, const char* name) { return n.attribute(name).value(); }

bool IsReference(pugi::xml_node n, std::string_view ref) {
  const pugi::xml_attribute id = n.attribute("id");
  return id && ref.size() == std::strlen(id.value()) + 1 && ref[0] == '#' &&
         ref.substr(1) == id.value();
}

int IntAttr(pugi::xml_node n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  return a ? StrToIntDef(a.value(), -1) : -1;
}

// Reads the inputs and the index list of E into TrOfs; true when the element is usable.
bool NdTriagles(pugi::xml_node E, int count, TTrOfs& TrOfs, std::string& VertexSrc,
                std::string& NormalSrc, std::string& TexSrc) {
  int vertex_ofs = -1, normal_ofs = -1, tex_ofs = -1;
  bool all_triangles = true;
  TextFields fields;
  for (pugi::xml_node child : E.children()) {
    if (IsElement(child, "input")) {
      const std::string_view semantic = Attr(child, "semantic");
      if (semantic == "VERTEX") {
        VertexSrc = Attr(child, "source");
        vertex_ofs = IntAttr(child, "offset");
      } else if (semantic == "NORMAL") {
        NormalSrc = Attr(child, "source");
        normal_ofs = IntAttr(child, "offset");
      } else if (semantic == "TEXCOORD") {
        TexSrc = Attr(child, "source");
        tex_ofs = IntAttr(child, "offset");
      }
    } else if (IsElement(child, "vcount")) {
      fields.Split(DaeText(child), ',');
      if (fields.Count() != std::size_t(count)) all_triangles = false;
      for (const std::string_view f : fields.All()) {
        if (f != "3") all_triangles = false;
      }
    }
  }
  if (!all_triangles || vertex_ofs == -1 || normal_ofs == -1 || tex_ofs == -1) return false;

  bool found = false;
  const std::size_t corners = std::size_t(count) * 9;
  for (pugi::xml_node child : E.children()) {
    if (!IsElement(child, "p")) continue;
    fields.Split(DaeText(child), ',');
    if (fields.Count() != corners) continue;
    // Every corner carries one index per input, so an offset names one of the corner's three.
    for (const int ofs : {vertex_ofs, normal_ofs, tex_ofs}) {
      if (count > 0 && (ofs < 0 || ofs > 2)) throw DaeError("Input offset out of range.");
    }
    TrOfs.resize(std::size_t(count));
    for (std::size_t t = 0; t < std::size_t(count); ++t) {
      for (std::size_t j = 0; j < 3; ++j) {
        const std::size_t b = 9 * t + 3 * j;
        TrOfs[t][j] = {StrToIntDef(fields[b + std::size_t(vertex_ofs)], 0),
                       StrToIntDef(fields[b + std::size_t(normal_ofs)], 0),
                       StrToIntDef(fields[b + std::size_t(tex_ofs)], 0)};
      }
    }
    found = true;
  }
  return found;
}

bool NdPosName(pugi::xml_node mesh, std::string& SourceId) {
  for (pugi::xml_node v : mesh.children("vertices")) {
    if (!IsReference(v, SourceId)) continue;
    for (pugi::xml_node input : v.children("input")) {
      if (Attr(input, "semantic") == "POSITION") {
        SourceId = Attr(input, "source");
        return true;
      }
    }
  }
  return false;
}

// The first acceptable float_array of the source: "count" values, a positive multiple of the
// entry size, as many as the text holds.
const std::vector<std::string_view>* SourceValues(pugi::xml_node mesh, std::string_view SourceId,
                                                  std::size_t per_entry, TextFields& fields) {
  for (pugi::xml_node source : mesh.children("source")) {
    if (!IsReference(source, SourceId)) continue;
    for (pugi::xml_node array : source.children("float_array")) {
      const int n = IntAttr(array, "count");
      if (n <= 0 || std::size_t(n) % per_entry != 0) continue;
      fields.Split(DaeText(array), ',');
      if (fields.Count() == std::size_t(n)) return &fields.All();
    }
  }
  return nullptr;
}

bool NdPosition(pugi::xml_node mesh, std::string_view SourceId, TTrPos& TrPos, TextFields& fields) {
  const auto* values = SourceValues(mesh, SourceId, 3, fields);
  if (!values) return false;
  TrPos.resize(values->size() / 3);
  for (std::size_t i = 0; i < TrPos.size(); ++i) {
    TrPos[i] = {StrtoDblDef((*values)[3 * i]), StrtoDblDef((*values)[3 * i + 1]),
                StrtoDblDef((*values)[3 * i + 2])};
  }
  return true;
}

bool NdNormal(pugi::xml_node mesh, std::string_view SourceId, TTrPos& TrPos, TextFields& fields) {
  if (!NdPosition(mesh, SourceId, TrPos, fields)) return false;
  for (TDbl3D& p : TrPos) p = {-p[0], -p[1], -p[2]};
  return true;
}

bool NdTexcoord(pugi::xml_node mesh, std::string_view SourceId, TTrMap& TrMap, TextFields& fields) {
  const auto* values = SourceValues(mesh, SourceId, 2, fields);
  if (!values) return false;
  TrMap.resize(values->size() / 2);
  for (std::size_t i = 0; i < TrMap.size(); ++i) {
    TrMap[i] = {StrtoDblDef((*values)[2 * i]), 1 - StrtoDblDef((*values)[2 * i + 1])};
  }
  return true;
}

// The entry an index names, or the zero entry when it names none.
template <class T>
T Entry(const std::vector<T>& table, int idx) {
  return idx >= 0 && std::size_t(idx) < table.size() ? table[std::size_t(idx)] : T{};
}

}  // namespace

std::string_view DaeText(pugi::xml_node element) {
  const pugi::xml_node c = element.first_child();
  if (!c) return {};
  if (!c.next_sibling() && (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata))
    return c.value();
  throw DaeError("Element does not contain a single text node");
}

TDbl4x4 PRtMatrix(const TDbl4x4& M) {
  TDbl4x4 R = Dbl4x4Identity;
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) R[i][j] = M[i][j];
  }
  return R;
}

bool isInsideOut(const T3Dbl3D& Normals, const T3Dbl3D& Positions) {
  return NormalsAgainstCornerOrder(Normals, Positions) >= 0.5;
}

void FaceInsideOut(TObjFace& Face) {
  std::swap(Face.v[1], Face.v[2]);
  std::swap(Face.t[1], Face.t[2]);
  std::swap(Face.n[1], Face.n[2]);
}

void DaeReadPrimitive(pugi::xml_node E, pugi::xml_node mesh, const TDbl4x4& M, const TDbl4x4& R,
                      const std::string& TexName, TOBJState& O, std::size_t& total_faces,
                      std::string& Msgs) {
  const int count = IntAttr(E, "count");
  if (count < 0) throw DaeError("The count of a primitive element is missing or negative.");
  TTrOfs TrOfs;
  std::string vertex_src, normal_src, tex_src;
  if (!NdTriagles(E, count, TrOfs, vertex_src, normal_src, tex_src)) {
    AddMsg(Msgs, "Triangle Infomation is not found.");
    return;
  }
  if (total_faces + std::size_t(count) > kReaderMaxFaces)
    throw DaeError("The model holds too many triangles.");
  total_faces += std::size_t(count);
  const std::size_t base = O.f.size();
  O.f.resize(base + std::size_t(count));
  O.c = int(O.f.size());
  O.name = UnixFileName(TexName);
  TObjFace* faces = O.f.data() + base;

  TextFields fields;
  TTrPos TrPos;
  if (NdPosName(mesh, vertex_src) && NdPosition(mesh, vertex_src, TrPos, fields)) {
    for (std::size_t t = 0; t < TrOfs.size(); ++t) {
      for (std::size_t j = 0; j < 3; ++j)
        Dbl4x4Trans(M, Entry(TrPos, TrOfs[t][j].pos), faces[t].v[j]);
    }
  } else {
    AddMsg(Msgs, "VERTEX source is not found.");
  }
  TrPos.clear();
  const bool normals = NdNormal(mesh, normal_src, TrPos, fields);
  if (normals) {
    for (std::size_t t = 0; t < TrOfs.size(); ++t) {
      for (std::size_t j = 0; j < 3; ++j)
        Dbl4x4Trans(R, Entry(TrPos, TrOfs[t][j].nrm), faces[t].n[j]);
    }
  } else {
    AddMsg(Msgs, "NORMAL source is not found.");
  }
  TTrMap TrMap;
  if (NdTexcoord(mesh, tex_src, TrMap, fields)) {
    for (std::size_t t = 0; t < TrOfs.size(); ++t) {
      for (std::size_t j = 0; j < 3; ++j) faces[t].t[j] = Entry(TrMap, TrOfs[t][j].tex);
    }
  } else {
    AddMsg(Msgs, "UVMAP is not found.");
  }
  if (normals) {
    for (std::size_t t = 0; t < TrOfs.size(); ++t) {
      if (isInsideOut(faces[t].n, faces[t].v)) FaceInsideOut(faces[t]);
    }
  }
}
