/*
 * Checks how model groups become viewport meshes and materials, how UV profiles are copied, how
 * tile layouts are computed and how a tiled texture preview is drawn. CSToDummyCube builds one
 * mesh and two materials per group under a holder dummy and records them in the shared lists
 * CSMeshes, CSLightMaterials and CSTextureMaterials. The fixture resets settings first and
 * afterwards empties those lists and the texture set, so no test sees another's objects. A texture
 * reaches the meshes in this order: CSToDummyCube, TxCreate, fill the layers, UVProfsSet,
 * TxToDummyCube; TxToMaterialSource draws a single group's preview directly.
 */
#include "ui/viewport_meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bake/texture_set.h"
#include "platform/random.h"
#include "settings/settings.h"
#include "ui/test_models.h"
#include "support/quadrants.h"

namespace {

// Counts the children whose dynamic type is T or derives from it, so a test can see that a rebuild
// adds and frees exactly its own meshes and materials.
template <class T>
int ChildrenOf(const TFmxObject& parent) {
  int n = 0;
  for (const auto& c : parent.Children())
    if (dynamic_cast<const T*>(c.get())) ++n;
  return n;
}

class ViewportMeshes : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToDefaults(); }
  // Rebuilding from an empty model frees everything under holder and empties the shared lists
  // before holder itself is destroyed. Settings are reset because tests change FullBright,
  // MeshTexure and TxWidth.
  void TearDown() override {
    CSToDummyCube(TOBJStates{}, holder);
    TxFree();
    ResetSettingsToDefaults();
  }
  TDummy holder;
};

// The expected values show the mapping: x stays, y becomes -z and z becomes y, for normals as
// well, so (1, 2, 3) becomes (1, -3, 2). UVs are copied as they are, and each triangle's indices
// run backwards (2, 1, 0).
TEST_F(ViewportMeshes, OneTriangleBecomesThreeVerticesInViewportCoordinatesAndReversedIndices) {
  TObjFace f = MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.25, 0.5}, {0.75, 0.125}, {1, 0});
  f.n = {TDbl3D{0, 0, 1}, TDbl3D{1, 2, 3}, TDbl3D{-1, 0, 0}};
  CSToDummyCube(ModelOf({{f}}), holder);
  ASSERT_EQ(CSMeshes.size(), 1u);
  const TMeshData& d = CSMeshes[0]->Data;
  ASSERT_EQ(d.VertexBuffer.size(), 3u);
  const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  const float normals[3][3] = {{0, -1, 0}, {1, -3, 2}, {-1, 0, 0}};
  const float uvs[3][2] = {{0.25f, 0.5f}, {0.75f, 0.125f}, {1, 0}};
  for (int k = 0; k < 3; ++k) {
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(d.VertexBuffer[k].Position[a], positions[k][a]) << k << " " << a;
      EXPECT_EQ(d.VertexBuffer[k].Normal[a], normals[k][a]) << k << " " << a;
    }
    EXPECT_EQ(d.VertexBuffer[k].TexCoord0[0], uvs[k][0]);
    EXPECT_EQ(d.VertexBuffer[k].TexCoord0[1], uvs[k][1]);
  }
  ASSERT_EQ(d.IndexBuffer.Length(), 3u);
  EXPECT_EQ(d.IndexBuffer.Get(0), 2u);
  EXPECT_EQ(d.IndexBuffer.Get(1), 1u);
  EXPECT_EQ(d.IndexBuffer.Get(2), 0u);
}

