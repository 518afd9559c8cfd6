#pragma once
// The 3D scene objects of the viewport as plain data: dummies, camera, light, meshes with their
// material sources, wire cubes, grids and planes. Nothing here touches OpenGL; the renderer reads
// these objects and draws them (gl_renderer.h).
//
// Coordinates are the viewport's: x to the right, y down, z away from the viewer at the start
// (a right-handed frame). Angles are in degrees. Every object is owned by its parent (RAII): freeing
// an object frees its children, and an object is freed only through its parent (RemoveChild) or
// with the whole tree.
//
// Changes are not observed: whoever changes the scene asks the viewport to repaint. Mesh data and
// textures carry a version that EndUpdate / SetTexture advance, so the renderer uploads each change
// once. User-interface thread only.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"

struct TPoint3D {
  float X = 0;
  float Y = 0;
  float Z = 0;
};

// A 4 x 4 matrix of floats, column-major (m[column * 4 + row]), acting on column vectors.
struct TMatrix3D {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float At(int row, int column) const { return m[column * 4 + row]; }
  float& At(int row, int column) { return m[column * 4 + row]; }
};
TMatrix3D operator*(const TMatrix3D& a, const TMatrix3D& b);
// The matrix times the point (x, y, z, 1), without perspective division.
TPoint3D TransformPoint(const TMatrix3D& M, const TPoint3D& p);
// The matrix's upper 3 x 3 part times the vector.
TPoint3D TransformVector(const TMatrix3D& M, const TPoint3D& v);

// Anything that lives in the object tree: 3D controls and material sources.
class TFmxObject {
 public:
  TFmxObject();
  virtual ~TFmxObject();
  TFmxObject(const TFmxObject&) = delete;
  TFmxObject& operator=(const TFmxObject&) = delete;

  // Creates a child owned by and parented to this object.
  template <class T, class... Args>
  T* AddNew(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = child.get();
    Adopt(std::move(child));
    return raw;
  }
  // Frees a child of this object (and its children); a pointer that is not a child is ignored.
  void RemoveChild(TFmxObject* child);

  TFmxObject* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<TFmxObject>>& Children() const { return children_; }
  // Unique for the program's run, never reused: caches keyed by it never confuse a freed object
  // with a new one at the same address.
  std::uint64_t Id() const { return id_; }

 private:
  void Adopt(std::unique_ptr<TFmxObject> child);
  TFmxObject* parent_ = nullptr;
  std::vector<std::unique_ptr<TFmxObject>> children_;
  std::uint64_t id_;
};

// A texture holder that meshes and planes draw with.
class TMaterialSource : public TFmxObject {
 public:
  // Copies bmp (straight R, G, B, A bytes) as the texture; a 0 x 0 bitmap means none.
  void SetTexture(const Bitmap& bmp);
  void SetTexture(Bitmap&& bmp);
  const Bitmap& Texture() const { return texture_; }
  std::uint64_t TextureVersion() const { return texture_version_; }

 private:
  Bitmap texture_;
  std::uint64_t texture_version_ = 1;
};

// Lit material: the texture (white without one) under ambient, diffuse and specular light.
class TLightMaterialSource final : public TMaterialSource {
 public:
  TAlphaColor Ambient = 0xFF202020;
  TAlphaColor Diffuse = 0xFFFFFFFF;
  TAlphaColor Emissive = 0x00000000;
  TAlphaColor Specular = 0xFF606060;
  int Shininess = 30;
};

// Unlit material: the texture as it stands ("full bright").
class TTextureMaterialSource final : public TMaterialSource {};

// An object with a place in 3D: position, rotation (about X, then Y, then Z, each about the
// parent's axes), scale, and a size for the shapes that have one.
class TControl3D : public TFmxObject {
 public:
  TPoint3D Position;
  TPoint3D RotationAngle;
  TPoint3D Scale{1, 1, 1};
  float Width = 1;
  float Height = 1;
  float Depth = 1;
  bool Visible = true;
  bool HitTest = true;
  float Opacity = 1;
  // Drawn from both sides (otherwise faces seen from behind are culled: a mesh face is seen from
  // the front when its corners run clockwise on screen). A mirroring transform (a negative scale
  // or size) mirrors the faces but keeps their sides.
  bool TwoSide = false;

  // Parent coordinates := LocalMatrix * local coordinates (scale, then rotation, then position).
  TMatrix3D LocalMatrix() const;
  // Scene coordinates := AbsoluteMatrix * local coordinates.
  TMatrix3D AbsoluteMatrix() const;
  TPoint3D AbsolutePosition() const;
};

class TDummy final : public TControl3D {};

// Looks along its own +z axis with its own -y axis up.
class TCamera final : public TControl3D {
 public:
  float AngleOfView = 45;  // vertical, in degrees
};

// A directional light: its rays travel along its own -z axis, so it lights surfaces that face its
// own +z direction, whatever its position.
class TLight final : public TControl3D {
 public:
  TAlphaColor Color = 0xFFFFFFFF;
};

struct TMeshVertex {
  float Position[3];
  float TexCoord0[2];
  float Normal[3];
};

// Triangle list indices, 16 or 32 bits wide as the format says.
class TIndexBuffer {
 public:
  enum class TIndexFormat { UInt16, UInt32 };
  // Sets the length; the format becomes 32-bit when 16 bits cannot address `vertex_count`
  // vertices. New entries are 0.
  void SetLength(std::size_t length, std::size_t vertex_count);
  std::size_t Length() const;
  TIndexFormat Format() const { return format_; }
  std::uint32_t Get(std::size_t i) const;
  void Set(std::size_t i, std::uint32_t index);  // throws std::out_of_range past the length
  const void* Data() const;

 private:
  TIndexFormat format_ = TIndexFormat::UInt16;
  std::vector<std::uint16_t> indices16_;
  std::vector<std::uint32_t> indices32_;
};

struct TMeshData {
  std::vector<TMeshVertex> VertexBuffer;
  TIndexBuffer IndexBuffer;
  void Clear();
};

// A triangle's front is the side from which its corners run clockwise on screen; its vertex
// normals point to its back (the model's faces arrive so from viewport_meshes.h).
class TMesh final : public TControl3D {
 public:
  TMeshData Data;
  TMaterialSource* MaterialSource = nullptr;  // not owned
  // Changes to Data between BeginUpdate and EndUpdate reach the renderer at EndUpdate.
  void BeginUpdate() { ++update_depth_; }
  void EndUpdate();
  std::uint64_t DataVersion() const { return data_version_; }

 private:
  int update_depth_ = 0;
  std::uint64_t data_version_ = 1;
};

// The twelve edges of a Width x Height x Depth box centred on the origin.
class TStrokeCube final : public TControl3D {
 public:
  TAlphaColor Color = 0xFFFFFFFF;
};

// Lines in the local x-y plane over Width x Height, centred on the origin, every Marks units
// from the centre outwards (the centre lines included).
class TGrid3D final : public TControl3D {
 public:
  float Marks = 1;
  float Frequency = 1;
  TAlphaColor LineColor = 0xFF000000;
};

// A Width x Height rectangle in the local x-y plane facing -z, textured with the whole of its
// material's texture (first column at -Width / 2, first row at -Height / 2), drawn with its
// Opacity. A negative Width or Height mirrors the picture; the rectangle still faces -z.
class TPlane final : public TControl3D {
 public:
  TMaterialSource* MaterialSource = nullptr;  // not owned
};
