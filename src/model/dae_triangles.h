#pragma once
// Reading one "triangles" or "polylist" element of a Collada mesh into a texture group.
#include <array>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/model.h"

// A fault that stops the whole Collada reading; its text follows "XML Read Error: ".
class DaeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of an element that holds only text ("" when it holds nothing); raises DaeError when it
// holds anything else.
std::string_view DaeText(pugi::xml_node element);

// The reference text of an element id: prefix ("#" or "") followed by the id.
std::string DaeRef(const char* prefix, const char* id);

// The normal matrix of M: its upper-left 3 x 3 part, no translation, last row (0, 0, 0, 1).
TDbl4x4 PRtMatrix(const TDbl4x4& M);
// True when the normalised sum of the stored corner normals and the normal of the corner order
// (Normalize(Normalize(p1 - p0) x Normalize(p2 - p0))) have a dot product of 0.5 or more.
bool isInsideOut(const T3Dbl3D& Normals, const T3Dbl3D& Positions);
// Exchanges corners 1 and 2 in v, t and n.
void FaceInsideOut(TObjFace& Face);

// What one reading has read of its meshes: every primitive element, source and vertices element is
// read once, however many elements and instances use it (a file may instance one large geometry
// many times). Valid for one document only.
class DaeCache {
 public:
  // One primitive element as the file gives it: its corner table and the values of its sources
  // (null for a source that could not be read).
  struct Element {
    bool usable = false;  // inputs and index list could be read
    // Per triangle and corner: the position, normal and texture-coordinate index.
    std::vector<std::array<std::array<int, 3>, 3>> TrOfs;
    const std::vector<double>* positions = nullptr;
    const std::vector<double>* normals = nullptr;
    const std::vector<double>* texcoords = nullptr;
  };

  // Reads E (of mesh) on first use; raises DaeError for a missing or negative "count", an input
  // offset outside 0..2 or more than kReaderMaxFaces triangles.
  const Element& Read(pugi::xml_node E, pugi::xml_node mesh);

 private:
  // The sources and vertices elements of one mesh by reference, with the values of each source
  // for entries of 2 or 3 numbers (none when no float_array of it is acceptable).
  struct Mesh {
    std::unordered_map<std::string, std::vector<pugi::xml_node>> sources;
    std::unordered_map<std::string, std::vector<pugi::xml_node>> vertices;
    std::map<std::pair<std::string, std::size_t>, std::optional<std::vector<double>>> values;
  };
  Mesh& MeshOf(pugi::xml_node mesh);
  const std::vector<double>* Values(Mesh& m, const std::string& SourceId, std::size_t per_entry);
  bool NdPosName(const Mesh& m, std::string& SourceId) const;

  std::unordered_map<std::size_t, Mesh> meshes_;        // by node
  std::unordered_map<std::size_t, Element> elements_;   // by node
};

// Appends the triangles of element E (of the mesh whose element is mesh) to O, placed by M with
// the normals turned by R = PRtMatrix(M) and stored negated; O's name becomes
// UnixFileName(TexName). Problems add their lines to Msgs; a missing or negative "count", an input
// offset outside 0..2 or a model beyond kReaderMaxFaces faces (total_faces counts them, and every
// call at least once) raise DaeError. An index that names no entry of its source reads the zero
// entry.
void DaeReadPrimitive(DaeCache& cache, pugi::xml_node E, pugi::xml_node mesh, const TDbl4x4& M,
                      const TDbl4x4& R, const std::string& TexName, TOBJState& O,
                      std::size_t& total_faces, std::string& Msgs);
