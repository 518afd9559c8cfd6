#include "bake/sumi_edges.h"

#include "bake/sumi_corner_index.h"
#include "platform/thread_pool.h"
#include "settings/settings.h"

namespace {

// The running counts of the edge being weighed.
struct TEdgeCounts {
  int nA = 0;       // creases folding towards the normals' side
  int nB = 0;       // creases folding away from it (a neighbour folded fully back included)
  int nSmooth = 0;  // smooth neighbours
  double minA = 0;  // smallest cosine of each kind of crease
  double minB = 0;
};

// Files neighbour normal N2 of the edge with direction Dir of a face with normal N.
void SumiEdgeGet2(TEdgeCounts& st, const TDbl3D& N, const TDbl3D& N2, const TDbl3D& Dir) {
  const double d = Dbl3DDot(N, N2);
  if (d >= double(SumiEdge)) {
    st.nSmooth += 1;
    return;
  }
  TDbl3D C;
  Dbl3DCross(N, N2, C);
  Dbl3DNormalize(C, C);
  if (Dbl3DisSame(C, Dir)) {
    st.nA += 1;
    if (d < st.minA) st.minA = d;
  } else {
    st.nB += 1;
    if (d < st.minB) st.minB = d;
  }
}

// Magnitude of a crease whose sharpest neighbour meets at cosine m. The factor 0.5 / SumiEdge has
// no value at SumiEdge 0, where only neighbours with a negative cosine are creases: there the
// limit, 1, is taken.
double CreaseWeight(double m) {
  if (!(SumiEdge > 0)) return 1;
  const double w = 1 - (0.5 / double(SumiEdge)) * m;
  return w < 1 ? w : 1;
}

// The weight of edge P0 -> P1 of a face with unit normal N.
float SumiEdgeGet1(const TSumiCornerIndex& index, std::vector<TSumiCornerIndex::Edge>& found,
                   const TDbl3D& P0, const TDbl3D& P1, const TDbl3D& N) {
  TEdgeCounts st;
  st.minA = SumiEdge;
  st.minB = SumiEdge;
  TDbl3D Dir;
  Dbl3DSub(P1, P0, Dir);
  Dbl3DNormalize(Dir, Dir);
  index.ReverseEdges(P0, P1, found);
  for (const auto& e : found) SumiEdgeGet2(st, N, index.Face(e.face).np, Dir);
  if (st.nA + st.nB + st.nSmooth == 0) return 1;
  if (st.nB > 0) return float(-CreaseWeight(st.minB));
  if (st.nA > 0) return float(CreaseWeight(st.minA));
  return 0;
}

}  // namespace

void SumiInit(const TOBJStates& CS, TSumi& Sumi) {
  Sumi.assign(CS.Count, {});
  for (int g = 0; g < CS.Count; ++g) Sumi[g].assign(CS.CS[g].c, TSumiFace{});
}

bool SumiIsDegenerate(const TObjFace& F) {
  return Dbl3DisSame(F.v[0], F.v[1]) || Dbl3DisSame(F.v[1], F.v[2]) || Dbl3DisSame(F.v[2], F.v[0]);
}

void SumiEdgeGet(const TOBJStates& CS, TSumi& Sumi) {
  for (int g = 0; g < CS.Count; ++g)
    for (int k = 0; k < CS.CS[g].c; ++k) {
      TSumiFace& s = Sumi[g][k];
      s.g = SumiIsDegenerate(CS.CS[g].f[k]) ? -2 : -1;
      s.e = {0, 0, 0};
    }
  const TSumiCornerIndex index(CS, Sumi);
  // Each face weighs its own edges: runs of faces on the pool threads.
  const std::size_t n = std::size_t(index.FaceCount());
  const std::size_t runs = (n + 2047) / 2048;
  ParallelFor(runs, [&](std::size_t run) {
    std::vector<TSumiCornerIndex::Edge> found;
    for (std::size_t k = PartBegin(n, runs, run); k < PartBegin(n, runs, run + 1); ++k) {
      TSumiFace& s = Sumi[index.Group(int(k))][index.Index(int(k))];
      if (s.g == -2) continue;
      const TObjFace& F = index.Face(int(k));
      for (int i = 0; i < 3; ++i) s.e[i] = SumiEdgeGet1(index, found, F.v[i], F.v[NextCorner[i]], F.np);
    }
  });
}