// Each face gets its own three vertices, so the two-face group gives 6. After the rebuild the four
// children are the untouched neighbour (still first), one mesh and its two materials.
TEST_F(ViewportMeshes, ThreeGroupsThenOneLeaveOneOfEachAndFreeTheRest) {
  TDummy* other = holder.AddNew<TDummy>();  // a neighbour the rebuild must leave alone
  const TObjFace f = MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  CSToDummyCube(ModelOf({{f}, {f, f}, {f}}), holder);
  EXPECT_EQ(CSMeshes.size(), 3u);
  EXPECT_EQ(CSLightMaterials.size(), 3u);
  EXPECT_EQ(CSTextureMaterials.size(), 3u);
  EXPECT_EQ(ChildrenOf<TMesh>(holder), 3);
  EXPECT_EQ(ChildrenOf<TLightMaterialSource>(holder), 3);
  EXPECT_EQ(ChildrenOf<TTextureMaterialSource>(holder), 3);
  EXPECT_EQ(CSMeshes[1]->Data.VertexBuffer.size(), 6u);

  CSToDummyCube(ModelOf({{f, f}}), holder);
  EXPECT_EQ(CSMeshes.size(), 1u);
  EXPECT_EQ(CSLightMaterials.size(), 1u);
  EXPECT_EQ(CSTextureMaterials.size(), 1u);
  EXPECT_EQ(ChildrenOf<TMesh>(holder), 1);
  EXPECT_EQ(ChildrenOf<TLightMaterialSource>(holder), 1);
  EXPECT_EQ(ChildrenOf<TTextureMaterialSource>(holder), 1);
  EXPECT_EQ(holder.Children().size(), 4u);
  EXPECT_EQ(holder.Children()[0].get(), other);
  EXPECT_EQ(CSMeshes[0]->Data.VertexBuffer.size(), 6u);
}

// An empty model must empty every list, and UVProfsSet must also clear a list that already held an
// entry. An empty texture set laid on no meshes must not fail.
TEST_F(ViewportMeshes, ZeroGroupsLeaveEmptyLists) {
  const TObjFace f = MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  CSToDummyCube(ModelOf({{f}, {f}}), holder);
  CSToDummyCube(TOBJStates{}, holder);
  EXPECT_TRUE(CSMeshes.empty());
  EXPECT_TRUE(CSLightMaterials.empty());
  EXPECT_TRUE(CSTextureMaterials.empty());
  EXPECT_TRUE(holder.Children().empty());
  TUVProfs profs{TUVProf{}};
  UVProfsSet(TOBJStates{}, profs);
  EXPECT_TRUE(profs.empty());
  TxCreate(0);
  TxToDummyCube(profs);  // nothing to lay on
}

// The default sphere has 2048 faces, giving 2048 × 3 = 6144 vertices. That is under 65536, so
// 16-bit indices suffice, and each triangle starting at i reads back i+2 first.
TEST_F(ViewportMeshes, DefaultSphereGives6144VerticesAndIndices) {
  TOBJStates S;
  CSReset(S, nullptr);
  ASSERT_EQ(S.CS[0].c, 2048);
  CSToDummyCube(S, holder);
  const TMeshData& d = CSMeshes[0]->Data;
  EXPECT_EQ(d.VertexBuffer.size(), 6144u);
  EXPECT_EQ(d.IndexBuffer.Length(), 6144u);
  EXPECT_EQ(d.IndexBuffer.Format(), TIndexBuffer::TIndexFormat::UInt16);
  for (std::size_t i = 0; i < 6144; i += 3) ASSERT_EQ(d.IndexBuffer.Get(i), i + 2);
}

// 21846 × 3 = 65538 vertices is too many for 16-bit indices. The last triangle starts at 65535 and
// is reversed, so index 65535 holds 65537 and index 65537 holds 65535.
TEST_F(ViewportMeshes, MoreThan65536VerticesTakeThirtyTwoBitIndices) {
  const TObjFace f = MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  CSToDummyCube(ModelOf({std::vector<TObjFace>(21846, f)}), holder);  // 65,538 vertices
  const TIndexBuffer& ib = CSMeshes[0]->Data.IndexBuffer;
  EXPECT_EQ(ib.Format(), TIndexBuffer::TIndexFormat::UInt32);
  EXPECT_EQ(ib.Get(65537), 65535u);
  EXPECT_EQ(ib.Get(65535), 65537u);
}

// Both materials are built for every group whatever the setting; FullBright only chooses which one
// the mesh uses.
TEST_F(ViewportMeshes, FullBrightChoosesTheMaterialAndMaterialsHaveTheirValues) {
  const TObjFace f = MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  for (bool full_bright : {true, false}) {
    FullBright = full_bright;
    CSToDummyCube(ModelOf({{f}, {f}}), holder);
    for (std::size_t i = 0; i < 2; ++i) {
      const TMaterialSource* want =
          full_bright ? static_cast<TMaterialSource*>(CSTextureMaterials[i]) : CSLightMaterials[i];
      EXPECT_EQ(CSMeshes[i]->MaterialSource, want) << full_bright;
      EXPECT_TRUE(CSMeshes[i]->Visible);
      EXPECT_FALSE(CSMeshes[i]->HitTest);
      const TLightMaterialSource& lit = *CSLightMaterials[i];
      EXPECT_EQ(lit.Ambient, 0xFF202020u);
      EXPECT_EQ(lit.Diffuse, 0xFFFFFFFFu);
      EXPECT_EQ(lit.Emissive, 0x00000000u);
      EXPECT_EQ(lit.Specular, 0xFF606060u);
      EXPECT_EQ(lit.Shininess, 30);
      EXPECT_TRUE(lit.Texture().IsEmpty());
      EXPECT_TRUE(CSTextureMaterials[i]->Texture().IsEmpty());
    }
  }
}

