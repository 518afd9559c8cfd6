#pragma once
// What the bakes take in memory beside the textures, for the rule that decides which texture
// sizes and depth-map resolutions leave room to bake (bake/texture_set.h).
#include <cstdint>

// The width DW of the depth map that a shade bake builds for the DepthMapWidth setting dpWidth:
// 1.5 dpWidth rounded half away from zero.
double ShadeDepthMapWidth(int dpWidth);

// The bytes of the depth map that TxCSToDepthMap builds with DW: N x N cells, N = DepthMapSide(DW)
// (0 for DW < 1, UINT64_MAX beyond that range).
std::uint64_t DepthMapBytes(int DW);

// The memory that a shade bake of Count groups at texture width width, with dpWidth as its
// DepthMapWidth, may need beside the textures: with SelfShadow and AOValue above 0 it holds a copy
// of every shadow layer, a shadow and an ambient-occlusion map of doubles per group, the writing
// stage's two maps and the depth map at once. No other bake needs more (a texture bake: its copy
// of a layer per group, a byte mask per group, one buffer and a depth map of DW = dpWidth; a Sumi
// shade bake: its copy of the shadow layers and two maps). UINT64_MAX when it is beyond counting.
std::uint64_t ShadeBakeBytes(int Count, int width, int dpWidth);

// The least room that a bake keeps beside ShadeBakeBytes for the buffers that it does not count:
// the worker thread's stack (8 MB), the cast shadows' byte mask (a byte per texel, 4 MB at 2048),
// the blurs' column copies (2 MB at 2048), the depth normals (8 bytes per face) and the depth
// map's face list (about 110 bytes per face of a group): with 64 MB, groups of up to 400,000 faces.
constexpr std::uint64_t kBakeBuffersRoom = std::uint64_t(64) << 20;
