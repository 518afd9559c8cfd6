#pragma once
// Reading one "triangles" or "polylist" element of a Collada mesh into a texture group.
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/model.h"

// A fault that stops the whole Collada reading; its text follows "XML Read Error: ".
class DaeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of an element that holds only text ("" when it holds nothing); raises DaeError when it
// holds anything else.
std::string_view DaeText(pugi::xml_node element);

// The normal matrix of M: its upper-left 3 x 3 part, no translation, last row (0, 0, 0, 1).
TDbl4x4 PRtMatrix(const TDbl4x4& M);
// True when the normalised sum of the stored corner normals and the normal of the corner order
// (Normalize(Normalize(p1 - p0) x Normalize(p2 - p0))) have a dot product of 0.5 or more.
bool isInsideOut(const T3Dbl3D& Normals, const T3Dbl3D& Positions);
// Exchanges corners 1 and 2 in v, t and n.
void FaceInsideOut(TObjFace& Face);

// Appends the triangles of element E (of the mesh whose element is mesh) to O, placed by M with
// the normals turned by R = PRtMatrix(M) and stored negated; O's name becomes
// UnixFileName(TexName). Problems add their lines to Msgs; a missing or negative "count", an input
// offset outside 0..2 or a model beyond kReaderMaxFaces faces (total_faces counts them) raise
// DaeError. An index that names no entry of its source reads the zero entry.
void DaeReadPrimitive(pugi::xml_node E, pugi::xml_node mesh, const TDbl4x4& M, const TDbl4x4& R,
                      const std::string& TexName, TOBJState& O, std::size_t& total_faces,
                      std::string& Msgs);
