#include "model/obj_reader.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <utility>

#include "model/reader_common.h"
#include "platform/file_stream.h"
#include "platform/path_text.h"
#include "platform/thread_pool.h"
#include "platform/ui_hooks.h"

namespace {

constexpr const char* kLineError = "Following line can't be read. :";

// A failure whose box names a text other than the line being read (the MTL path).
struct ObjReadError {
  std::string shown;
};

// An index is resolved into the list, or to the zero entry when it names nothing read so far.
// count is the number of entries read before the line (the list may hold more).
template <class T>
T ResolveIndex(const std::vector<T>& list, std::size_t read, int idx) {
  const std::int64_t count = std::int64_t(read);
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

// How many entries of each list the lines before a line have read.
struct ListCounts {
  std::size_t v = 0, vt = 0, vn = 0;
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

Corner ReadCorner(std::string_view field, const ObjLists& lists, const ListCounts& read,
                  TextFields& split) {
  std::string_view sub[3];
  const std::size_t k = CornerSubfields(field, sub, split);
  const std::string_view first = k >= 1 ? sub[0] : std::string_view();
  Corner c;
  c.v = ResolveIndex(lists.ObjVertexList, read.v, ReadIndex(first));
  c.t = ResolveIndex(lists.ObjTexCoordList, read.vt, ReadIndex(k >= 2 ? sub[1] : first));
  c.has_normal = k == 3;
  // A corner without a normal index counts with the zero normal when its triangle is tested.
  c.n = c.has_normal ? ResolveIndex(lists.ObjNormalList, read.vn, ReadIndex(sub[2])) : Dbl3DZero;
  return c;
}

// The kinds of line the data pass reads, tested in this order.
enum class LineKind : std::uint8_t { Other, UseMtl, Vertex, TexCoord, Normal, Face };

LineKind KindOf(std::string_view line) {
  if (StartsWith(line, "usemtl ")) return LineKind::UseMtl;  // used only with two fields or more
  if (StartsWith(line, "v ")) return LineKind::Vertex;
  if (StartsWith(line, "vt")) return LineKind::TexCoord;
  if (StartsWith(line, "vn")) return LineKind::Normal;
  if (StartsWith(line, "f")) return LineKind::Face;
  return LineKind::Other;
}

// A run of lines read by one task of the data pass.
struct LineRun {
  std::size_t first, end;       // lines [first, end)
  ListCounts counts;            // entries its lines add to the lists
  ListCounts before;            // entries the lines before it read
  std::size_t approx_faces = 0;  // triangles by counting the face lines' tokens
  int group_at_start = 0;       // the current group at its first line
  std::size_t failed = kNoLine;  // the first line that cannot be read
  std::size_t exact_faces = 0;   // the triangles its face lines give
  std::vector<TObjFace> faces;   // in line order
  std::vector<std::pair<int, std::size_t>> runs;  // (group, number of faces) in line order
  static constexpr std::size_t kNoLine = std::size_t(-1);
};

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

  // Pass 2 and 3 on the pool threads, run by run of lines, with what must follow the file's order
  // (groups, list counts, the face limit, the first failing line) settled between the steps.
  const std::size_t line_count = lines.size();
  const std::size_t run_count = (line_count + 8191) / 8192;
  std::vector<LineRun> runs(run_count);
  std::vector<LineKind> kinds(line_count);
  ParallelFor(run_count, [&](std::size_t r) {
    LineRun& run = runs[r];
    run.first = PartBegin(line_count, run_count, r);
    run.end = PartBegin(line_count, run_count, r + 1);
    for (std::size_t i = run.first; i < run.end; ++i) {
      const LineKind kind = kinds[i] = KindOf(lines[i]);
      if (kind == LineKind::Vertex) {
        ++run.counts.v;
      } else if (kind == LineKind::TexCoord) {
        ++run.counts.vt;
      } else if (kind == LineKind::Normal) {
        ++run.counts.vn;
      } else if (kind == LineKind::Face) {
        // Enough for an early size check; quotes may make it a little off.
        const std::size_t n = CountTokens(lines[i]);
        if (n >= 4) run.approx_faces += n - 3;
      }
    }
  });

  // Pass 2: the groups in the order of their first "usemtl " line, and the early size check.
  GroupList groups;
  std::vector<int> group_of_usemtl(line_count, -1);
  ListCounts read;
  std::size_t total_faces = 0;
  int group = 0;
  for (LineRun& run : runs) {
    run.before = read;
    read.v += run.counts.v, read.vt += run.counts.vt, read.vn += run.counts.vn;
    run.group_at_start = group;
    if (total_faces + run.approx_faces > kReaderMaxFaces) {
      // The line where the count passes the limit.
      for (std::size_t i = run.first; i < run.end; ++i) {
        current = lines[i];
        if (kinds[i] != LineKind::Face) continue;
        const std::size_t n = CountTokens(lines[i]);
        if (n >= 4 && (total_faces += n - 3) > kReaderMaxFaces) return -1;
      }
    }
    total_faces += run.approx_faces;
    for (std::size_t i = run.first; i < run.end; ++i) {
      if (kinds[i] != LineKind::UseMtl) continue;
      current = lines[i];
      fields.Split(lines[i]);
      if (fields.Count() < 2) {
        kinds[i] = LineKind::Other;  // read as no keyword: it begins with none of the others
        continue;
      }
      group = group_of_usemtl[i] = groups.Add(groupname(fields[1], materials));
    }
  }
  if (groups.Names().empty()) groups.Add("noname");

  S.Count = int(groups.Names().size());
  S.CS.assign(groups.Names().size(), TOBJState{});
  for (std::size_t g = 0; g < S.CS.size(); ++g) S.CS[g].name = groups.Names()[g];

  // Pass 3: the data. First the lists, each entry at its place in file order...
  ObjLists lists;
  lists.ObjVertexList.resize(read.v);
  lists.ObjTexCoordList.resize(read.vt);
  lists.ObjNormalList.resize(read.vn);
  ParallelFor(run_count, [&](std::size_t r) {
    LineRun& run = runs[r];
    TextFields f;
    ListCounts at = run.before;
    for (std::size_t i = run.first; i < run.end && run.failed == LineRun::kNoLine; ++i) {
      const LineKind kind = kinds[i];
      if (kind != LineKind::Vertex && kind != LineKind::TexCoord && kind != LineKind::Normal) continue;
      f.Split(lines[i]);
      if (kind == LineKind::Vertex) {
        if (f.Count() < 4) run.failed = i;
        else lists.ObjVertexList[at.v++] = {StrtoDblDef(f[1]), StrtoDblDef(f[2]), StrtoDblDef(f[3])};
      } else if (kind == LineKind::TexCoord) {
        if (f.Count() < 3) run.failed = i;
        else lists.ObjTexCoordList[at.vt++] = {StrtoDblDef(f[1]), 1 - StrtoDblDef(f[2])};
      } else {
        if (f.Count() < 4) run.failed = i;
        else lists.ObjNormalList[at.vn++] = {StrtoDblDef(f[1]), StrtoDblDef(f[2]), StrtoDblDef(f[3])};
      }
    }
  });
  // ... then the faces, each resolved against the entries read before its line.
  std::size_t first_failed = LineRun::kNoLine;
  for (const LineRun& run : runs) first_failed = std::min(first_failed, run.failed);
  // A model of one group (the usual case) gets its face array meanwhile, from the counted size.
  const bool one_group = S.CS.size() == 1 && first_failed == LineRun::kNoLine;
  ParallelFor(run_count + (one_group ? 1 : 0), [&](std::size_t r) {
    if (r == run_count) return S.CS[0].f.resize(total_faces);
    LineRun& run = runs[r];
    run.faces.reserve(run.approx_faces);
    TextFields f, sub;
    std::vector<Corner> corners;
    ListCounts at = run.before;
    int g = run.group_at_start;
    for (std::size_t i = run.first; i < run.end && i < first_failed; ++i) {
      switch (kinds[i]) {
        case LineKind::UseMtl:
          g = group_of_usemtl[i];
          break;
        case LineKind::Vertex:
          ++at.v;
          break;
        case LineKind::TexCoord:
          ++at.vt;
          break;
        case LineKind::Normal:
          ++at.vn;
          break;
        case LineKind::Face: {
          f.Split(lines[i]);
          if (f.Count() < 4) break;
          corners.clear();
          for (std::size_t k = 1; k < f.Count(); ++k) corners.push_back(ReadCorner(f[k], lists, at, sub));
          AppendFan(corners, run.faces);
          run.exact_faces += f.Count() - 3;
          if (run.runs.empty() || run.runs.back().first != g) run.runs.push_back({g, 0});
          run.runs.back().second += f.Count() - 3;
          break;
        }
        case LineKind::Other:
          break;
      }
    }
  });

  // The first line that fails: a list line that cannot be read, or the face that passes the limit.
  std::size_t read_faces = 0;
  for (const LineRun& run : runs) {
    if (run.first >= first_failed) break;
    if (read_faces + run.exact_faces > kReaderMaxFaces) {
      for (std::size_t i = run.first; i < run.end && i < first_failed; ++i) {
        if (kinds[i] != LineKind::Face) continue;
        fields.Split(lines[i]);
        if (fields.Count() >= 4 && (read_faces += fields.Count() - 3) > kReaderMaxFaces) {
          current = lines[i];
          return -1;
        }
      }
    }
    read_faces += run.exact_faces;
  }
  if (first_failed != LineRun::kNoLine) {
    current = lines[first_failed];
    return -1;
  }

  // Every group's faces: the runs' pieces in line order, copied on the pool threads.
  std::vector<std::size_t> group_faces(S.CS.size(), 0);
  std::vector<std::vector<std::size_t>> place(run_count);  // per run and piece: its first face
  for (std::size_t r = 0; r < run_count; ++r)
    for (const auto& [g, n] : runs[r].runs) {
      place[r].push_back(group_faces[std::size_t(g)]);
      group_faces[std::size_t(g)] += n;
    }
  for (std::size_t g = 0; g < S.CS.size(); ++g) {
    S.CS[g].f.resize(group_faces[g]);
    S.CS[g].c = int(group_faces[g]);
  }
  ParallelFor(run_count, [&](std::size_t r) {
    auto from = runs[r].faces.begin();
    for (std::size_t k = 0; k < runs[r].runs.size(); ++k) {
      const auto [g, n] = runs[r].runs[k];
      std::copy(from, from + std::ptrdiff_t(n), S.CS[std::size_t(g)].f.begin() + std::ptrdiff_t(place[r][k]));
      from += std::ptrdiff_t(n);
    }
    std::vector<TObjFace>().swap(runs[r].faces);
  });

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
  return ResolveIndex(ObjVertexList, ObjVertexList.size(), idx);
}

TDbl2D ftIndex(const std::vector<TDbl2D>& ObjTexCoordList, int idx) {
  return ResolveIndex(ObjTexCoordList, ObjTexCoordList.size(), idx);
}

TDbl3D fnIndex(const std::vector<TDbl3D>& ObjNormalList, int idx) {
  return ResolveIndex(ObjNormalList, ObjNormalList.size(), idx);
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
