#include "model/obj_reader.h"

#include <charconv>
#include <cstdint>
#include <exception>

#include "model/reader_common.h"
#include "platform/file_stream.h"
#include "platform/path_text.h"
#include "platform/ui_hooks.h"

namespace {

constexpr const char* kLineError = "Following line can't be read. :";

// A failure whose box names a text other than the line being read (the MTL path).
struct ObjReadError {
  std::string shown;
};

// An index is resolved into the list, or to the zero entry when it names nothing read so far.
template <class T>
T ResolveIndex(const std::vector<T>& list, int idx) {
  const std::int64_t count = std::int64_t(list.size());
  const std::int64_t i = idx > 0 ? std::int64_t(idx) - 1 : count + idx;
  if (i < 0 || i >= count) return T{};
  return list[std::size_t(i)];
}

// A decimal index; an empty or unreadable one counts as 1.
int ReadIndex(std::string_view s) {
  // One sign at most: from_chars takes a "-" itself, so "+-5" must be refused here.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return 1;
  return v;
}

// One corner of a face line, resolved against the lists as they stand at that line.
struct Corner {
  TDbl3D v;
  TDbl2D t;
  TDbl3D n;
  bool has_normal;
};

struct ObjLists {
  std::vector<TDbl3D> ObjVertexList;
  std::vector<TDbl2D> ObjTexCoordList;
  std::vector<TDbl3D> ObjNormalList;
};

// The subfields of a corner at "/". Corners without quotes and blanks (nearly all) are cut here
// directly; the others go through the general field splitting.
std::size_t CornerSubfields(std::string_view field, std::string_view (&sub)[3], TextFields& split) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= field.size(); ++i) {
    if (i < field.size()) {
      const char c = field[i];
      if (c == '"' || static_cast<unsigned char>(c) <= ' ') {
        split.Split(field, '/');
        for (std::size_t k = 0; k < 3 && k < split.Count(); ++k) sub[k] = split[k];
        return split.Count();
      }
      if (c != '/') continue;
    }
    if (count < 3) sub[count] = field.substr(start, i - start);
    ++count;
    start = i + 1;
  }
  return field.empty() ? 0 : count;
}

Corner ReadCorner(std::string_view field, const ObjLists& lists, TextFields& split) {
  std::string_view sub[3];
  const std::size_t k = CornerSubfields(field, sub, split);
  const std::string_view first = k >= 1 ? sub[0] : std::string_view();
  Corner c;
  c.v = fvIndex(lists.ObjVertexList, ReadIndex(first));
  c.t = ftIndex(lists.ObjTexCoordList, ReadIndex(k >= 2 ? sub[1] : first));
  c.has_normal = k == 3;
  // A corner without a normal index counts with the zero normal when its triangle is tested.
  c.n = c.has_normal ? fnIndex(lists.ObjNormalList, ReadIndex(sub[2])) : Dbl3DZero;
  return c;
}

// The number of runs of characters above code 32: the field count of a line without quotes.
std::size_t CountTokens(std::string_view line) {
  std::size_t n = 0;
  bool in = false;
  for (const char c : line) {
    const bool blank = static_cast<unsigned char>(c) <= ' ';
    if (!blank && !in) ++n;
    in = !blank;
  }
  return n;
}

// True when the corners run clockwise seen from the side to which their normals point.
bool DisagreesWithNormals(const Corner& c0, const Corner& c1, const Corner& c2) {
  return NormalsAgainstCornerOrder({c0.n, c1.n, c2.n}, {c0.v, c1.v, c2.v}) < -0.5;
}

void AppendFan(const std::vector<Corner>& corners, std::vector<TObjFace>& faces) {
  bool tested = corners[0].has_normal || corners[1].has_normal;
  for (std::size_t k = 0; k + 2 < corners.size(); ++k) {
    const Corner& c0 = corners[0];
    const Corner* c1 = &corners[k + 1];
    const Corner* c2 = &corners[k + 2];
    tested = tested || c2->has_normal;
    if (tested && DisagreesWithNormals(c0, *c1, *c2)) std::swap(c1, c2);
    TObjFace& f = faces.emplace_back();
    f.v = {c0.v, c1->v, c2->v};
    f.t = {c0.t, c1->t, c2->t};
  }
}

