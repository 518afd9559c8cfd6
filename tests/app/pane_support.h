#pragma once
// A clean source pane for the pane tests: default settings, the pane's bitmaps created, a known
// view (zoom 200, no scroll) and an image control of 400 x 300 whose centre is (200, 150).
#include <gtest/gtest.h>

#include <vector>

#include "app/source_pane.h"
#include "bake/depth_map.h"
#include "bake/sources.h"
#include "model/model.h"
#include "settings/settings.h"
#include "ui/image_control.h"

class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    VeBmpCreate();
    VeBmpZoomSet();
    VeBmpDefaultPos();
    VeBmpDefaultZoom();
    PaneZoomX = PaneZoomY = 200;
    Image.resize(400, 300);
    PaneCenterX = 200;
    PaneCenterY = 150;
  }
  void TearDown() override {
    VeBmpFree();
    Clean();
  }
  static void Clean() {
    ResetSettingsToDefaults();
    RegCheck();
    DepthMapFree();
    DepthNormals.clear();
    ActiveHandle = -1;
    PaneScrollX = PaneScrollY = 0;
    PaneWheelCount = 0;
  }
  // Makes d the current view direction, as the side buttons do.
  static void SetDirection(int d) {
    VeDir = d;
    CurrentViewDirection = ViewDirectionTable[d];
  }

  TImageControl Image;
};

// The model point of the current direction's view plane point (u, v) at w along the viewing
// axis, w > 0 towards the viewer. The silhouette cell of that point has the depth 128 w + 127.
inline TDbl3D ModelPointAt(double u, double v, double w) {
  const TViewDirection& d = CurrentViewDirection;
  TDbl3D p = {0, 0, 0};
  p[d.Axis[0]] = u * d.Sign[0];
  p[d.Axis[1]] = v * d.Sign[1];
  p[d.Axis[2]] = w * d.Sign[2];
  return p;
}

// A rectangle from (u0, v0) to (u1, v1) on the current view plane at w, as triangles of both
// windings, so that it is seen from the front whatever the face-normal convention.
inline void AddViewRect(std::vector<TObjFace>& faces, double u0, double v0, double u1, double v1,
                        double w) {
  const TDbl3D a = ModelPointAt(u0, v0, w), b = ModelPointAt(u1, v0, w),
               c = ModelPointAt(u1, v1, w), d = ModelPointAt(u0, v1, w);
  for (const T3Dbl3D& t : {T3Dbl3D{a, b, c}, T3Dbl3D{a, c, d}, T3Dbl3D{a, c, b}, T3Dbl3D{a, d, c}}) {
    TObjFace f{};
    f.v = t;
    faces.push_back(f);
  }
}

inline TOBJStates ModelOf(const std::vector<TObjFace>& faces) {
  TOBJStates S;
  S.Count = 1;
  S.CS.resize(1);
  S.CS[0].name = "g";
  S.CS[0].f = faces;
  S.CS[0].c = int(faces.size());
  CSFNSet0(S);
  return S;
}
