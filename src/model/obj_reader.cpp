#include "model/obj_reader.h"

#include <charconv>
#include <cstdint>
#include <algorithm>
#include <exception>
#include <tuple>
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

constexpr std::size_t kNoLine = std::size_t(-1);

// A piece of the file's lines, read by one task in each pass.
struct LineRun {
  std::vector<std::string_view> lines;
  std::vector<LineKind> kinds;
  std::size_t first_line = 0;    // the number of lines before it
  ListCounts counts;             // entries its lines add to the lists
  ListCounts before;             // entries the lines before it read
  std::size_t faces = 0;         // the triangles its face lines give
  std::vector<std::size_t> mtllib;  // its "mtllib " lines
  std::vector<std::size_t> usemtl;  // its "usemtl " lines
  // Its triangles cut at its "usemtl " lines: those before the first, then those after each; and
  // per such segment its group and the place of its first triangle in the group's faces.
  std::vector<std::size_t> segment_faces;
  std::vector<std::pair<int, std::size_t>> segment_place;
  std::size_t failed = kNoLine;  // the first list line that cannot be read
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

// The fan of triangles of one face line into faces[0 ..], positions and texture coordinates
// only (the rest stays as it was made: zero).
void WriteFan(const std::vector<Corner>& corners, TObjFace* faces) {
  bool tested = corners[0].has_normal || corners[1].has_normal;
  for (std::size_t k = 0; k + 2 < corners.size(); ++k) {
    const Corner& c0 = corners[0];
    const Corner* c1 = &corners[k + 1];
    const Corner* c2 = &corners[k + 2];
    tested = tested || c2->has_normal;
    if (tested && DisagreesWithNormals(c0, *c1, *c2)) std::swap(c1, c2);
    TObjFace& f = faces[k];
    f.v = {c0.v, c1->v, c2->v};
    f.t = {c0.t, c1->t, c2->t};
  }
}

// The triangles a face line gives: its field count less three.
std::size_t FacesOf(std::string_view line, TextFields& split) {
  std::size_t n;
  if (line.find('"') == std::string_view::npos) {
    n = CountTokens(line);
  } else {
    split.Split(line);
    n = split.Count();
  }
  return n >= 4 ? n - 3 : 0;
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
  // Pieces of lines small enough to spread every pass evenly over the pool threads.
  std::vector<LineRun> runs;
  {
    std::vector<std::vector<std::string_view>> pieces = CleanTextLinePieces(text, std::size_t(1) << 17);
    runs.resize(pieces.size());
    for (std::size_t r = 0; r < runs.size(); ++r) runs[r].lines = std::move(pieces[r]);
  }
  const std::size_t run_count = runs.size();

  // Pass 1, on the pool threads: each line's kind, the entries and triangles each run adds, its
  // material lines.
  ParallelFor(run_count, [&](std::size_t r) {
    LineRun& run = runs[r];
    TextFields split;
    run.kinds.resize(run.lines.size());
    run.segment_faces.assign(1, 0);
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
      const std::string_view line = run.lines[i];
      switch (run.kinds[i] = KindOf(line)) {
        case LineKind::Vertex:
          ++run.counts.v;
          break;
        case LineKind::TexCoord:
          ++run.counts.vt;
          break;
        case LineKind::Normal:
          ++run.counts.vn;
          break;
        case LineKind::Face: {
          const std::size_t n = FacesOf(line, split);
          run.faces += n;
          run.segment_faces.back() += n;
          break;
        }
        case LineKind::UseMtl:
          run.usemtl.push_back(i);
          run.segment_faces.push_back(0);
          break;
        case LineKind::Other:
          if (StartsWith(line, "mtllib ")) run.mtllib.push_back(i);
          break;
      }
    }
  });

