/*
 * Draws a scene tree with OpenGL 3.3 core. BuildRenderList turns the root and camera into
 * matrices, one light, and lists of opaque items, translucent items and coloured line vertices;
 * Render draws them in that order. Impl caches GPU buffers for each mesh and a texture for each
 * material source, keyed by their ids and uploaded again only when their version changes. After
 * each frame's list is built, FreeGone drops every entry whose id is absent from the live set.
 * Initialize must succeed before Render draws anything; Release frees every GL object and allows a
 * later Initialize. Colour is premultiplied throughout, from the texture upload to the blending.
 */
#include "ui/gl_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QOpenGLFunctions_3_3_Core>

#include "platform/premultiply.h"
#include "ui/render_list.h"

namespace {

// World-space position goes to the fragment shader for the eye vector; the same point times the
// view-projection gives the clip position.
const char* const kSurfaceVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vPosition;
out vec2 vTexCoord;
out vec3 vNormal;
void main() {
  vec4 p = uModel * vec4(aPosition, 1.0);
  vPosition = p.xyz;
  vTexCoord = aTexCoord;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * p;
}
)";

// An unlit material shows the texture scaled by opacity. A lit one adds diffuse and half-vector
// specular terms from one directional light to the ambient. Emissive and specular are scaled by
// alpha, and the colour is capped at alpha, so the result stays valid premultiplied colour. The
// max with 1e-6 keeps pow away from a zero or negative base, which GLSL leaves undefined.
const char* const kSurfaceFragmentShader = R"(#version 330 core
in vec3 vPosition;
in vec2 vTexCoord;
in vec3 vNormal;
uniform sampler2D uTexture;
uniform bool uLit;
uniform bool uHasLight;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uEye;
uniform vec3 uAmbient;
uniform vec3 uDiffuse;
uniform vec3 uSpecular;
uniform vec3 uEmissive;
uniform float uShininess;
uniform float uOpacity;
out vec4 fragColor;
void main() {
  vec4 tex = texture(uTexture, vTexCoord);  // premultiplied
  if (!uLit) {
    fragColor = tex * uOpacity;
    return;
  }
  vec3 light = uAmbient;
  vec3 specular = vec3(0.0);
  if (uHasLight) {
    // Normals point to the back of their faces: the front's normal is the opposite.
    float len = length(vNormal);
    vec3 n = len > 0.0 ? -vNormal / len : vec3(0.0);
    if (!gl_FrontFacing) n = -n;
    float ndl = dot(n, uLightDirection);
    if (ndl > 0.0) {
      light += uDiffuse * uLightColor * ndl;
      vec3 h = normalize(uLightDirection + normalize(uEye - vPosition));
      specular = uSpecular * uLightColor * pow(max(dot(n, h), 1e-6), uShininess);
    }
  }
  vec3 rgb = tex.rgb * light + (uEmissive + specular) * tex.a;
  fragColor = vec4(min(rgb, vec3(tex.a)), tex.a) * uOpacity;
}
)";

// Lines carry a colour for each vertex and are given in world coordinates, so there is no model
// matrix.
const char* const kLineVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kLineFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Scales channels from 0 to 255 down to 0 to 1 for the shader's vec3 uniforms; alpha is dropped.
QVector3D Rgb(TAlphaColor c) { return QVector3D(ColorR(c), ColorG(c), ColorB(c)) / 255.0f; }

// The plane's quad, facing -z as meshes face: clockwise as seen from there, its normal to the
// back; first texture row at -y.
const TMeshVertex kQuad[6] = {
    {{-0.5f, -0.5f, 0}, {0, 0}, {0, 0, 1}}, {{0.5f, -0.5f, 0}, {1, 0}, {0, 0, 1}},
    {{0.5f, 0.5f, 0}, {1, 1}, {0, 0, 1}},   {{-0.5f, -0.5f, 0}, {0, 0}, {0, 0, 1}},
    {{0.5f, 0.5f, 0}, {1, 1}, {0, 0, 1}},   {{-0.5f, 0.5f, 0}, {0, 1}, {0, 0, 1}},
};

}  // namespace

