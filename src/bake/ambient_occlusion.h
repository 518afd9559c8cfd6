#pragma once
// Ambient occlusion: per texel, the share of random points around the surface point that lie in
// free space in the light-view depth map.
#include <cstdint>

#include "bake/bake_context.h"
#include "bake/shadow_maps.h"
#include "model/model.h"
#include "platform/random.h"

// The open share around depth-map point Q: 3 * AOParticle samples (rounded half away from zero)
// within radius AOWidth * 0.5 / 100 * Scale cells, on the near side of Q. A sample counts only
// when its rounded column lies strictly between 0 and M and its rounded row within 0 .. M; a
// counting sample is open when it lies above the cell's depth. M = 2 DW - 2, N = 2 DW - 1; DepthMap
// must hold N x N cells. Each sample draws three numbers from Rng.
double FCSAmbientOcclusions(const TDbl3D& Q, int M, int N, int Scale, RandomGenerator& Rng);

// The shade bake's ambient stage. Needs DepthMap built just before for this model with the same
// Scale, A, B and DW, and AOMaps holding one TxWidth x TxWidth map per group initialised to
// ShadowMapEmpty. Every texel of every face gets FCSAmbientOcclusions of its point; each group's
// map is blurred with fill 1.0 after its last face. Runs on the pool threads.
//
// The samples of a texel visit come from a generator of their own, seeded from the texel, its
// face's running number and one draw of the process-wide generator per call: the maps are the
// same for any number of threads given that draw, and still differ from bake to bake. The
// process-wide sequence is drawn from but never reseeded.
//
// The stop request is tested before each group's faces and inside the walk: a stop returns soon,
// the groups before the current one finished and blurred, the current one holding the texels
// visited so far (which ones depends on the threads) and ShadowMapEmpty elsewhere, unblurred.
// Progress moves while a group is walked and reaches base + (g + 1) * 100 when group g is
// complete. Throws std::invalid_argument when the depth map or the maps do not fit.
void CSToAmbientOcclusions(const TOBJStates& model, int Scale, double A, double B, int DW,
                           TTxShadowMaps& AOMaps, BakeContext& ctx);

// The one draw of the process-wide generator that CSToAmbientOcclusions makes, as its stage's
// number; a bake that leaves the stage out makes it all the same, so later bakes draw alike.
std::uint64_t AmbientOcclusionDraw();

// The seed of the samples of texel (tu, tv) visited by the face of running number k, in the call
// whose draw is stage.
std::uint64_t AOTexelSeed(std::uint64_t stage, std::int32_t k, int tu, int tv);
