#include "ui/viewport_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "bake/texture_set.h"
#include "imaging/resample.h"
#include "platform/canvas.h"
#include "settings/settings.h"

std::vector<TLightMaterialSource*> CSLightMaterials;
std::vector<TTextureMaterialSource*> CSTextureMaterials;
std::vector<TMesh*> CSMeshes;

namespace {

// The Ids of the objects in the three lists, which outlive the pointers: an object is freed only
// when it is still found with its Id (Ids are never reused).
std::unordered_set<std::uint64_t> built_ids;

TFmxObject& TreeRoot(TFmxObject& object) {
  TFmxObject* o = &object;
  while (o->Parent()) o = o->Parent();
  return *o;
}

void FindBuilt(TFmxObject& object, std::unordered_map<std::uint64_t, TFmxObject*>& found) {
  if (built_ids.count(object.Id())) found[object.Id()] = &object;
  for (const auto& child : object.Children()) FindBuilt(*child, found);
}

// Frees what the lists hold and is still in Parent's scene, then empties the lists.
void FreeBuilt(TDummy& Parent) {
  std::unordered_map<std::uint64_t, TFmxObject*> found;
  if (!built_ids.empty()) FindBuilt(TreeRoot(Parent), found);
  // Only objects found alive are touched; the others went with their owner.
  std::unordered_set<const TFmxObject*> live;
  for (const auto& entry : found) live.insert(entry.second);
  auto free_live = [&live](TFmxObject* o) {
    if (live.count(o)) o->Parent()->RemoveChild(o);
  };
  for (std::size_t i = 0; i < CSMeshes.size(); ++i) {
    free_live(CSLightMaterials[i]);
    free_live(CSTextureMaterials[i]);
    TMesh* mesh = CSMeshes[i];
    if (live.count(mesh)) {
      mesh->BeginUpdate();
      mesh->Data.Clear();
      mesh->EndUpdate();
      free_live(mesh);
    }
  }
  CSLightMaterials.clear();
  CSTextureMaterials.clear();
  CSMeshes.clear();
  built_ids.clear();
}

// The viewport's point for a model point (x, y, z): (x, -z, y).
void ToViewport(const TDbl3D& p, float out[3]) {
  out[0] = float(p[0]);
  out[1] = float(-p[2]);
  out[2] = float(p[1]);
}

// Beyond this the tile origin has no texel precision left.
constexpr double kMaxOrigin = 1 << 30;

// Trunc(extent / scale), or 0 when that is no tile size of at least one texel within int.
int TileSize(int extent, double scale) {
  const double s = std::trunc(double(extent) / scale);
  if (!(s >= 1) || s > std::numeric_limits<int>::max()) return 0;
  return int(s);
}

// i := start; while i * w + o > 0: i := i - 1. The condition grows with i, so the answer is
// found from a first guess in a few steps.
int FirstTile(int start, int w, float o) {
  auto beyond = [&](double i) { return i * w + double(o) > 0; };
  if (!beyond(start)) return start;
  double g = std::min(std::floor(-double(o) / w), double(start) - 1);
  while (beyond(g)) g -= 1;
  while (g + 1 < start && !beyond(g + 1)) g += 1;
  return int(g);
}

// i := 0; while (i + 1) * w + o < extent: i := i + 1.
int LastTile(int w, float o, int extent) {
  auto inside = [&](double i) { return (i + 1) * w + double(o) < extent; };
  if (!inside(0)) return 0;
  double g = std::max(std::ceil((double(extent) - o) / w) - 1, 1.0);
  while (g > 1 && !inside(g - 1)) g -= 1;
  while (inside(g)) g += 1;
  return int(g);
}

// The tile indices whose drawn rectangle (one texel wider than w) reaches into 0 .. extent;
// drawing only these gives the same pixels as drawing all of first .. last.
void ReachingTiles(int first, int last, int w, float o, int extent, int& from, int& to) {
  from = int(std::max(double(first), std::floor((-double(o) - w - 1) / w)));
  to = int(std::min(double(last), std::ceil((double(extent) - o) / w)));
}

}  // namespace

void CSToMesh(const TOBJState& O, TMesh& Mesh) {
  try {
    if (O.c < 0) throw std::length_error("negative face count");
    const std::size_t n = std::size_t(O.c) * 3;
    auto& vertices = Mesh.Data.VertexBuffer;
    vertices.resize(n);
    for (std::size_t i = 0; i < std::size_t(O.c); ++i) {
      const TObjFace& f = O.f.at(i);
      for (int k = 0; k < 3; ++k) {
        TMeshVertex& v = vertices[3 * i + k];
        ToViewport(f.v[k], v.Position);
        v.TexCoord0[0] = float(f.t[k][0]);
        v.TexCoord0[1] = float(f.t[k][1]);
        ToViewport(f.n[k], v.Normal);
      }
    }
    TIndexBuffer& indices = Mesh.Data.IndexBuffer;
    indices.SetLength(n, n);
    for (std::size_t i = 0; i < std::size_t(O.c); ++i)
      for (std::size_t k = 0; k < 3; ++k) indices.Set(3 * i + k, std::uint32_t(3 * i + 2 - k));
  } catch (...) {
    // The mesh keeps what was written.
  }
}

