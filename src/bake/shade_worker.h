#pragma once
// The two bake workers: the shade bake (shadow layer from a light and an eye direction) and the
// texture bake (source image of the current view direction onto its layer), each on its own
// thread.
//
// While a worker runs it uses the model behind PCS, the settings, Textures and their layers, the
// source images and placements, DepthMap and DepthNormals; nothing else may change them meanwhile.
#include "bake/worker.h"
#include "model/model.h"

// The progress maxima: 100 per group and reporting stage. The shade bake reports its writing
// stage, plus, unless ShadingType is 3 (Sumi), the depth-map build when SelfShadow or AOValue is
// above 0 and ambient occlusion when AOValue is above 0; the texture bake its projection, plus the
// depth-map build under "Sunrays" (BakeType other than 1).
int ShadowBakeMaxStatus(int GroupCount);
int TextureBakeMaxStatus(int GroupCount);

class TTxCSShadeWorker final : public TWorkerThread {
 public:
  // MaxStatus from ShadowBakeMaxStatus; dpWidth is the DepthMapWidth setting.
  TTxCSShadeWorker(TOBJStates* PCS, const TDbl3D& Light, const TDbl3D& Eye, int dpWidth);
  ~TTxCSShadeWorker() override { WaitFor(); }

  TOBJStates* const PCS;
  // Direction in which the light travels (light towards model), and from the eye towards the
  // model; normalised when the bake starts.
  TDbl3D Light;
  TDbl3D Eye;
  const int dpWidth;

 protected:
  // First the shadow layer of every group is set aside for Conclude (a stop meanwhile ends the
  // bake there). Stages in order: depth normals and light angles; when SelfShadow or AOValue is
  // above 0 and ShadingType is not 3 the depth map (DW = ShadeDepthMapWidth), cast shadows and
  // ambient occlusion, each only when its weight is above 0 (its maps are made only then), DepthMap
  // emptied after them; then the Sumi stage when ShadingType is 3, otherwise the shade compositing
  // with the normal and lighting functions the settings select. The Sumi style draws from the model
  // alone, so it makes no map and no depth map; with AOValue above 0 it still makes the ambient
  // stage's one draw of the process-wide generator, so later bakes draw as they would have.
  // After a stop request every later map stage is still entered and returns at its first test (the
  // cast shadows, which report no progress, at theirs too); the writing stage is not entered. The
  // stages run on the pool threads (platform/thread_pool.h) and test the stop request inside their
  // walks, so a stop is seen within milliseconds even inside one large face. Both map sets go to
  // the background release when the bake ends (TxShadowMapsReleaseAtEnd), and so does the depth
  // map's memory, so the worker does not wait for gigabytes to be given back. Memory that cannot be
  // had ends the bake with an OutOfMemoryError naming what needed it: the backup of the layers,
  // the shadow maps, the ambient-occlusion maps, the depth map, the cast shadows, the ambient
  // occlusion or the shading.
  void Execute() override;
};

// The texture bake (VELUNEAeraBake) after layer VeDir of every group has been set aside for
// Conclude (a stop meanwhile ends the bake there). Memory that cannot be had ends it with an
// OutOfMemoryError naming the backup of the layers, the depth map or the projection of the source
// image.
class TVELUNEAeraWorker final : public TWorkerThread {
 public:
  // MaxStatus from TextureBakeMaxStatus; dpWidth is the DepthMapWidth setting.
  TVELUNEAeraWorker(TOBJStates* PCS, int dpWidth);
  ~TVELUNEAeraWorker() override { WaitFor(); }

  TOBJStates* const PCS;
  const int dpWidth;

 protected:
  void Execute() override;
};

// Runs a whole bake on a worker thread (RunWorker) and returns when it has ended; poll (when
// given) is called about every interval_ms milliseconds meanwhile and once at the end, and may ask
// the worker to stop, which leaves the textures as they were. An exception that ended the bake is
// rethrown. For tools, tests and benchmarks.
void ShadowBakeRun(TOBJStates& CS, const TDbl3D& Light, const TDbl3D& Eye, int dpWidth,
                   const TWorkerPoll& poll = {}, int interval_ms = 10);
void TextureBakeRun(TOBJStates& CS, int dpWidth, const TWorkerPoll& poll = {},
                    int interval_ms = 10);
