#pragma once
// Small models and clean process-wide state for the bake core tests.
#include <gtest/gtest.h>

#include <vector>

#include "bake/depth_map.h"
#include "bake/sources.h"
#include "bake/texture_set.h"
#include "model/model.h"
#include "settings/settings.h"

// Every test starts and ends with default settings, no textures and no depth-map globals.
class BakeCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    ResetSettingsToDefaults();
    RegCheck();
    TxFree();
    DepthMapFree();
    DepthNormals.clear();
    for (Bitmap& b : SourceBitmaps) b.SetSize(0, 0);
    TxOfZmInitAll();
  }
};

inline TObjFace MakeFace(const TDbl3D& v0, const TDbl3D& v1, const TDbl3D& v2, const TDbl2D& t0 = {0, 0},
                         const TDbl2D& t1 = {1, 0}, const TDbl2D& t2 = {0, 1}) {
  TObjFace f{};
  f.v = {v0, v1, v2};
  f.t = {t0, t1, t2};
  return f;
}

// A model of the given groups, with face normals.
inline TOBJStates MakeModel(const std::vector<std::vector<TObjFace>>& groups) {
  TOBJStates S;
  S.Count = int(groups.size());
  S.CS.resize(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    S.CS[g].name = "g";
    S.CS[g].f = groups[g];
    S.CS[g].c = int(groups[g].size());
  }
  CSFNSet0(S);
  return S;
}
