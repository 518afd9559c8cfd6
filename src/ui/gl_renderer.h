#pragma once
// Draws a scene (scene.h) with OpenGL 3.3 core into the current framebuffer.
//
// - Lit meshes (TLightMaterialSource): one directional light (render_list.h) with ambient,
//   diffuse and Blinn-Phong specular terms and the emissive colour, all over the texture:
//   colour = emissive + texture x (ambient + diffuse x light x max(N.L, 0))
//            + specular x light x max(N.H, 0)^shininess (only where N.L > 0).
//   Without a light only the ambient and emissive terms remain.
// - Unlit meshes (TTextureMaterialSource) show the texture as it stands; a mesh without a
//   material draws as lit with the default light material.
// - Mesh data is drawn as it stands (no fitting to Width, Height, Depth). Faces whose corners run
//   clockwise on screen are front faces, and back faces are culled unless TwoSide; vertex normals
//   point to the back of their faces, as the model's do after the viewport mapping
//   (viewport_meshes.h), so the front's normal for lighting is the opposite.
// - Planes: a quad facing their own -z, textured with the whole texture (first row at -Height/2).
// - Textures come as straight R, G, B, A and are premultiplied as they are uploaded; a 0 x 0
//   texture draws as white; repeat wrap, linear filtering; textures larger than the driver allows
//   are scaled down first.
// - Blending is premultiplied (one, one minus source alpha), with the object's opacity.
//
// GPU copies: mesh buffers and textures are kept per object Id and uploaded again only when
// TMesh::DataVersion or TMaterialSource::TextureVersion changes; those whose objects have left the
// scene are freed at the next Render. A mesh whose indices point past its vertices is not drawn.
//
// Every call needs the same OpenGL context current (on the user-interface thread).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/color.h"
#include "ui/scene.h"

class TGLRenderer {
 public:
  TGLRenderer();
  ~TGLRenderer();  // frees nothing on the GPU: call Release first, with the context current
  TGLRenderer(const TGLRenderer&) = delete;
  TGLRenderer& operator=(const TGLRenderer&) = delete;

  // Loads the OpenGL functions and builds the shaders; false with Error() when the context cannot.
  bool Initialize();
  const std::string& Error() const;
  // The largest texture side the driver takes (GL_MAX_TEXTURE_SIZE, at least 64), as read by
  // Initialize; 0 before it succeeded or after Release.
  int MaxTextureSize() const;

  // Clears the framebuffer (width x height pixels) to background and draws the tree under root as
  // camera sees it; without a camera only the background.
  void Render(const TFmxObject& root, const TCamera* camera, TAlphaColor background, int width,
              int height);

  // Frees every GPU object.
  void Release();

  struct TStats {
    std::uint64_t TextureUploads = 0;
    std::uint64_t MeshUploads = 0;
    std::size_t CachedTextures = 0;
    std::size_t CachedMeshes = 0;
  };
  TStats Stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
