#include "bake/bake_memory.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bake/depth_map.h"
#include "platform/machine_memory.h"

double ShadeDepthMapWidth(int dpWidth) { return std::round(1.5 * dpWidth); }

std::uint64_t DepthMapBytes(int DW) {
  if (DW < 1) return 0;
  const std::uint64_t N = std::uint64_t(DepthMapSide(DW));
  if (N > UINT64_MAX / sizeof(TDepthCell) / N) return UINT64_MAX;
  return N * N * sizeof(TDepthCell);
}

std::uint64_t ShadeBakeBytes(int Count, int width, int dpWidth) {
  const std::uint64_t count = std::uint64_t(std::max(Count, 0)), cells = std::uint64_t(width) * std::uint64_t(width);
  const double dw = ShadeDepthMapWidth(dpWidth);
  const std::uint64_t depthMap = dw <= std::numeric_limits<int>::max() ? DepthMapBytes(int(dw)) : UINT64_MAX;
  // Per group the copy of its shadow layer, a shadow map and an ambient-occlusion map; the writing
  // stage's two maps (the Sumi style's two as well); the depth map.
  const std::uint64_t bytes = count * cells * (4 + 2 * sizeof(double)) + 2 * cells * sizeof(double);
  return SaturatingAdd(bytes, depthMap);
}
