#pragma once
// Ambient occlusion: per texel, the share of random points around the surface point that lie in
// free space in the light-view depth map.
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
// map is blurred with fill 1.0 after its last face. The stop request is tested before each face
// (returning at once, leaving the current group unblurred); progress advances after each face.
// The samples come from a generator seeded once per call from the process-wide one, so the
// process-wide sequence is drawn from but never reseeded. Throws std::invalid_argument when the
// depth map or the maps do not fit.
void CSToAmbientOcclusions(const TOBJStates& model, int Scale, double A, double B, int DW,
                           TTxShadowMaps& AOMaps, BakeContext& ctx);