  // Then in file order: the material libraries (the last one that exists wins), the groups in the
  // order of their first "usemtl " line, where each run's triangles go, the list counts before
  // each run, and the line where the triangles pass the limit.
  TextFields fields;
  TMaterials materials;
  for (const LineRun& run : runs)
    for (const std::size_t i : run.mtllib) {
      current = run.lines[i];
      fields.Split(run.lines[i]);
      if (fields.Count() < 2) continue;
      const std::string path = FolderOf(FileName) + std::string(fields[1]);
      if (!FileExists(path)) continue;
      try {
        CSLoadMtl(path, materials);
      } catch (const std::exception&) {
        throw ObjReadError{path};
      }
    }
  GroupList groups;
  std::vector<int> segment_group;  // per segment of all runs, in order
  ListCounts read;
  std::size_t total_faces = 0, line_count = 0;
  std::size_t failed = kNoLine;  // the first line that cannot be read, counted over the file
  int group = 0;
  for (LineRun& run : runs) {
    run.first_line = line_count;
    line_count += run.lines.size();
    run.before = read;
    read.v += run.counts.v, read.vt += run.counts.vt, read.vn += run.counts.vn;
    segment_group.push_back(group);
    for (const std::size_t i : run.usemtl) {
      current = run.lines[i];
      fields.Split(run.lines[i]);
      // A "usemtl " line with fewer than two fields changes nothing.
      if (fields.Count() >= 2) group = groups.Add(groupname(fields[1], materials));
      segment_group.push_back(group);
    }
    if (failed == kNoLine && total_faces + run.faces > kReaderMaxFaces) {
      std::size_t sum = total_faces;
      for (std::size_t i = 0; i < run.lines.size(); ++i)
        if (run.kinds[i] == LineKind::Face && (sum += FacesOf(run.lines[i], fields)) > kReaderMaxFaces) {
          failed = run.first_line + i;
          break;
        }
    }
    total_faces += run.faces;
  }
  if (groups.Names().empty()) groups.Add("noname");

  S.Count = int(groups.Names().size());
  S.CS.assign(groups.Names().size(), TOBJState{});
  std::vector<std::size_t> group_faces(S.CS.size(), 0);
  for (std::size_t r = 0, k = 0; r < run_count; ++r) {
    LineRun& run = runs[r];
    for (const std::size_t n : run.segment_faces) {
      const int g = segment_group[k++];
      run.segment_place.emplace_back(g, group_faces[std::size_t(g)]);
      group_faces[std::size_t(g)] += n;
    }
  }
  for (std::size_t g = 0; g < S.CS.size(); ++g) S.CS[g].name = groups.Names()[g];

  // Pass 2, on the pool threads: the lists, each entry at its place in file order, up to the line
  // that fails; meanwhile the groups' face arrays are made (when no triangle passes the limit).
  ObjLists lists;
  lists.ObjVertexList.resize(read.v);
  lists.ObjTexCoordList.resize(read.vt);
  lists.ObjNormalList.resize(read.vn);
  const std::size_t arrays = failed == kNoLine ? S.CS.size() : 0;
  ParallelFor(arrays + run_count, [&](std::size_t task) {
    if (task < arrays) {
      S.CS[task].f.resize(group_faces[task]);
      return;
    }
    LineRun& run = runs[task - arrays];
    TextFields f;
    ListCounts at = run.before;
    const std::size_t end = std::min(run.lines.size(), failed - std::min(failed, run.first_line));
    for (std::size_t i = 0; i < end && run.failed == kNoLine; ++i) {
      const LineKind kind = run.kinds[i];
      if (kind != LineKind::Vertex && kind != LineKind::TexCoord && kind != LineKind::Normal) continue;
      f.Split(run.lines[i]);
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
  // The first line that fails: a list line that cannot be read, or the triangle past the limit.
  for (const LineRun& run : runs)
    if (run.failed != kNoLine) {
      failed = std::min(failed, run.first_line + run.failed);
      break;
    }
  if (failed != kNoLine) {
    for (TOBJState& g : S.CS) std::vector<TObjFace>().swap(g.f);
    const auto run = std::upper_bound(runs.begin(), runs.end(), failed,
                                      [](std::size_t line, const LineRun& r) { return line < r.first_line; }) - 1;
    current = run->lines[failed - run->first_line];
    return -1;
  }
  // A file without any face gives no model: the caller shows the default sphere instead.
  if (total_faces == 0) {
    current = {};
    return -1;
  }

  // Pass 3, on the pool threads: each face line's triangles straight into their group's faces,
  // resolved against the entries read before the line.
  ParallelFor(run_count, [&](std::size_t r) {
    const LineRun& run = runs[r];
    TextFields f, sub;
    std::vector<Corner> corners;
    ListCounts at = run.before;
    std::size_t segment = 0;
    // The group and the place of the next triangle.
    auto [g, place] = run.segment_place[0];
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
      switch (run.kinds[i]) {
        case LineKind::UseMtl:
          std::tie(g, place) = run.segment_place[++segment];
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
          f.Split(run.lines[i]);
          if (f.Count() < 4) break;
          corners.clear();
          for (std::size_t k = 1; k < f.Count(); ++k) corners.push_back(ReadCorner(f[k], lists, at, sub));
          WriteFan(corners, S.CS[std::size_t(g)].f.data() + place);
          place += f.Count() - 3;
          break;
        }
        case LineKind::Other:
          break;
      }
    }
  });
  for (std::size_t g = 0; g < S.CS.size(); ++g) S.CS[g].c = int(group_faces[g]);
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
