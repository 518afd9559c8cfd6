#include <numeric>

#include "bake/sumi_corner_index.h"
#include "bake/sumi_edges.h"

namespace {

// The regions as sets of running face numbers (union-find); a set's root stands for its region.
struct TRegions {
  std::vector<int> parent;

  explicit TRegions(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int Find(int k) {
    while (parent[k] != k) {
      parent[k] = parent[parent[k]];
      k = parent[k];
    }
    return k;
  }
};

// Moves the whole region Old into region New.
void SumiGroupSet2(TRegions& R, int Old, int New) {
  const int a = R.Find(Old);
  const int b = R.Find(New);
  if (a != b) R.parent[a] = b;
}

// Joins every face across the edge A -> B (an edge of a non-degenerate face running B -> A) into
// Region.
void SumiGroupSet1(TRegions& R, const TSumiCornerIndex& index,
                   std::vector<TSumiCornerIndex::Edge>& found, int Region, const TDbl3D& A,
                   const TDbl3D& B) {
  index.ReverseEdges(A, B, found);
  for (const auto& e : found) SumiGroupSet2(R, e.face, Region);
}

}  // namespace

int SumiGroupGet(const TOBJStates& CS, TSumi& Sumi) {
  const TSumiCornerIndex index(CS, Sumi);
  const int n = index.FaceCount();
  TRegions R(n);
  std::vector<TSumiCornerIndex::Edge> found;
  int firstDegenerate = -1;
  for (int k = 0; k < n; ++k) {
    const TSumiFace& s = Sumi[index.Group(k)][index.Index(k)];
    if (s.g == -2) {
      // All degenerate faces form one region of their own.
      if (firstDegenerate < 0) firstDegenerate = k;
      SumiGroupSet2(R, k, firstDegenerate);
      continue;
    }
    const TObjFace& F = index.Face(k);
    for (int i = 0; i < 3; ++i)
      if (s.e[i] == 0) SumiGroupSet1(R, index, found, k, F.v[i], F.v[NextCorner[i]]);
  }
  // Regions numbered in the order of their first face.
  std::vector<int> number(n, -1);
  int count = 0;
  for (int k = 0; k < n; ++k) {
    int& num = number[R.Find(k)];
    if (num < 0) num = count++;
    Sumi[index.Group(k)][index.Index(k)].g = num;
  }
  return count;
}
