#pragma once
// Collada (.dae) files: the visual scene's geometry instances with their placement matrices, one
// texture group per distinct texture name that the instances' materials lead to, and the triangles
// of "triangles" or all-triangle "polylist" elements with the file's normals.
#include <string>
#include <string_view>

#include "model/model.h"

// Reads FileName into S (emptied first). 1 on success: positions, texture coordinates (v stored as
// 1 - v) and corner normals filled; face normals, fitting and UVProf are left to the caller. -1 on
// failure, after one message box that lists every problem found; S may then hold a partial model.
int CSLoadDae(TOBJStates& S, const std::string& FileName);

// The 4 x 4 matrix (row by row) written as exactly 16 numbers separated by blanks; otherwise the
// identity. A field that is no number reads as 0.
TDbl4x4 TextToDbl4x4(std::string_view MatrixText);
// The last component of a path after ":" and then "/" (blanks separate too); a path ending with a
// separator gives the empty text. Backslashes are not separators.
std::string UnixFileName(std::string_view Path);
// Msgs := Msg when Msgs is empty, else Msgs + CR LF + Msg.
void AddMsg(std::string& Msgs, std::string_view Msg);
