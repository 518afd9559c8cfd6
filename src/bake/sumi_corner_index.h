#pragma once
// An index of the corners of a model's non-degenerate faces by position, so that the faces sharing
// an edge are found without scanning the whole model for every edge.
//
// Its answers are exactly those of testing every face with Dbl3DisSame: the index only narrows
// the candidates to a grid cell and its neighbours (the cells are wider than the tolerance), and
// every candidate is confirmed with Dbl3DisSame. Corners with a coordinate that is not finite
// match nothing under Dbl3DisSame and are left out.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "bake/sumi_edges.h"
#include "model/model.h"

class TSumiCornerIndex {
 public:
  // Indexes the faces whose Sumi entry is not marked degenerate (g = -2). CS and Sumi must outlive
  // the index and keep their shape.
  TSumiCornerIndex(const TOBJStates& CS, const TSumi& Sumi);

  // A neighbour edge of the edge P0 -> P1: edge a (corner a to NextCorner[a]) of the face with
  // running number face, running the other way.
  struct Edge {
    int face;
    int a;
  };
  // Every neighbour edge, in model order (running face number, then a). out is cleared first.
  void ReverseEdges(const TDbl3D& P0, const TDbl3D& P1, std::vector<Edge>& out) const;

  // The face with running number k (group 0's faces first) and its place in the model.
  const TObjFace& Face(int k) const { return *faces_[k]; }
  int Group(int k) const { return group_[k]; }
  int Index(int k) const { return index_[k]; }
  int FaceCount() const { return int(faces_.size()); }

 private:
  struct Cell {
    double x, y, z;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const;
  };
  static Cell CellOf(const TDbl3D& p);

  std::vector<const TObjFace*> faces_;
  std::vector<int> group_;
  std::vector<int> index_;
  // Corners are numbered running face number * 3 + corner. Per cell the first corner in it, and
  // per corner the next one in the same cell (-1 at the end): lists in model order.
  std::unordered_map<Cell, int, CellHash> head_;
  std::vector<int> next_;
};
