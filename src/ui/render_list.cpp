/*
 * Walks the scene tree depth first, carrying each node's accumulated matrix, opacity and
 * visibility, and sorts what it finds into opaque items, line vertices and translucent items. Only
 * TControl3D nodes change those three values; other nodes pass their parent's on. Lines are moved
 * into scene coordinates here, while meshes and planes keep their matrix for the renderer. The
 * camera matrices are set before the walk because EyeDepth needs View.
 */
#include "ui/render_list.h"

#include <algorithm>
#include <cmath>

QMatrix4x4 ToQMatrix(const TMatrix3D& m) {
  QMatrix4x4 q;
  std::copy(m.m, m.m + 16, q.data());
  return q;
}

namespace {

struct Walker {
  TRenderList& list;

  void AddLine(const QMatrix4x4& M, QVector3D a, QVector3D b, const float color[4]) {
    for (const QVector3D& p : {M.map(a), M.map(b)}) {
      // Each end point becomes one vertex, so every segment is two consecutive entries.
      TLineVertex v{{p.x(), p.y(), p.z()}, {color[0], color[1], color[2], color[3]}};
      list.Lines.push_back(v);
    }
  }

  static void PremultipliedColor(TAlphaColor c, float opacity, float out[4]) {
    // Opacity is folded into alpha before the colour is scaled: alpha 255 at opacity 0.5 gives a =
    // 0.5, and red 255 becomes 0.5.
    const float a = ColorA(c) / 255.0f * opacity;
    out[0] = ColorR(c) / 255.0f * a;
    out[1] = ColorG(c) / 255.0f * a;
    out[2] = ColorB(c) / 255.0f * a;
    out[3] = a;
  }

  void AddStrokeCube(const TStrokeCube& cube, const QMatrix4x4& M, float opacity) {
    float color[4];
    PremultipliedColor(cube.Color, opacity, color);
    // The 12 edges come four per axis, one for each sign pair of the other two half sizes.
    const float x = cube.Width / 2, y = cube.Height / 2, z = cube.Depth / 2;
    for (float sy : {-y, y})
      for (float sz : {-z, z}) AddLine(M, {-x, sy, sz}, {x, sy, sz}, color);
    for (float sx : {-x, x})
      for (float sz : {-z, z}) AddLine(M, {sx, -y, sz}, {sx, y, sz}, color);
    for (float sx : {-x, x})
      for (float sy : {-y, y}) AddLine(M, {sx, sy, -z}, {sx, sy, z}, color);
  }

  // Lines at k * Marks (k = -n .. n) as far as half the extent reaches.
  static int LinesEachSide(float half_extent, float marks) {
    // Zero, negative, NaN or infinite spacing and empty extents give no lines; the negated
    // comparisons also reject NaN.
    if (!(marks > 0) || !std::isfinite(marks) || !(half_extent > 0)) return 0;
    // Example: half width 5 and Marks 2 give n = 2, so lines fall at -4, -2, 0, 2 and 4.
    const double n = std::floor(double(half_extent) / marks);
    return int(std::min(n, double(kMaxGridLinesPerSide)));
  }

  void AddGrid(const TGrid3D& grid, const QMatrix4x4& M, float opacity) {
    float color[4];
    PremultipliedColor(grid.LineColor, opacity, color);
    const float hw = std::abs(grid.Width) / 2, hh = std::abs(grid.Height) / 2;
    const int nx = LinesEachSide(hw, grid.Marks);
    for (int k = -nx; k <= nx; ++k) AddLine(M, {k * grid.Marks, -hh, 0}, {k * grid.Marks, hh, 0}, color);
    const int ny = LinesEachSide(hh, grid.Marks);
    for (int k = -ny; k <= ny; ++k) AddLine(M, {-hw, k * grid.Marks, 0}, {hw, k * grid.Marks, 0}, color);
  }

  // View maps into an eye frame that looks along -z, so the origin's z is negated to give a
  // positive distance in front.
  float EyeDepth(const QMatrix4x4& M) const { return -list.View.map(M.map(QVector3D(0, 0, 0))).z(); }

