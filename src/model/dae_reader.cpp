#include "model/dae_reader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

#include "model/dae_triangles.h"
#include "model/reader_common.h"
#include "platform/error_text.h"
#include "platform/file_stream.h"
#include "platform/path_text.h"
#include "platform/ui_hooks.h"

namespace {

// One geometry instance of the visual scene.
struct Instance {
  std::string url;
  TDbl4x4 M;
};

bool IsElement(pugi::xml_node n, const char* name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// Elements by reference ("#" + id) in document order; elements without an id are never matched.
using RefIndex = std::unordered_map<std::string, std::vector<pugi::xml_node>>;

void IndexByRef(RefIndex& index, pugi::xml_node root, const char* library, const char* element,
                const char* prefix) {
  for (pugi::xml_node lib : root.children(library)) {
    for (pugi::xml_node e : lib.children(element)) {
      const pugi::xml_attribute id = e.attribute("id");
      if (id) index[DaeRef(prefix, id.value())].push_back(e);
    }
  }
}

void WalkNode(pugi::xml_node node, int level, const TDbl4x4& parent, std::vector<Instance>& out) {
  TDbl4x4 M = level == 1 ? Dbl4x4Identity : parent;
  for (pugi::xml_node child : node.children()) {
    if (IsElement(child, "matrix")) {
      const TDbl4x4 own = TextToDbl4x4(DaeText(child));
      if (level == 1) {
        M = own;
      } else {
        Dbl4x4(parent, own, M);
      }
    } else if (IsElement(child, "instance_geometry")) {
      out.push_back({child.attribute("url").value(), M});
    } else if (IsElement(child, "node") && level < 3) {
      WalkNode(child, level + 1, M, out);
    }
  }
}

// Every geometry instance of the visual scenes with its matrix, in walk order.
std::vector<Instance> GmNamesAdd(pugi::xml_node root) {
  std::vector<Instance> out;
  for (pugi::xml_node lib : root.children("library_visual_scenes")) {
    for (pugi::xml_node scene : lib.children("visual_scene")) {
      for (pugi::xml_node node : scene.children("node")) WalkNode(node, 1, Dbl4x4Identity, out);
    }
  }
  return out;
}

class DaeDocument {
 public:
  explicit DaeDocument(pugi::xml_node root) : root_(root) {
    // The mesh of the first geometry of each reference.
    for (pugi::xml_node lib : root.children("library_geometries")) {
      for (pugi::xml_node g : lib.children("geometry")) {
        const pugi::xml_attribute id = g.attribute("id");
        if (id) meshes_.try_emplace(DaeRef("#", id.value()), g.child("mesh"));
      }
    }
    IndexByRef(materials_, root, "library_materials", "material", "");
    IndexByRef(effects_, root, "library_effects", "effect", "#");
  }

  // The mesh of the first geometry that Url names; null when there is none.
  pugi::xml_node GmMesh(const std::string& Url) const {
    const auto it = meshes_.find(Url);
    return it == meshes_.end() ? pugi::xml_node() : it->second;
  }

  // The url of the effect instance of the material whose id is MaterialId; empty when none.
  std::string MtEffectGet(const std::string& MaterialId) const {
    const auto it = materials_.find(MaterialId);
    if (it == materials_.end()) return {};
    for (pugi::xml_node material : it->second) {
      const pugi::xml_node effect = material.child("instance_effect");
      if (effect) return effect.attribute("url").value();
    }
    return {};
  }

  // The image id of the first 2D surface of the effect that EffectUrl names; empty when none.
  std::string MtImageGet(const std::string& EffectUrl) const {
    const auto it = effects_.find(EffectUrl);
    if (it == effects_.end()) return {};
    for (pugi::xml_node effect : it->second) {
      for (pugi::xml_node profile : effect.children("profile_COMMON")) {
        for (pugi::xml_node param : profile.children("newparam")) {
          for (pugi::xml_node surface : param.children("surface")) {
            if (std::strcmp(surface.attribute("type").value(), "2D") != 0) continue;
            const pugi::xml_node init = surface.child("init_from");
            if (init) return std::string(DaeText(init));
          }
        }
      }
    }
    return {};
  }

  // One texture name per material symbol; returns the number of distinct names found (at least 1),
  // 0 without symbols.
  int TxNamesAdd(const std::vector<std::string>& Materials,
                 std::vector<std::string>& TxNames) const {
    TxNames.clear();
    if (Materials.empty()) return 0;
    bool has_images = false;
    std::unordered_map<std::string, std::string> images;  // lower-case id -> first file name
    for (pugi::xml_node lib : root_.children("library_images")) {
      for (pugi::xml_node image : lib.children("image")) {
        for (pugi::xml_node init : image.children("init_from")) {
          std::string file(DaeText(init));
          std::replace(file.begin(), file.end(), '.', '_');
          has_images = true;
          const pugi::xml_attribute id = image.attribute("id");
          if (id) images.try_emplace(LowerCaseAscii(id.value()), std::move(file));
        }
      }
    }
    TxNames.assign(Materials.size(), "noname");
    // How often each name (lower case) stands in TxNames, to count the names not yet held.
    std::unordered_map<std::string, std::size_t> held{{"noname", TxNames.size()}};
    int count = 0;
    // Instances often share a material: each symbol's chain is followed once.
    std::unordered_map<std::string, std::string> image_of;
    for (std::size_t i = 0; i < Materials.size(); ++i) {
      const auto [found, added] = image_of.try_emplace(Materials[i]);
      if (added) {
        const std::string effect = MtEffectGet(Materials[i]);
        if (!effect.empty()) found->second = MtImageGet(effect);
      }
      const std::string& image = found->second;
      if (image.empty()) continue;
      std::string name;
      if (!has_images) {
        name = image;
      } else {
        const auto it = images.find(LowerCaseAscii(image));
        if (it == images.end()) continue;
        name = it->second;
      }
      const std::string key = LowerCaseAscii(name);
      if (held[key] == 0) ++count;
      --held[LowerCaseAscii(TxNames[i])];
      ++held[key];
      TxNames[i] = std::move(name);
    }
    return count == 0 ? 1 : count;
  }

 private:
  pugi::xml_node root_;
  std::unordered_map<std::string, pugi::xml_node> meshes_;
  RefIndex materials_;
  RefIndex effects_;
};

// Counts the child nodes of a mesh, stopping at four.
bool HasFourChildren(pugi::xml_node mesh) {
  int n = 0;
  for (pugi::xml_node c = mesh.first_child(); c && n < 4; c = c.next_sibling()) ++n;
  return n >= 4;
}

// The elements of one primitive kind of each mesh, listed once per mesh (many instances may share
// a mesh).
class PrimitiveLists {
 public:
  explicit PrimitiveLists(const char* kind) : kind_(kind) {}
  const std::vector<pugi::xml_node>& Of(pugi::xml_node mesh) {
    const auto [it, added] = lists_.try_emplace(mesh.hash_value());
    if (added) {
      for (pugi::xml_node e : mesh.children(kind_)) it->second.push_back(e);
    }
    return it->second;
  }

 private:
  const char* kind_;
  std::unordered_map<std::size_t, std::vector<pugi::xml_node>> lists_;
};

// The material symbols of the instances for one primitive kind; false when no instance has an
// element of that kind.
bool FindPrimitives(const DaeDocument& doc, const std::vector<Instance>& instances,
                    PrimitiveLists& prims, const char* label, std::vector<std::string>& symbols,
                    std::string& Msgs) {
  bool found = false;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const pugi::xml_node mesh = doc.GmMesh(instances[i].url);
    if (mesh && HasFourChildren(mesh)) {
      const std::vector<pugi::xml_node>& elements = prims.Of(mesh);
      if (!elements.empty()) {
        found = true;
        symbols[i] = elements.back().attribute("material").value();
      }
    } else {
      AddMsg(Msgs, label + QuoteForMessage(instances[i].url) + " is not found.");
    }
  }
  return found;
}

void ReadDae(TOBJStates& S, const std::string& FileName, std::string& Msgs) {
  std::string text = ReadWholeFile(FileName);
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_buffer_inplace(text.data(), text.size());
  if (!parsed) throw DaeError(parsed.description());
  const pugi::xml_node root = xml.document_element();
  if (std::strcmp(root.name(), "COLLADA") != 0) throw DaeError("COLLADA is not xml.");

  const std::vector<Instance> instances = GmNamesAdd(root);
  const DaeDocument doc(root);
  std::vector<std::string> symbols(instances.size(), "noname");
  PrimitiveLists triangles("triangles"), polylists("polylist");
  PrimitiveLists* prims = &triangles;
  if (!instances.empty() &&
      !FindPrimitives(doc, instances, triangles, "Triagles:", symbols, Msgs)) {
    Msgs.clear();
    prims = &polylists;
    FindPrimitives(doc, instances, polylists, "PolyList:", symbols, Msgs);
  }

  std::vector<std::string> tx_names;
  if (doc.TxNamesAdd(symbols, tx_names) == 0) {
    AddMsg(Msgs, "triangle element can't be found.");
    return;
  }
  std::vector<std::string> objects = tx_names;
  std::sort(objects.begin(), objects.end());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  S.Count = int(objects.size());
  S.CS.assign(objects.size(), TOBJState{});

  std::size_t total_faces = 0;
  DaeCache cache;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const TDbl4x4 R = PRtMatrix(instances[i].M);
    const std::size_t k = std::size_t(
        std::lower_bound(objects.begin(), objects.end(), tx_names[i]) - objects.begin());
    const pugi::xml_node mesh = doc.GmMesh(instances[i].url);
    if (!mesh) continue;
    for (pugi::xml_node e : prims->Of(mesh)) {
      DaeReadPrimitive(cache, e, mesh, instances[i].M, R, tx_names[i], S.CS[k], total_faces, Msgs);
    }
  }