class GroupList {
 public:
  // Index of the name, appended when new (compared without regard to case).
  int Add(const std::string& name) {
    const auto [it, added] = index_.try_emplace(LowerCaseAscii(name), int(names_.size()));
    if (added) names_.push_back(name);
    return it->second;
  }
  int IndexOf(const std::string& name) const { return index_.at(LowerCaseAscii(name)); }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> index_;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads the file's text (held by the caller, so that the line being read outlives a failure).
int ReadObj(TOBJStates& S, const std::string& FileName, std::string& text,
            std::string_view& current) {
  text = ReadWholeFile(FileName);
  const std::vector<std::string_view> lines = CleanTextLines(text);
  TextFields fields;

  // Pass 1: material libraries; the last one that exists wins.
  TMaterials materials;
  for (const std::string_view line : lines) {
    current = line;
    if (!StartsWith(line, "mtllib ")) continue;
    fields.Split(line);
    if (fields.Count() < 2) continue;
    const std::string path = FolderOf(FileName) + std::string(fields[1]);
    if (!FileExists(path)) continue;
    try {
      CSLoadMtl(path, materials);
    } catch (const std::exception&) {
      throw ObjReadError{path};
    }
  }

  // Pass 2: the groups, and about how many entries and triangles each list and group will receive.
  GroupList groups;
  std::vector<std::size_t> face_counts(1, 0);
  std::size_t vertex_count = 0, texcoord_count = 0, normal_count = 0, total_faces = 0;
  int group = 0;
  for (const std::string_view line : lines) {
    current = line;
    if (StartsWith(line, "usemtl ")) {
      fields.Split(line);
      if (fields.Count() >= 2) {
        group = groups.Add(groupname(fields[1], materials));
        if (face_counts.size() <= std::size_t(group)) face_counts.resize(std::size_t(group) + 1, 0);
        continue;
      }
    }
    if (StartsWith(line, "v ")) {
      ++vertex_count;
    } else if (StartsWith(line, "vt")) {
      ++texcoord_count;
    } else if (StartsWith(line, "vn")) {
      ++normal_count;
    } else if (StartsWith(line, "f")) {
      // Enough for the reservations and an early size check; quotes may make it a little off.
      const std::size_t n = CountTokens(line);
      if (n < 4) continue;
      face_counts[std::size_t(group)] += n - 3;
      total_faces += n - 3;
      if (total_faces > kReaderMaxFaces) return -1;
    }
  }
  if (groups.Names().empty()) groups.Add("noname");

  S.Count = int(groups.Names().size());
  S.CS.assign(groups.Names().size(), TOBJState{});
  for (std::size_t g = 0; g < S.CS.size(); ++g) {
    S.CS[g].name = groups.Names()[g];
    S.CS[g].f.reserve(face_counts[g]);
  }

  // Pass 3: the data.
  ObjLists lists;
  lists.ObjVertexList.reserve(vertex_count);
  lists.ObjTexCoordList.reserve(texcoord_count);
  lists.ObjNormalList.reserve(normal_count);
  TextFields sub;
  std::vector<Corner> corners;
  std::size_t read_faces = 0;
  group = 0;
  for (const std::string_view line : lines) {
    current = line;
    if (StartsWith(line, "usemtl ")) {
      fields.Split(line);
      if (fields.Count() >= 2) {
        group = groups.IndexOf(groupname(fields[1], materials));
        continue;
      }
    }
    if (StartsWith(line, "v ")) {
      fields.Split(line);
      if (fields.Count() < 4) return -1;
      lists.ObjVertexList.push_back(
          {StrtoDblDef(fields[1]), StrtoDblDef(fields[2]), StrtoDblDef(fields[3])});
    } else if (StartsWith(line, "vt")) {
      fields.Split(line);
      if (fields.Count() < 3) return -1;
      lists.ObjTexCoordList.push_back({StrtoDblDef(fields[1]), 1 - StrtoDblDef(fields[2])});
    } else if (StartsWith(line, "vn")) {
      fields.Split(line);
      if (fields.Count() < 4) return -1;
      lists.ObjNormalList.push_back(
          {StrtoDblDef(fields[1]), StrtoDblDef(fields[2]), StrtoDblDef(fields[3])});
    } else if (StartsWith(line, "f")) {
      fields.Split(line);
      if (fields.Count() < 4) continue;
      read_faces += fields.Count() - 3;
      if (read_faces > kReaderMaxFaces) return -1;
      corners.clear();
      for (std::size_t i = 1; i < fields.Count(); ++i)
        corners.push_back(ReadCorner(fields[i], lists, sub));
      TOBJState& o = S.CS[std::size_t(group)];
      AppendFan(corners, o.f);
      o.c = int(o.f.size());
    }
  }

  // A file without any face gives no model: the caller shows the default sphere instead.
  if (read_faces == 0) {
    current = {};
    return -1;
  }
  return 2;
}

}  // namespace

void TMaterials::SetValue(std::string_view material, std::string_view texture) {
  values_[LowerCaseAscii(std::string(material))] = std::string(texture);
}

std::string TMaterials::Value(std::string_view material) const {
  const auto it = values_.find(LowerCaseAscii(std::string(material)));
  return it == values_.end() ? std::string() : it->second;
}

void CSLoadMtl(const std::string& FileName, TMaterials& Materials) {
  Materials.Clear();
  std::string text = ReadWholeFile(FileName);
  TextFields fields;
  std::string current;
  for (const std::string_view line : CleanTextLines(text)) {
    const bool is_new = StartsWith(line, "newmtl ");
    const bool is_map = StartsWith(line, "map_Kd ");
    if (!is_new && !is_map) continue;
    fields.Split(line);
    if (fields.Count() < 2) continue;
    if (is_new) current = std::string(fields[1]);
    if (!current.empty() && is_map) Materials.SetValue(current, fields[1]);
  }
}

std::string groupname(std::string_view Mat, const TMaterials& Materials) {
  std::string value = Materials.Value(Mat);
  return value.empty() ? std::string(Mat) : value;
}

TDbl3D fvIndex(const std::vector<TDbl3D>& ObjVertexList, int idx) {
  return ResolveIndex(ObjVertexList, idx);
}

TDbl2D ftIndex(const std::vector<TDbl2D>& ObjTexCoordList, int idx) {
  return ResolveIndex(ObjTexCoordList, idx);
}

TDbl3D fnIndex(const std::vector<TDbl3D>& ObjNormalList, int idx) {
  return ResolveIndex(ObjNormalList, idx);
}

int CSLoadObj(TOBJStates& S, const std::string& FileName) {
  std::string text;
  std::string_view current;  // the cleaned line being read; empty while the file itself is read
  std::string shown;
  try {
    const int r = ReadObj(S, FileName, text, current);
    if (r == 2) return r;
    shown = QuoteForMessage(current);
  } catch (const ObjReadError& e) {
    shown = e.shown;
  } catch (const std::exception&) {
    shown = QuoteForMessage(current);
  }
  ShowWarning(kLineError + shown);
  return -1;
}