// With c = 3 the vertex buffer is sized 3 × 3 = 9 from the count, not from the face list. The one
// real face is still converted, and the failure that follows is swallowed. A negative count
// changes nothing.
TEST_F(ViewportMeshes, ErrorsInsideTheConversionAreDroppedAndKeepWhatWasWritten) {
  TMesh mesh;
  mesh.Data.IndexBuffer.SetLength(3, 3);
  mesh.Data.IndexBuffer.Set(0, 7);
  TOBJState broken;
  broken.c = 3;  // but only one face
  broken.f = {MakeFace({1, 2, 3}, {4, 5, 6}, {7, 8, 9})};
  EXPECT_NO_THROW(CSToMesh(broken, mesh));
  ASSERT_EQ(mesh.Data.VertexBuffer.size(), 9u);
  EXPECT_EQ(mesh.Data.VertexBuffer[2].Position[1], -9.0f);  // the face that was there
  EXPECT_EQ(mesh.Data.IndexBuffer.Get(0), 7u);              // the indices were not reached
  broken.c = -1;
  EXPECT_NO_THROW(CSToMesh(broken, mesh));
  EXPECT_EQ(mesh.Data.VertexBuffer.size(), 9u);
}

// The lists still point at objects freed together with their owner. The next rebuild must drop
// those pointers without freeing them again and build only under holder.
TEST_F(ViewportMeshes, ListsOfAFreedOwnerAreForgottenNotFreedAgain) {
  const TObjFace f = MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  auto gone = std::make_unique<TDummy>();
  CSToDummyCube(ModelOf({{f}, {f}}), *gone);
  gone.reset();  // the viewport that owned them was closed
  CSToDummyCube(ModelOf({{f}}), holder);
  EXPECT_EQ(CSMeshes.size(), 1u);
  EXPECT_EQ(ChildrenOf<TMesh>(holder), 1);
}

// Each group gives one profile, in group order; groups left alone keep the default scale of 1.
TEST_F(ViewportMeshes, UVProfsSetCopiesEveryGroup) {
  TOBJStates S = ModelOf({{}, {}, {}});
  S.CS[1].UVProf = {2, 3, 0.25, -0.5};
  TUVProfs profs;
  UVProfsSet(S, profs);
  ASSERT_EQ(profs.size(), 3u);
  EXPECT_EQ(profs[1].ScaleY, 3);
  EXPECT_EQ(profs[1].OffsetY, -0.5);
  EXPECT_EQ(profs[2].ScaleX, 1);
}

// --- Tiling ---

TEST(TileLayout, CasesOfTheTexturePreview) {
  // W is the texture size, w and h the tile size, ox and oy the first tile's origin, and i0..i1
  // and j0..j1 the tile index ranges. For scale 2: w = 512 / 2 = 256 and ox = 512 × (0.5 − 0.5 /
  // 2) = 128; tiles at −128, 128 and 384 give i0 = −1 and i1 = 1.
  const struct {
    TUVProf prof;
    int W;
    int w, h;
    float ox, oy;
    int i0, i1, j0, j1;
  } cases[] = {
      {{1, 1, 0, 0}, 512, 512, 512, 0, 0, 0, 0, 0, 0},
      {{2, 2, 0, 0}, 512, 256, 256, 128, 128, -1, 1, -1, 1},
      {{1, 1, 0.25, 0}, 512, 512, 512, 128, 0, -1, 0, 0, 0},
      {{3, 0.5, 0, 0.5}, 512, 170, 1024, float(512 * (0.5 - 0.5 / 3)), 256, -2, 2, -1, 0},
  };
  for (const auto& c : cases) {
    const TTileLayout L = TxTileLayout(c.W, c.W, c.prof);
    EXPECT_EQ(L.w, c.w);
    EXPECT_EQ(L.h, c.h);
    EXPECT_FLOAT_EQ(L.ox, c.ox);
    EXPECT_FLOAT_EQ(L.oy, c.oy);
    EXPECT_EQ(L.i0, c.i0) << c.prof.ScaleX;
    EXPECT_EQ(L.i1, c.i1) << c.prof.ScaleX;
    EXPECT_EQ(L.j0, c.j0) << c.prof.ScaleY;
    EXPECT_EQ(L.j1, c.j1) << c.prof.ScaleY;
  }
}

