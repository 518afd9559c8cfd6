#pragma once
// The geometry of the Sumi style: a signed weight for every edge of every face (open border,
// crease folding one way or the other, smooth joint) and the smooth region every face belongs to.
//
// Edges and regions connect across texture groups. Positions are compared with Dbl3DisSame; a
// face with two corners the same is degenerate.
#include <array>
#include <vector>

#include "model/model.h"

// One face: its region number g and the weights e of its three edges. g is -1 while unassigned
// and -2 for a degenerate face until SumiGroupGet numbers every face from 0. Edge i runs from
// corner i to corner NextCorner[i]. A weight is 0 for a smooth joint, +1 for an open border, in
// (0.5, 1] for a crease folding towards the normals' side and in [-1, -0.5) for one folding away
// from it.
struct TSumiFace {
  int g = 0;
  std::array<float, 3> e{};
};
// One row per texture group, one entry per face, in model order.
using TSumi = std::vector<std::vector<TSumiFace>>;

inline constexpr int NextCorner[3] = {1, 2, 0};

// Sizes Sumi to the model: one row of c zero entries per group.
void SumiInit(const TOBJStates& CS, TSumi& Sumi);

// True when two corners of F are the same.
bool SumiIsDegenerate(const TObjFace& F);

// Fills g (-1, or -2 for degenerate faces with weights 0) and e of every face; Sumi must be sized
// by SumiInit. A neighbour across edge P0 -> P1 is every edge of a non-degenerate face running
// the other way (P1 -> P0); faces whose normals meet at a cosine of at least SumiEdge are smooth.
// A crease weighs 1 - (0.5 / SumiEdge) d (at most 1) for its sharpest neighbour's cosine d, folds
// away from the normals winning; with SumiEdge 0 every crease weighs +-1.
void SumiEdgeGet(const TOBJStates& CS, TSumi& Sumi);

// Numbers the regions after SumiEdgeGet and returns their count R: faces joined across edges of
// weight exactly 0 (seen from either side) share a region, all degenerate faces form one region,
// and the regions are numbered 0 .. R - 1 in the order of their first face in the model.
int SumiGroupGet(const TOBJStates& CS, TSumi& Sumi);
