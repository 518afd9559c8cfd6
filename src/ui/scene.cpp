/*
 * Implements the scene's matrix math, unique object ids, the parent-owned object tree, versioned
 * textures and mesh data, and index storage that is either 16 or 32 bits wide. LocalMatrix builds
 * a control's placement from its scale, axis rotations and position, and AbsoluteMatrix chains the
 * placements of its 3D ancestors. Versions only increase, so a reader that keeps the last version
 * it saw can tell when something changed.
 */
#include "ui/scene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

TMatrix3D operator*(const TMatrix3D& a, const TMatrix3D& b) {
  TMatrix3D r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.At(row, k) * b.At(k, col);
      r.At(row, col) = s;
    }
  return r;
}

TPoint3D TransformPoint(const TMatrix3D& M, const TPoint3D& p) {
  return {M.At(0, 0) * p.X + M.At(0, 1) * p.Y + M.At(0, 2) * p.Z + M.At(0, 3),
          M.At(1, 0) * p.X + M.At(1, 1) * p.Y + M.At(1, 2) * p.Z + M.At(1, 3),
          M.At(2, 0) * p.X + M.At(2, 1) * p.Y + M.At(2, 2) * p.Z + M.At(2, 3)};
}

TPoint3D TransformVector(const TMatrix3D& M, const TPoint3D& v) {
  // The fourth column is left out, so directions and normals turn and scale but do not move.
  return {M.At(0, 0) * v.X + M.At(0, 1) * v.Y + M.At(0, 2) * v.Z,
          M.At(1, 0) * v.X + M.At(1, 1) * v.Y + M.At(1, 2) * v.Z,
          M.At(2, 0) * v.X + M.At(2, 1) * v.Y + M.At(2, 2) * v.Z};
}

namespace {

std::uint64_t NextObjectId() {
  static std::atomic<std::uint64_t> next{1};
  // Relaxed ordering is enough because ids only need to be unique, not ordered against other
  // memory; the first id is 1.
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Rotation about one axis (0 x, 1 y, 2 z) by degrees, right-handed.
TMatrix3D AxisRotation(int axis, float degrees) {
  TMatrix3D r;
  // Zero degrees skips the trigonometry and returns the exact identity.
  if (degrees == 0) return r;
  const double a = double(degrees) * 3.14159265358979323846 / 180.0;
  const float c = float(std::cos(a));
  const float s = float(std::sin(a));
  // i and j are the other two axes in cyclic order (x: y, z; y: z, x; z: x, y), which keeps each
  // rotation right-handed; about y, for example, the x axis turns towards -z.
  const int i = (axis + 1) % 3;
  const int j = (axis + 2) % 3;
  r.At(i, i) = c;
  r.At(i, j) = -s;
  r.At(j, i) = s;
  r.At(j, j) = c;
  return r;
}

}  // namespace

TFmxObject::TFmxObject() : id_(NextObjectId()) {}

TFmxObject::~TFmxObject() {
  // Children first, youngest first, so none outlives what it may point to.
  while (!children_.empty()) children_.pop_back();
}

void TFmxObject::Adopt(std::unique_ptr<TFmxObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void TFmxObject::RemoveChild(TFmxObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const std::unique_ptr<TFmxObject>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // The child is moved out first, so it and its subtree are freed only after it has left
  // children_.
  std::unique_ptr<TFmxObject> doomed = std::move(*it);
  children_.erase(it);
}

void TMaterialSource::SetTexture(const Bitmap& bmp) {
  texture_.Assign(bmp);
  ++texture_version_;
}

void TMaterialSource::SetTexture(Bitmap&& bmp) {
  texture_ = std::move(bmp);
  ++texture_version_;
}

TMatrix3D TControl3D::LocalMatrix() const {
  TMatrix3D scale;
  scale.At(0, 0) = Scale.X;
  scale.At(1, 1) = Scale.Y;
  scale.At(2, 2) = Scale.Z;
  // About X first, then Y, then Z.
  TMatrix3D m = AxisRotation(2, RotationAngle.Z) * AxisRotation(1, RotationAngle.Y) *
                AxisRotation(0, RotationAngle.X) * scale;
  // Writing the translation into column 3 equals applying it after scale and rotation, because
  // their product's last column is still (0, 0, 0, 1).
  m.At(0, 3) = Position.X;
  m.At(1, 3) = Position.Y;
  m.At(2, 3) = Position.Z;
  return m;
}

TMatrix3D TControl3D::AbsoluteMatrix() const {
  TMatrix3D m = LocalMatrix();
  // Each 3D ancestor's matrix multiplies from the left, nearest ancestor first; ancestors that are
  // not 3D controls add nothing.
  for (const TFmxObject* p = Parent(); p; p = p->Parent())
    if (const auto* c = dynamic_cast<const TControl3D*>(p)) m = c->LocalMatrix() * m;
  return m;
}

TPoint3D TControl3D::AbsolutePosition() const { return TransformPoint(AbsoluteMatrix(), {0, 0, 0}); }

void TIndexBuffer::SetLength(std::size_t length, std::size_t vertex_count) {
  // 16 bits address 65536 vertices (indices 0 to 65535), so a count of 65536 stays 16-bit and
  // 65537 switches to 32-bit.
  const bool wide = vertex_count > std::size_t(std::numeric_limits<std::uint16_t>::max()) + 1;
  format_ = wide ? TIndexFormat::UInt32 : TIndexFormat::UInt16;
  if (wide) {
    indices16_.clear();
    indices32_.assign(length, 0);
  } else {
    indices32_.clear();
    indices16_.assign(length, 0);
  }
}

std::size_t TIndexBuffer::Length() const {
  return format_ == TIndexFormat::UInt32 ? indices32_.size() : indices16_.size();
}

std::uint32_t TIndexBuffer::Get(std::size_t i) const {
  return format_ == TIndexFormat::UInt32 ? indices32_.at(i) : indices16_.at(i);
}

void TIndexBuffer::Set(std::size_t i, std::uint32_t index) {
  if (format_ == TIndexFormat::UInt32)
    indices32_.at(i) = index;
  else
    indices16_.at(i) = std::uint16_t(index);
}

const void* TIndexBuffer::Data() const {
  return format_ == TIndexFormat::UInt32 ? static_cast<const void*>(indices32_.data())
                                         : static_cast<const void*>(indices16_.data());
}

void TMeshData::Clear() {
  VertexBuffer.clear();
  // Also returns the index format to 16-bit.
  IndexBuffer.SetLength(0, 0);
}

void TMesh::EndUpdate() {
  // Only the outermost EndUpdate advances the version; one without a matching BeginUpdate leaves
  // the depth at 0 and still advances it.
  if (update_depth_ > 0) --update_depth_;
  if (update_depth_ == 0) ++data_version_;
}