// The tile ranges as the loops that define them find them, one step at a time.
TEST(TileLayout, RangesMatchTheSteppingLoops) {
  // The fixed seed makes any failing profile repeat. The loops below define the ranges: i0 is the
  // first index whose tile starts at or left of 0, and i1 the last index whose next tile still
  // starts before W.
  RandomGenerator rng(20240601);
  for (int n = 0; n < 20000; ++n) {
    const int W = n % 2 ? 512 : 2048;
    const TUVProf prof{0.1 + rng.Next() * 31.9, 0.1 + rng.Next() * 31.9, rng.Next() * 2 - 1, rng.Next() * 2 - 1};
    const TTileLayout L = TxTileLayout(W, W, prof);
    ASSERT_EQ(L.w, int(std::trunc(W / prof.ScaleX)));
    const float ox = float(W * (0.5 - (0.5 - prof.OffsetX) / prof.ScaleX));
    ASSERT_EQ(L.ox, ox);
    int i0 = int(std::trunc(prof.ScaleX));
    while (double(i0) * L.w + ox > 0) --i0;
    int i1 = 0;
    while (double(i1 + 1) * L.w + ox < W) ++i1;
    ASSERT_EQ(L.i0, i0) << prof.ScaleX << " " << prof.OffsetX;
    ASSERT_EQ(L.i1, i1) << prof.ScaleX << " " << prof.OffsetX;
  }
}

// A width of 513 leaves trunc(512 / 513) = 0 pixels per tile. Zero, negative, huge and NaN scales,
// a huge offset and a 0 × 0 texture must likewise give an empty layout rather than endless tiles.
TEST(TileLayout, UnusableScalesGiveNoTile) {
  for (double scale : {0.0, -1.0, 1e9, std::nan(""), 513.0}) {
    const TTileLayout L = TxTileLayout(512, 512, TUVProf{scale, 1, 0, 0});
    EXPECT_TRUE(L.Empty()) << scale;
  }
  EXPECT_TRUE(TxTileLayout(512, 512, TUVProf{1, 1, 1e12, 0}).Empty());
  EXPECT_TRUE(TxTileLayout(0, 0, TUVProf{}).Empty());
}

constexpr TAlphaColor kTopLeft = 0xFFFF0000u, kTopRight = 0xFF0000FFu;
constexpr TAlphaColor kBottomLeft = 0xFF00FF00u, kBottomRight = 0xFFFFFF00u;

// 512 x 512 in four coloured quadrants.
Bitmap Quadrants() { return QuadrantBitmap(512, kTopLeft, kTopRight, kBottomLeft, kBottomRight); }

// SetUp builds one group so that index 0 exists in the lists. Preview reads the texture material,
// so it relies on FullBright being on after the settings reset; otherwise the lit material would
// receive the picture.
class TilePreview : public ViewportMeshes {
 protected:
  void SetUp() override {
    ViewportMeshes::SetUp();
    CSToDummyCube(ModelOf({{MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}}), holder);
  }
  Bitmap Preview(const TUVProf& prof) {
    TxToMaterialSource(Quadrants(), 0, prof);
    Bitmap b;
    b.Assign(CSTextureMaterials[0]->Texture());
    return b;
  }
};