  void AddSurface(const TControl3D& object, const QMatrix4x4& M, float opacity, bool translucent) {
    TRenderItem item{&object, M, opacity, EyeDepth(M)};
    (translucent ? list.Translucent : list.Opaque).push_back(item);
  }

  void Visit(const TFmxObject& object, const QMatrix4x4& parent, float parent_opacity, bool shown) {
    // Ids are recorded before any visibility test, so hidden objects keep their GPU copies.
    list.LiveIds.insert(object.Id());
    QMatrix4x4 M = parent;
    float opacity = parent_opacity;
    if (const auto* control = dynamic_cast<const TControl3D*>(&object)) {
      M = parent * ToQMatrix(control->LocalMatrix());
      opacity = parent_opacity * control->Opacity;
      shown = shown && control->Visible;
    }
    if (const auto* mesh = dynamic_cast<const TMesh*>(&object)) {
      if (mesh->MaterialSource) list.LiveIds.insert(mesh->MaterialSource->Id());
      // Fewer than three indices form no triangle; only meshes with opacity below 1 go to the
      // translucent list.
      if (shown && list.HasCamera && mesh->Data.IndexBuffer.Length() >= 3)
        AddSurface(*mesh, M, opacity, opacity < 1);
    } else if (const auto* plane = dynamic_cast<const TPlane*>(&object)) {
      if (plane->MaterialSource) list.LiveIds.insert(plane->MaterialSource->Id());
      if (shown && list.HasCamera) {
        QMatrix4x4 sized = M;
        sized.scale(plane->Width, plane->Height, 1);
        // Planes always sort as translucent, whatever their opacity.
        AddSurface(*plane, sized, opacity, true);
      }
    } else if (shown && list.HasCamera) {
      if (const auto* cube = dynamic_cast<const TStrokeCube*>(&object)) {
        AddStrokeCube(*cube, M, opacity);
      } else if (const auto* grid = dynamic_cast<const TGrid3D*>(&object)) {
        AddGrid(*grid, M, opacity);
      } else if (const auto* light = dynamic_cast<const TLight*>(&object); light && !list.HasLight) {
        // mapVector ignores translation, so only the rotation and scale of the light's local +z
        // axis give its direction.
        const QVector3D axis = M.mapVector(QVector3D(0, 0, 1));
        if (axis.lengthSquared() > 0) {
          list.HasLight = true;
          list.LightDirection = axis.normalized();
          list.LightColor = QVector3D(ColorR(light->Color), ColorG(light->Color), ColorB(light->Color)) / 255.0f;
        }
      }
    }
    // Children are visited even under a hidden parent, so their Ids stay live, while shown stays
    // false for all of them.
    for (const auto& child : object.Children()) Visit(*child, M, opacity, shown);
  }
};

}  // namespace

TRenderList BuildRenderList(const TFmxObject& root, const TCamera* camera, float aspect) {
  TRenderList list;
  if (camera) {
    const QMatrix4x4 C = ToQMatrix(camera->AbsoluteMatrix());
    bool invertible = false;
    // A singular camera matrix leaves HasCamera false, so only LiveIds gets filled.
    const QMatrix4x4 inverse = C.inverted(&invertible);
    if (invertible) {
      list.HasCamera = true;
      // The camera's own frame has y down and looks along +z; OpenGL's eye frame has y up and
      // looks along -z: a half turn about x.
      QMatrix4x4 flip;
      flip.scale(1, -1, -1);
      list.View = flip * inverse;
      // A non-positive aspect falls back to 1.
      list.Projection.perspective(camera->AngleOfView, aspect > 0 ? aspect : 1, kNearPlane, kFarPlane);
      list.EyePosition = C.map(QVector3D(0, 0, 0));
    }
  }
  Walker walker{list};
  walker.Visit(root, QMatrix4x4(), 1.0f, true);
  // Farthest first; the stable sort keeps tree order among equal depths.
  std::stable_sort(list.Translucent.begin(), list.Translucent.end(),
                   [](const TRenderItem& a, const TRenderItem& b) { return a.EyeDepth > b.EyeDepth; });
  return list;
}