// Holds every GL object and cache the renderer owns; functions and initialized let Initialize and
// Release be called again without redoing or repeating work.
struct TGLRenderer::Impl {
  QOpenGLFunctions_3_3_Core gl;
  // Kept apart from initialized, since Release does not clear it; a later Initialize then skips
  // loading the function pointers again.
  bool functions = false;  // gl is loaded
  bool initialized = false;
  // Text of the last failure, for Error; a later success does not clear it.
  std::string error;
  TStats stats;

  struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;
    // Locations are looked up once after linking; a name missing from that list gives -1, which
    // GL's uniform calls ignore.
    GLint At(const char* name) const {
      auto it = uniforms.find(name);
      return it == uniforms.end() ? -1 : it->second;
    }
  };
  Program surface, lines;

  struct MeshBuffers {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::uint64_t version = 0;
    GLsizei count = 0;  // indices drawn; 0 when the data is unusable
    GLenum type = GL_UNSIGNED_SHORT;
  };
  // Keyed by the mesh's Id; each entry owns its vertex array and both buffers until FreeGone or
  // Release deletes them.
  std::unordered_map<std::uint64_t, MeshBuffers> meshes;

  struct Texture {
    GLuint id = 0;  // 0: the texture is empty, drawn white
    std::uint64_t version = 0;
    int width = 0, height = 0;  // of the storage on the GPU
  };
  // Keyed by the material source's Id, checked against the same live set as the meshes.
  std::unordered_map<std::uint64_t, Texture> textures;

  GLuint white = 0;
  GLuint quad_vao = 0, quad_vbo = 0;
  GLuint line_vao = 0, line_vbo = 0;
  // Queried in Initialize and kept at 64 or more; bitmaps larger than this are scaled down to fit
  // when uploaded.
  GLint max_texture_size = 0;

  // Returns 0 on failure, with the compiler log kept in error.
  GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = gl.glCreateShader(kind);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      // sizeof log - 1 leaves the zeroed last byte in place as a terminator.
      gl.glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
      error = std::string("shader: ") + log;
      gl.glDeleteShader(shader);
      return 0;
    }
    return shader;
  }

  bool Link(Program& p, const char* vertex, const char* fragment,
            std::initializer_list<const char*> uniform_names) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    // The fragment shader is compiled only after the vertex shader succeeded, so error holds the
    // first failure.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment) : 0;
    if (!fs) {
      if (vs) gl.glDeleteShader(vs);
      return false;
    }
    p.id = gl.glCreateProgram();
    gl.glAttachShader(p.id, vs);
    gl.glAttachShader(p.id, fs);
    gl.glLinkProgram(p.id);
    // Once attached, the shaders may be deleted: the program keeps them until it is deleted
    // itself.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    // On a failed link p.id stays set; Initialize then calls Release, which deletes the program.
    if (!ok) {
      char log[1024] = {};
      gl.glGetProgramInfoLog(p.id, sizeof log - 1, nullptr, log);
      error = std::string("shader program: ") + log;
      return false;
    }
    for (const char* name : uniform_names) p.uniforms[name] = gl.glGetUniformLocation(p.id, name);
    return true;
  }

  // Attribute layout of TMeshVertex on the bound array buffer.
  void MeshAttributes() {
    // Attributes 0, 1 and 2 match aPosition, aTexCoord and aNormal in the surface vertex shader.
    const auto stride = GLsizei(sizeof(TMeshVertex));
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(TMeshVertex, Position)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(TMeshVertex, TexCoord0)));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(TMeshVertex, Normal)));
  }

  // The white 1 x 1 texture stands in for a missing or empty texture, so the shader always samples
  // something and the colour then comes from the material alone.
  void CreateFixedObjects() {
    const std::uint8_t white_pixel[4] = {255, 255, 255, 255};
    gl.glGenTextures(1, &white);
    gl.glBindTexture(GL_TEXTURE_2D, white);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white_pixel);
    SetSampling();

    gl.glGenVertexArrays(1, &quad_vao);
    gl.glBindVertexArray(quad_vao);
    gl.glGenBuffers(1, &quad_vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    MeshAttributes();

    // The line buffer gets no data here; DrawLines fills it again each frame.
    gl.glGenVertexArrays(1, &line_vao);
    gl.glBindVertexArray(line_vao);
    gl.glGenBuffers(1, &line_vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, line_vbo);
    const auto stride = GLsizei(sizeof(TLineVertex));
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(TLineVertex, Position)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(TLineVertex, Color)));
    // Unbinding means a later element-buffer bind cannot land in the line array's state.
    gl.glBindVertexArray(0);
  }

  // Applies to the texture bound at the time. There are no mipmaps, so the minifying filter must
  // not be a mipmap one, or the texture would be incomplete.
  void SetSampling() {
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }

  // The texture of a material source, uploaded when its version changed.
  GLuint TextureOf(const TMaterialSource* source) {
    // A null source, such as a mesh or plane without a material, draws with plain white.
    if (!source) return white;
    Texture& t = textures[source->Id()];
    // An unchanged version reuses the stored texture, or white when that was empty.
    if (t.version == source->TextureVersion()) return t.id ? t.id : white;
    t.version = source->TextureVersion();
    const Bitmap& bmp = source->Texture();
    if (bmp.IsEmpty()) {
      if (t.id) gl.glDeleteTextures(1, &t.id);
      // The version is kept, so an empty bitmap is not read again until it changes.
      t = Texture{0, t.version};
      return white;
    }
    if (!t.id) gl.glGenTextures(1, &t.id);
    gl.glBindTexture(GL_TEXTURE_2D, t.id);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The bitmap's straight colour becomes premultiplied here, as the filtering and the blending
    // want it; a bitmap whose bytes are that already goes as it stands.
    QImage fitted;
    int w = bmp.Width(), h = bmp.Height();
    const std::uint8_t* pixels = bmp.Bits();
    bool premultiply = false;
    // Example: an 8192 x 2048 bitmap with a limit of 4096 becomes 4096 x 1024. The conversion
    // after scaling premultiplies it, so premultiply stays false.
    if (w > max_texture_size || h > max_texture_size) {
      // Wraps the bitmap's bytes without copying; each row is width times four bytes.
      const QImage whole(bmp.Bits(), w, h, qsizetype(w) * 4, QImage::Format_RGBA8888);
      fitted = whole.scaled(max_texture_size, max_texture_size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
      w = fitted.width();
      h = fitted.height();
      pixels = fitted.constBits();
    } else {
      // A bitmap that premultiplication would leave unchanged is uploaded directly; any other goes
      // through the band loop.
      premultiply = !SameWhenPremultiplied(bmp);
    }
    // New or resized storage. When premultiplying, it is allocated empty, with nullptr as its
    // data, and the band loop below fills it.
    if (w != t.width || h != t.height) {
      gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, premultiply ? nullptr : pixels);
      t.width = w;
      t.height = h;
      SetSampling();
    } else if (!premultiply) {
      // Same size: new texels into the storage the texture has.
      gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    if (premultiply) {
      // A band of rows at a time through a small buffer, not a copy of the whole picture.
      constexpr int kBandRows = 64;
      // Example: a 1000 x 150 bitmap goes up in bands of 64, 64 and 22 rows, through a buffer of
      // 256,000 bytes.
      const std::size_t rowBytes = std::size_t(w) * 4;
      std::vector<std::uint8_t> band(rowBytes * std::size_t(std::min(h, kBandRows)));
      for (int y = 0; y < h; y += kBandRows) {
        const int rows = std::min(kBandRows, h - y);
        std::memcpy(band.data(), pixels + std::size_t(y) * rowBytes, rowBytes * std::size_t(rows));
        PremultiplyPixels(band.data(), std::size_t(w) * std::size_t(rows));
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
      }
    }
    // Counted once for each upload, whichever path it took.
    ++stats.TextureUploads;
    return t.id;
  }

  // The buffers of a mesh, uploaded when its data version changed.
  const MeshBuffers& BuffersOf(const TMesh& mesh) {
    // operator[] creates a zeroed entry for an unseen id; its vao of 0 then forces the upload.
    MeshBuffers& b = meshes[mesh.Id()];
    if (b.vao && b.version == mesh.DataVersion()) return b;
    b.version = mesh.DataVersion();
    if (!b.vao) {
      gl.glGenVertexArrays(1, &b.vao);
      gl.glGenBuffers(1, &b.vbo);
      gl.glGenBuffers(1, &b.ebo);
    }
    const auto& vertices = mesh.Data.VertexBuffer;
    const TIndexBuffer& indices = mesh.Data.IndexBuffer;
    // Trailing indices that do not make a whole triangle are dropped: 7 indices draw 6.
    const std::size_t length = indices.Length() - indices.Length() % 3;
    bool usable = length > 0;
    // Every index must name an existing vertex, or nothing of the mesh is drawn, so glDrawElements
    // never reads past the vertex data.
    for (std::size_t i = 0; usable && i < length; ++i) usable = indices.Get(i) < vertices.size();
    gl.glBindVertexArray(b.vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    // An unusable mesh gets empty buffers and a count of 0, which DrawSurface skips.
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(usable ? vertices.size() * sizeof(TMeshVertex) : 0),
                    usable ? vertices.data() : nullptr, GL_STATIC_DRAW);
    MeshAttributes();
    // Index width follows the buffer's format; any format other than UInt32 is taken as 16-bit.
    const bool wide = indices.Format() == TIndexBuffer::TIndexFormat::UInt32;
    b.type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // Bound while the mesh's vertex array is bound, so the element buffer becomes part of that
    // array's state.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                    GLsizeiptr(usable ? length * (wide ? 4 : 2) : 0), usable ? indices.Data() : nullptr,
                    GL_STATIC_DRAW);
    gl.glBindVertexArray(0);
    b.count = usable ? GLsizei(length) : 0;
    ++stats.MeshUploads;
    return b;
  }

  // Frees cached meshes and textures whose id is not in this frame's live set, so GPU memory
  // follows what the scene still holds.
  void FreeGone(const std::unordered_set<std::uint64_t>& live) {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (live.count(it->first)) {
        ++it;
        continue;
      }
      FreeMesh(it->second);
      it = meshes.erase(it);
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (live.count(it->first)) {
        ++it;
        continue;
      }
      if (it->second.id) gl.glDeleteTextures(1, &it->second.id);
      it = textures.erase(it);
    }
  }

  // Leaves the names in b unchanged; each caller erases or clears the entry right afterwards.
  void FreeMesh(MeshBuffers& b) {
    gl.glDeleteVertexArrays(1, &b.vao);
    gl.glDeleteBuffers(1, &b.vbo);
    gl.glDeleteBuffers(1, &b.ebo);
  }

  void SetMaterial(const TMaterialSource* source) {
    // A source that is not a light material is drawn unlit. No source at all is lit, with a
    // default light material and the white texture.
    const auto* lit = dynamic_cast<const TLightMaterialSource*>(source);
    const bool unlit = source && !lit;
    static const TLightMaterialSource kDefault;
    if (!lit) lit = &kDefault;
    gl.glUniform1i(surface.At("uLit"), unlit ? 0 : 1);
    const QVector3D ambient = Rgb(lit->Ambient), diffuse = Rgb(lit->Diffuse);
    const QVector3D specular = Rgb(lit->Specular), emissive = Rgb(lit->Emissive);
    gl.glUniform3f(surface.At("uAmbient"), ambient.x(), ambient.y(), ambient.z());
    gl.glUniform3f(surface.At("uDiffuse"), diffuse.x(), diffuse.y(), diffuse.z());
    gl.glUniform3f(surface.At("uSpecular"), specular.x(), specular.y(), specular.z());
    gl.glUniform3f(surface.At("uEmissive"), emissive.x(), emissive.y(), emissive.z());
    gl.glUniform1f(surface.At("uShininess"), float(lit->Shininess));
    gl.glActiveTexture(GL_TEXTURE0);
    // Unit 0, which Render points uTexture at.
    gl.glBindTexture(GL_TEXTURE_2D, TextureOf(source));
  }

  void DrawSurface(const TRenderItem& item) {
    const TMaterialSource* source = nullptr;
    if (const auto* mesh = dynamic_cast<const TMesh*>(item.Object)) source = mesh->MaterialSource;
    if (const auto* plane = dynamic_cast<const TPlane*>(item.Object)) source = plane->MaterialSource;
    // TwoSide turns culling off so both faces draw; the fragment shader flips the normal on back
    // faces.
    if (item.Object->TwoSide)
      gl.glDisable(GL_CULL_FACE);
    else
      gl.glEnable(GL_CULL_FACE);
    // A mirroring transform (a negative size or scale) reverses the corners' turn on screen; the
    // faces keep their sides, so the front turns the other way.
    gl.glFrontFace(item.Model.determinant() < 0 ? GL_CCW : GL_CW);
    SetMaterial(source);
    gl.glUniformMatrix4fv(surface.At("uModel"), 1, GL_FALSE, item.Model.constData());
    // The normal matrix is the inverse transpose of the model's upper 3 x 3, so normals stay
    // perpendicular to their faces under non-uniform scale.
    gl.glUniformMatrix3fv(surface.At("uNormalMatrix"), 1, GL_FALSE, item.Model.normalMatrix().constData());
    gl.glUniform1f(surface.At("uOpacity"), std::clamp(item.Opacity, 0.0f, 1.0f));
    if (const auto* mesh = dynamic_cast<const TMesh*>(item.Object)) {
      const MeshBuffers& b = BuffersOf(*mesh);
      // Reached after the material was set; an unusable mesh simply draws nothing.
      if (b.count == 0) return;
      gl.glBindVertexArray(b.vao);
      gl.glDrawElements(GL_TRIANGLES, b.count, b.type, nullptr);
    } else {
      gl.glBindVertexArray(quad_vao);
      gl.glDrawArrays(GL_TRIANGLES, 0, 6);
    }
  }

  void DrawLines(const std::vector<TLineVertex>& vertices, const QMatrix4x4& view_projection) {
    if (vertices.empty()) return;
    gl.glUseProgram(lines.id);
    gl.glUniformMatrix4fv(lines.At("uViewProjection"), 1, GL_FALSE, view_projection.constData());
    gl.glDisable(GL_CULL_FACE);
    gl.glBindVertexArray(line_vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, line_vbo);
    // GL_STREAM_DRAW, as the data is replaced every frame.
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(TLineVertex)), vertices.data(),
                    GL_STREAM_DRAW);
    gl.glDrawArrays(GL_LINES, 0, GLsizei(vertices.size()));
  }
};