// Worked example for scale 2: x = 64 lies in the tile starting at −128, 192 pixels in, which is
// the right half. y = 64 is likewise in the bottom half, so the pixel shows kBottomRight.
TEST_F(TilePreview, TilesLieWhereTheirOriginsSay) {
  const struct {
    TUVProf prof;
    struct {
      int x, y;
      TAlphaColor c;
    } samples[4];
  } cases[] = {
      // one tile at (0, 0)
      {{1, 1, 0, 0}, {{128, 128, kTopLeft}, {384, 128, kTopRight}, {128, 384, kBottomLeft}, {384, 384, kBottomRight}}},
      // tiles of 256 at -128, 128 and 384 each way: the texture twice, centred
      {{2, 2, 0, 0}, {{64, 64, kBottomRight}, {192, 64, kBottomLeft}, {320, 192, kTopRight}, {448, 448, kTopLeft}}},
      // two tile columns at -384 and 128
      {{1, 1, 0.25, 0}, {{64, 100, kTopRight}, {200, 100, kTopLeft}, {448, 100, kTopRight}, {200, 400, kBottomLeft}}},
  };
  for (const auto& c : cases) {
    const Bitmap b = Preview(c.prof);
    ASSERT_EQ(b.Width(), 512);
    const BitmapData m = b.Map();
    for (const auto& s : c.samples)
      EXPECT_EQ(m.GetPixel(s.x, s.y), s.c) << c.prof.ScaleX << "," << c.prof.OffsetX << " at " << s.x << "," << s.y;
  }
}

// Every pixel must be opaque. Tile widths are truncated, so this checks that the tiles still cover
// the whole preview without a gap at their seams.
TEST_F(TilePreview, WiderTilesLeaveNoGapAnywhere) {
  for (const TUVProf& prof : {TUVProf{2, 2, 0, 0}, TUVProf{1.7, 3.3, 0.13, -0.4}, TUVProf{32, 0.1, 1, -1},
                              TUVProf{0.5, 5, -0.77, 0.31}}) {
    const Bitmap b = Preview(prof);
    const BitmapData m = b.Map();
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) ASSERT_EQ(m.GetPixel(x, y) >> 24, 0xFFu) << prof.ScaleX << " " << x << "," << y;
  }
}

TEST_F(TilePreview, LandsOnTheMaterialInUseAndMakesItTheMeshes) {
  FullBright = false;
  const Bitmap b = Quadrants();
  TxToMaterialSource(b, 0, TUVProf{});
  EXPECT_EQ(CSMeshes[0]->MaterialSource, CSLightMaterials[0]);
  EXPECT_EQ(CSLightMaterials[0]->Texture().Width(), 512);
  EXPECT_TRUE(CSTextureMaterials[0]->Texture().IsEmpty());
  FullBright = true;
  TxToMaterialSource(b, 0, TUVProf{});
  EXPECT_EQ(CSMeshes[0]->MaterialSource, CSTextureMaterials[0]);
  // An empty texture stays empty (drawn white); a group outside the lists is ignored.
  TxToMaterialSource(Bitmap(), 0, TUVProf{});
  EXPECT_TRUE(CSTextureMaterials[0]->Texture().IsEmpty());
  // Groups 1 and −1 are outside the one-group lists and must be ignored without failing.
  TxToMaterialSource(b, 1, TUVProf{});
  TxToMaterialSource(b, -1, TUVProf{});
}

// Group 0's layer stays empty, so its texture is the white background. Group 1 gets the quadrants
// at scale 2 and is tiled as in the preview case above. Laying the texture set must raise the
// mesh's data version exactly once.
TEST_F(TilePreview, TextureSetGoesOntoEveryMeshOnce) {
  TxWidth = 512;
  MeshTexure = false;
  TOBJStates S = ModelOf({{MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}, {MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}});
  S.CS[1].UVProf = {2, 2, 0, 0};
  CSToDummyCube(S, holder);
  TxCreate(2);
  Textures[1]->Tx[0].bmp = Quadrants();
  Textures[1]->Tx[0].b = true;
  const std::uint64_t version = CSMeshes[1]->DataVersion();
  TUVProfs profs;
  UVProfsSet(S, profs);
  TxToDummyCube(profs);
  EXPECT_EQ(CSMeshes[1]->DataVersion(), version + 1);
  EXPECT_EQ(CSTextureMaterials[0]->Texture().Map().GetPixel(300, 300), 0xFFFFFFFFu);  // the background
  EXPECT_EQ(CSTextureMaterials[1]->Texture().Map().GetPixel(64, 64), kBottomRight);   // tiled
  // More textures than meshes: the groups without a mesh are skipped.
  TxCreate(3);
  TxToDummyCube(TUVProfs(3));
}

}  // namespace
