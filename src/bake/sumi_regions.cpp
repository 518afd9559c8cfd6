#include <numeric>

#include "bake/sumi_corner_index.h"
#include "bake/sumi_edges.h"
#include "platform/thread_pool.h"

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

}  // namespace

int SumiGroupGet(const TOBJStates& CS, TSumi& Sumi) {
  const TSumiCornerIndex index(CS, Sumi);
  const int n = index.FaceCount();
  // The faces across each smooth edge (edge A -> B: the edges of non-degenerate faces running
  // B -> A), looked up on the pool threads, run by run of faces.
  const std::size_t runs = (std::size_t(n) + 2047) / 2048;
  std::vector<std::vector<int>> across(runs), first(runs);  // per run: faces, and each face's start
  ParallelFor(runs, [&](std::size_t run) {
    std::vector<TSumiCornerIndex::Edge> found;
    for (std::size_t k = PartBegin(std::size_t(n), runs, run); k < PartBegin(std::size_t(n), runs, run + 1); ++k) {
      first[run].push_back(int(across[run].size()));
      const TSumiFace& s = Sumi[index.Group(int(k))][index.Index(int(k))];
      if (s.g == -2) continue;
      const TObjFace& F = index.Face(int(k));
      for (int i = 0; i < 3; ++i) {
        if (s.e[i] != 0) continue;
        index.ReverseEdges(F.v[i], F.v[NextCorner[i]], found);
        for (const auto& e : found) across[run].push_back(e.face);
      }
    }
    first[run].push_back(int(across[run].size()));
  });
  TRegions R(n);
  int firstDegenerate = -1;
  for (std::size_t run = 0, k = 0; run < runs; ++run)
    for (std::size_t i = 0; i + 1 < first[run].size(); ++i, ++k) {
      const TSumiFace& s = Sumi[index.Group(int(k))][index.Index(int(k))];
      if (s.g == -2) {
        // All degenerate faces form one region of their own.
        if (firstDegenerate < 0) firstDegenerate = int(k);
        SumiGroupSet2(R, int(k), firstDegenerate);
        continue;
      }
      for (int j = first[run][i]; j < first[run][i + 1]; ++j) SumiGroupSet2(R, across[run][std::size_t(j)], int(k));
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