TGLRenderer::TGLRenderer() : impl_(std::make_unique<Impl>()) {}
TGLRenderer::~TGLRenderer() = default;

bool TGLRenderer::Initialize() {
  Impl& d = *impl_;
  // After a success, further calls do nothing.
  if (d.initialized) return true;
  // The function pointers are loaded only once, even when a later Initialize follows a Release.
  if (!d.functions && !d.gl.initializeOpenGLFunctions()) {
    d.error = "OpenGL 3.3 core functions are not available";
    return false;
  }
  d.functions = true;
  if (!d.Link(d.surface, kSurfaceVertexShader, kSurfaceFragmentShader,
              {"uModel", "uViewProjection", "uNormalMatrix", "uTexture", "uLit", "uHasLight",
               "uLightDirection", "uLightColor", "uEye", "uAmbient", "uDiffuse", "uSpecular",
               "uEmissive", "uShininess", "uOpacity"}) ||
      !d.Link(d.lines, kLineVertexShader, kLineFragmentShader, {"uViewProjection"})) {
    // Release deletes whatever was created before the failure, including a program that failed to
    // link.
    Release();
    return false;
  }
  d.gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d.max_texture_size);
  // A floor of 64 keeps the scaling target above zero when the query leaves 0.
  d.max_texture_size = std::max(d.max_texture_size, 64);
  d.CreateFixedObjects();
  d.initialized = true;
  return true;
}