void CSToDummyCube(const TOBJStates& S, TDummy& Parent) {
  FreeBuilt(Parent);
  const std::size_t count = std::min(std::size_t(std::max(S.Count, 0)), S.CS.size());
  CSLightMaterials.resize(count);
  CSTextureMaterials.resize(count);
  CSMeshes.resize(count);
  const Bitmap B;
  for (std::size_t i = 0; i < count; ++i) {
    auto* lit = Parent.AddNew<TLightMaterialSource>();
    lit->Ambient = 0xFF202020;
    lit->Diffuse = 0xFFFFFFFF;
    lit->Emissive = 0x00000000;
    lit->Specular = 0xFF606060;
    lit->Shininess = 30;
    lit->SetTexture(B);
    CSLightMaterials[i] = lit;

    auto* unlit = Parent.AddNew<TTextureMaterialSource>();
    unlit->SetTexture(B);
    CSTextureMaterials[i] = unlit;

    auto* mesh = Parent.AddNew<TMesh>();
    mesh->Position = {0, 0, 0};
    mesh->RotationAngle = {0, 0, 0};
    mesh->Scale = {1, 1, 1};
    mesh->MaterialSource = FullBright ? static_cast<TMaterialSource*>(unlit) : lit;
    mesh->Visible = true;
    mesh->HitTest = false;
    CSMeshes[i] = mesh;
    built_ids.insert({lit->Id(), unlit->Id(), mesh->Id()});

    mesh->BeginUpdate();
    CSToMesh(S.CS[i], *mesh);
    mesh->EndUpdate();
  }
}

void UVProfsSet(const TOBJStates& CS, TUVProfs& Profs) {
  Profs.resize(std::size_t(std::max(CS.Count, 0)));
  for (std::size_t g = 0; g < Profs.size() && g < CS.CS.size(); ++g) Profs[g] = CS.CS[g].UVProf;
}

TTileLayout TxTileLayout(int W, int H, const TUVProf& Prof) {
  TTileLayout L;
  L.w = TileSize(W, Prof.ScaleX);
  L.h = TileSize(H, Prof.ScaleY);
  const double ox = W * (0.5 - (0.5 - Prof.OffsetX) / Prof.ScaleX);
  const double oy = H * (0.5 - (0.5 - Prof.OffsetY) / Prof.ScaleY);
  const bool usable = L.w > 0 && L.h > 0 && std::abs(ox) < kMaxOrigin && std::abs(oy) < kMaxOrigin;
  if (!usable) return L;  // i0 > i1: no tile
  L.ox = float(ox);
  L.oy = float(oy);
  L.i0 = FirstTile(int(std::trunc(Prof.ScaleX)), L.w, L.ox);
  L.j0 = FirstTile(int(std::trunc(Prof.ScaleY)), L.h, L.oy);
  L.i1 = LastTile(L.w, L.ox, W);
  L.j1 = LastTile(L.h, L.oy, H);
  return L;
}

void TxToMaterialSource(const Bitmap& Bmp, int i, const TUVProf& Prof) {
  if (i < 0 || std::size_t(i) >= CSMeshes.size()) return;
  const int W = Bmp.Width(), H = Bmp.Height();
  const TTileLayout L = TxTileLayout(W, H, Prof);
  Bitmap D(W, H);
  if (!L.Empty()) {
    // At the texture's own size the resampler only copies it.
    Bitmap resampled;
    if (L.w != W || L.h != H) FMXResampleTo(Bmp, resampled, L.w, L.h, 9);
    const Bitmap& T = L.w != W || L.h != H ? resampled : Bmp;
    Canvas canvas(D);
    if (canvas.BeginScene()) {
      int i_from, i_to, j_from, j_to;
      ReachingTiles(L.i0, L.i1, L.w, L.ox, W, i_from, i_to);
      ReachingTiles(L.j0, L.j1, L.h, L.oy, H, j_from, j_to);
      const RectF source{0, 0, double(L.w), double(L.h)};
      for (int j = j_from; j <= j_to; ++j) {
        for (int c = i_from; c <= i_to; ++c) {
          // The rectangle's edges are single-precision values.
          const float left = float(double(c) * L.w + L.ox);
          const float top = float(double(j) * L.h + L.oy);
          const float right = float(double(c) * L.w + L.ox + L.w + 1);
          const float bottom = float(double(j) * L.h + L.oy + L.h + 1);
          canvas.DrawBitmap(T, source, RectF{left, top, right, bottom}, 1.0);
        }
      }
      canvas.EndScene();
    }
  }
  TMaterialSource* material;
  if (FullBright)
    material = CSTextureMaterials[std::size_t(i)];
  else
    material = CSLightMaterials[std::size_t(i)];
  material->SetTexture(std::move(D));
  CSMeshes[std::size_t(i)]->MaterialSource = material;
}

void TxToDummyCube(const TUVProfs& Profs) {
  const std::size_t count =
      std::min({std::size_t(std::max(TxCount, 0)), Profs.size(), CSMeshes.size(), Textures.size()});
  for (std::size_t g = 0; g < count; ++g) {
    const Bitmap B = Textures[g]->MeargedBitmap32(true);
    TMesh* mesh = CSMeshes[g];
    mesh->BeginUpdate();
    struct EndUpdate {
      TMesh* m;
      ~EndUpdate() { m->EndUpdate(); }
    } end{mesh};
    TxToMaterialSource(B, int(g), Profs[g]);
  }
}
