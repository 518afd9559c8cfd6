#include "model/dae_triangles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "model/dae_reader.h"
#include "model/reader_common.h"
#include "platform/number_text.h"

namespace {

// Per triangle and corner: the position, normal and texture-coordinate index.
using TTrOfs = std::vector<std::array<std::array<int, 3>, 3>>;

bool IsElement(pugi::xml_node n, const char* name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// A missing attribute matches no text (a reference never is empty, so "" stands for it here).
std::string_view Attr(pugi::xml_node n, const char* name) { return n.attribute(name).value(); }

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

std::string DaeRef(const char* prefix, const char* id) {
  std::string ref(prefix);
  ref += id;
  return ref;
}

DaeCache::Mesh& DaeCache::MeshOf(pugi::xml_node mesh) {
  const auto [it, added] = meshes_.try_emplace(mesh.hash_value());
  if (added) {
    for (pugi::xml_node child : mesh.children()) {
      const pugi::xml_attribute id = child.attribute("id");
      if (!id) continue;  // a missing id matches no reference
      const std::string ref = DaeRef("#", id.value());
      if (IsElement(child, "source")) it->second.sources[ref].push_back(child);
      if (IsElement(child, "vertices")) it->second.vertices[ref].push_back(child);
    }
  }
  return it->second;
}

// The first POSITION input of the first matching vertices element turns SourceId into that
// input's source.
bool DaeCache::NdPosName(const Mesh& m, std::string& SourceId) const {
  const auto it = m.vertices.find(SourceId);
  if (it == m.vertices.end()) return false;
  for (pugi::xml_node input : it->second.front().children("input")) {
    if (Attr(input, "semantic") == "POSITION") {
      SourceId = Attr(input, "source");
      return true;
    }
  }
  return false;
}

// The values of the first acceptable float_array of the source: "count" values, a positive
// multiple of the entry size, as many as the text holds.
const std::vector<double>* DaeCache::Values(Mesh& m, const std::string& SourceId,
                                            std::size_t per_entry) {
  const auto [cached, added] = m.values.try_emplace({SourceId, per_entry});
  if (!added) return cached->second ? &*cached->second : nullptr;
  const auto it = m.sources.find(SourceId);
  if (it == m.sources.end()) return nullptr;
  TextFields fields;
  for (pugi::xml_node source : it->second) {
    for (pugi::xml_node array : source.children("float_array")) {
      const int n = IntAttr(array, "count");
      if (n <= 0 || std::size_t(n) % per_entry != 0) continue;
      fields.Split(DaeText(array), ',');
      if (fields.Count() != std::size_t(n)) continue;
      std::vector<double>& values = cached->second.emplace();
      values.reserve(fields.Count());
      for (const std::string_view f : fields.All()) values.push_back(StrtoDblDef(f));
      return &values;
    }
  }
  return nullptr;
}

const DaeCache::Element& DaeCache::Read(pugi::xml_node E, pugi::xml_node mesh) {
  const auto [it, added] = elements_.try_emplace(E.hash_value());
  Element& el = it->second;
  if (!added) return el;
  // Any error ends the whole reading, so an element is never asked for again after one.
  const int count = IntAttr(E, "count");
  if (count < 0) throw DaeError("The count of a primitive element is missing or negative.");
  std::string vertex_src, normal_src, tex_src;
  el.usable = NdTriagles(E, count, el.TrOfs, vertex_src, normal_src, tex_src);
  if (!el.usable) return el;
  if (std::size_t(count) > kReaderMaxFaces) throw DaeError("The model holds too many triangles.");
  Mesh& m = MeshOf(mesh);
  if (NdPosName(m, vertex_src)) el.positions = Values(m, vertex_src, 3);
  el.normals = Values(m, normal_src, 3);
  el.texcoords = Values(m, tex_src, 2);
  return el;
}

namespace {

// Entry idx of a table of n numbers per entry, or null when idx names no entry.
const double* Entry(const std::vector<double>& values, int idx, std::size_t n) {
  return idx >= 0 && std::size_t(idx) < values.size() / n ? values.data() + n * std::size_t(idx)
                                                          : nullptr;
}

}  // namespace

void DaeReadPrimitive(DaeCache& cache, pugi::xml_node E, pugi::xml_node mesh, const TDbl4x4& M,
                      const TDbl4x4& R, const std::string& TexName, TOBJState& O,
                      std::size_t& total_faces, std::string& Msgs) {
  const DaeCache::Element& el = cache.Read(E, mesh);
  const std::size_t count = el.TrOfs.size();
  // Every placement counts at least once, so that instancing empty or unusable elements over and
  // over cannot keep the reading busy without end.
  const std::size_t cost = std::max<std::size_t>(count, 1);
  if (total_faces + cost > kReaderMaxFaces) throw DaeError("The model holds too many triangles.");
  total_faces += cost;
  if (!el.usable) {
    AddMsg(Msgs, "Triangle Infomation is not found.");
    return;
  }
  const std::size_t base = O.f.size();
  O.f.resize(base + count);
  O.c = int(O.f.size());
  O.name = UnixFileName(TexName);
  TObjFace* faces = O.f.data() + base;

  // An index that names no entry reads the zero entry.
  if (el.positions) {
    for (std::size_t t = 0; t < count; ++t) {
      for (std::size_t j = 0; j < 3; ++j) {
        const double* p = Entry(*el.positions, el.TrOfs[t][j][0], 3);
        Dbl4x4Trans(M, p ? TDbl3D{p[0], p[1], p[2]} : TDbl3D{}, faces[t].v[j]);
      }
    }
  } else {
    AddMsg(Msgs, "VERTEX source is not found.");
  }
  if (el.normals) {
    for (std::size_t t = 0; t < count; ++t) {
      for (std::size_t j = 0; j < 3; ++j) {
        const double* p = Entry(*el.normals, el.TrOfs[t][j][1], 3);
        Dbl4x4Trans(R, p ? TDbl3D{-p[0], -p[1], -p[2]} : TDbl3D{}, faces[t].n[j]);
      }
    }
  } else {
    AddMsg(Msgs, "NORMAL source is not found.");
  }
  if (el.texcoords) {
    for (std::size_t t = 0; t < count; ++t) {
      for (std::size_t j = 0; j < 3; ++j) {
        const double* p = Entry(*el.texcoords, el.TrOfs[t][j][2], 2);
        faces[t].t[j] = p ? TDbl2D{p[0], 1 - p[1]} : TDbl2D{};
      }
    }
  } else {
    AddMsg(Msgs, "UVMAP is not found.");
  }
  if (el.normals) {
    for (std::size_t t = 0; t < count; ++t) {
      if (isInsideOut(faces[t].n, faces[t].v)) FaceInsideOut(faces[t]);
    }
  }
}