const std::string& TGLRenderer::Error() const { return impl_->error; }

int TGLRenderer::MaxTextureSize() const { return impl_->initialized ? impl_->max_texture_size : 0; }

void TGLRenderer::Render(const TFmxObject& root, const TCamera* camera, TAlphaColor background,
                         int width, int height) {
  Impl& d = *impl_;
  // A zero or negative size would divide by zero in the aspect ratio and give an empty viewport.
  if (!d.initialized || width <= 0 || height <= 0) return;
  auto& gl = d.gl;
  const TRenderList list = BuildRenderList(root, camera, float(width) / float(height));
  // Freed before drawing, from the ids this frame's list saw.
  d.FreeGone(list.LiveIds);

  gl.glViewport(0, 0, width, height);
  // The clear colour is premultiplied like every other colour here. Example: red 255 at alpha 128
  // clears to about (0.50, 0, 0, 0.50).
  const float a = ColorA(background) / 255.0f;
  gl.glClearColor(ColorR(background) / 255.0f * a, ColorG(background) / 255.0f * a,
                  ColorB(background) / 255.0f * a, a);
  // The depth clear obeys the depth mask, so writes are turned on before it.
  gl.glDepthMask(GL_TRUE);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Without a camera, only the background is drawn.
  if (!list.HasCamera) return;

  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LESS);
  gl.glEnable(GL_BLEND);
  // Premultiplied blending: the source is added as it stands and the destination is scaled by one
  // minus the source alpha.
  gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.glCullFace(GL_BACK);

  const QMatrix4x4 view_projection = list.Projection * list.View;
  gl.glUseProgram(d.surface.id);
  gl.glUniformMatrix4fv(d.surface.At("uViewProjection"), 1, GL_FALSE, view_projection.constData());
  gl.glUniform1i(d.surface.At("uTexture"), 0);
  gl.glUniform1i(d.surface.At("uHasLight"), list.HasLight ? 1 : 0);
  gl.glUniform3f(d.surface.At("uLightDirection"), list.LightDirection.x(), list.LightDirection.y(),
                 list.LightDirection.z());
  gl.glUniform3f(d.surface.At("uLightColor"), list.LightColor.x(), list.LightColor.y(), list.LightColor.z());
  gl.glUniform3f(d.surface.At("uEye"), list.EyePosition.x(), list.EyePosition.y(), list.EyePosition.z());
  for (const TRenderItem& item : list.Opaque) d.DrawSurface(item);

  // Lines come after the opaque surfaces and before the translucent ones, so translucent surfaces
  // blend over them.
  d.DrawLines(list.Lines, view_projection);

  if (!list.Translucent.empty()) {
    // Translucent items test depth but do not write it, so they do not hide one another; they draw
    // in the order of list.Translucent.
    gl.glDepthMask(GL_FALSE);
    // The line program was made current above; the surface uniforms set earlier are still held in
    // the surface program.
    gl.glUseProgram(d.surface.id);
    for (const TRenderItem& item : list.Translucent) d.DrawSurface(item);
    gl.glDepthMask(GL_TRUE);
  }
  gl.glBindVertexArray(0);
  gl.glUseProgram(0);
  gl.glFrontFace(GL_CCW);  // the context's default, as the other states leave at their defaults
  gl.glDisable(GL_CULL_FACE);
  gl.glDisable(GL_BLEND);
  gl.glDisable(GL_DEPTH_TEST);
}