  // An object that received no triangle would be a texture group without faces (and without a
  // name): it is dropped, and a model left without any face is refused. The line says why only
  // when no other line has already failed the reading.
  S.CS.erase(std::remove_if(S.CS.begin(), S.CS.end(), [](const TOBJState& o) { return o.c == 0; }),
             S.CS.end());
  S.Count = int(S.CS.size());
  if (S.Count == 0 && Msgs.empty()) AddMsg(Msgs, "triangle element can't be found.");
}

}  // namespace

TDbl4x4 TextToDbl4x4(std::string_view MatrixText) {
  TextFields fields;
  fields.Split(MatrixText);
  if (fields.Count() != 16) return Dbl4x4Identity;
  TDbl4x4 M;
  for (std::size_t r = 0; r < 4; ++r) {
    for (std::size_t c = 0; c < 4; ++c) M[r][c] = StrtoDblDef(fields[4 * r + c]);
  }
  return M;
}

std::string UnixFileName(std::string_view Path) {
  std::string_view s = TrimControl(Path);
  TextFields fields;
  std::string result(s);
  for (const char separator : {':', '/'}) {
    if (result.find(separator) == std::string::npos) continue;
    fields.Split(result, separator);
    result = fields.Count() == 0 ? std::string() : std::string(fields[fields.Count() - 1]);
  }
  return result;
}

void AddMsg(std::string& Msgs, std::string_view Msg) {
  if (!Msgs.empty()) Msgs += "\r\n";
  Msgs += Msg;
}

int CSLoadDae(TOBJStates& S, const std::string& FileName) {
  CSFree(S);
  std::string msgs;
  try {
    ReadDae(S, FileName, msgs);
  } catch (const std::exception& e) {
    msgs += "\r\nXML Read Error: ";
    msgs += ErrorText(e);
  }
  if (msgs.empty()) return 1;
  ShowWarning("Collada Read Error: " + msgs + "\r\nPlease translate it to \".obj\" file.");
  return -1;
}