void TGLRenderer::Release() {
  Impl& d = *impl_;
  // Without loaded functions, no GL object was ever created.
  if (!d.functions) return;
  for (auto& [id, b] : d.meshes) d.FreeMesh(b);
  d.meshes.clear();
  for (auto& [id, t] : d.textures)
    if (t.id) d.gl.glDeleteTextures(1, &t.id);
  d.textures.clear();
  if (d.white) d.gl.glDeleteTextures(1, &d.white);
  for (GLuint* vao : {&d.quad_vao, &d.line_vao})
    if (*vao) d.gl.glDeleteVertexArrays(1, vao);
  for (GLuint* vbo : {&d.quad_vbo, &d.line_vbo})
    if (*vbo) d.gl.glDeleteBuffers(1, vbo);
  for (Impl::Program* p : {&d.surface, &d.lines})
    if (p->id) d.gl.glDeleteProgram(p->id);
  // Zeroed so that a second Release, and a later Initialize, start from nothing.
  d.white = d.quad_vao = d.line_vao = d.quad_vbo = d.line_vbo = 0;
  d.surface = {};
  d.lines = {};
  d.initialized = false;
}

TGLRenderer::TStats TGLRenderer::Stats() const {
  // Upload counts add up over the renderer's life; the cache sizes are taken at the time of the
  // call.
  TStats s = impl_->stats;
  s.CachedTextures = impl_->textures.size();
  s.CachedMeshes = impl_->meshes.size();
  return s;
}
