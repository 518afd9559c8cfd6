// Bakes that do not run to their end keep the user's work: a stop at any point, or a failure,
// leaves every layer of every texture and its use flag as before the bake, and the next bake
// gives what an uninterrupted one gives. The saved copy costs one layer per texture group.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "bake/shade_support.h"
#include "bake/shade_worker.h"
#include "bake/sources.h"
#include "platform/background_release.h"
#include "platform/random.h"
#include "platform/thread_pool.h"
#include "support/heap_bytes.h"
#include "support/quadrants.h"
#include "support/textures_state.h"

namespace {

const TDbl3D kLight{0.3, 0.5, -1}, kEye{0.2, -0.3, -1};

class BakeStopTest : public BakeCoreTest {
 protected:
  void TearDown() override {
    SetThreadCount(0);
    BakeCoreTest::TearDown();
  }

  // Textures for `groups` groups holding the user's work: every layer a pattern of its own,
  // every other layer in use.
  static void UsersWork(int groups) {
    TxCreate(groups);
    for (int g = 0; g < groups; ++g)
      for (int i = 0; i < 7; ++i) {
        TTxLayer& layer = Textures[g]->Tx[i];
        layer.b = (g + i) % 2 == 0;
        const BitmapData d = layer.bmp.Map(MapAccess::Write);
        for (int y = 0; y < TxWidth; ++y)
          for (int x = 0; x < TxWidth; ++x)
            d.SetPixel(x, y, MakeColor(std::uint8_t(x * 7 + y + g * 40 + i * 90), std::uint8_t(x + g * 30),
                                       std::uint8_t(y + i * 20), std::uint8_t(x ^ y)));
      }
  }
};

// The kinds of bake, each under settings that make it run every stage it has.
enum class Kind { Sunrays, XRay, Shade, Sumi };

const char* Name(Kind k) {
  switch (k) {
    case Kind::Sunrays: return "Sunrays";
    case Kind::XRay: return "X-ray";
    case Kind::Shade: return "shade";
    case Kind::Sumi: return "Sumi";
  }
  return "";
}

void UseSettingsOf(Kind k) {
  VeDir = 0;
  SourceBitmaps[0].Assign(QuadrantPhoto());
  SourcePlacements[0] = {-1, -1, 2, 2};
  BakeType = k == Kind::XRay ? 1 : 0;
  ShadingType = k == Kind::Sumi ? 3 : 2;
  LightingType = 1;
  SelfShadow = 100;  // cast shadows, and the depth map before them
  AOValue = 50, AOParticle = 2, AOWidth = 25;
  SumiLine = 2;
}

std::unique_ptr<TWorkerThread> MakeWorker(Kind k, TOBJStates& m) {
  constexpr int dpWidth = 128;
  if (k == Kind::Sunrays || k == Kind::XRay) return std::make_unique<TVELUNEAeraWorker>(&m, dpWidth);
  return std::make_unique<TTxCSShadeWorker>(&m, kLight, kEye, dpWidth);
}

// Where the stop request comes: before the worker starts, at its first progress, half-way, as the
// last stage starts on the last group (every other group written), or once the last stage has
// ended (before the owner concludes).
enum class At { BeforeStart, Early, Middle, LastGroup, AfterTheEnd };

TEST_F(BakeStopTest, AStoppedBakeLeavesEveryLayerAsItWasAndTheNextOneAsIfUninterrupted) {
  TxWidth = 256;
  constexpr int kGroups = 3;
  SetThreadCount(1);  // groups long enough for the poll to stop inside them
  for (Kind kind : {Kind::Sunrays, Kind::XRay, Kind::Shade, Kind::Sumi}) {
    SCOPED_TRACE(Name(kind));
    UseSettingsOf(kind);
    TOBJStates m = MakeSphere(kGroups);
    UsersWork(kGroups);
    const TexturesState work = TexturesNow();
    RandomSeed(7);  // ambient occlusion draws its pattern from the process-wide generator
    ASSERT_TRUE(RunWorker(*MakeWorker(kind, m)));
    const TexturesState uninterrupted = TexturesNow();
    const int layer = kind == Kind::Sunrays || kind == Kind::XRay ? VeDir : 6;
    for (int g = 0; g < kGroups; ++g) {
      // The bake changes the layer in every group: a stop that kept any of its work would show.
      EXPECT_FALSE(Textures[g]->Tx[layer].bmp == work[std::size_t(g) * 7 + std::size_t(layer)].bmp);
    }

    for (At at : {At::BeforeStart, At::Early, At::Middle, At::LastGroup, At::AfterTheEnd}) {
      SCOPED_TRACE(int(at));
      // Where it was meant to come, the stop leaves the bake unfinished (or, after the end,
      // finished); a loaded machine may poll too late, and then the run is repeated.
      bool stoppedWhereMeant = false;
      for (int attempt = 0; attempt < 3 && !stoppedWhereMeant; ++attempt) {
        UsersWork(kGroups);
        std::unique_ptr<TWorkerThread> w = MakeWorker(kind, m);
        const float max = float(w->MaxStatus);
        if (at == At::BeforeStart) w->Terminate();
        const bool complete = RunWorker(*w, [&](TWorkerThread& t) {
          const float s = t.Status();
          if ((at == At::Early && s > 0) || (at == At::Middle && s >= max / 2) ||
              (at == At::LastGroup && s >= max - 100) || (at == At::AfterTheEnd && !t.IsRunning()))
            t.Terminate();
        }, 0);
        EXPECT_FALSE(complete);
        ExpectTextures(work);
        EXPECT_TRUE(DepthMap.empty());
        stoppedWhereMeant = (at == At::AfterTheEnd) == (w->Status() == max);
      }
      EXPECT_TRUE(stoppedWhereMeant);

      // The next bake, run to its end, gives what the uninterrupted one gave.
      RandomSeed(7);
      EXPECT_TRUE(RunWorker(*MakeWorker(kind, m)));
      ExpectTextures(uninterrupted);
    }
  }
}

// Writes its layer in every texture, then ends as told: the base's keeping and conclusion, also
// for a failure after the layers were written, which the real bakes meet only without memory.
class ScribblingWorker final : public TWorkerThread {
 public:
  enum End { Finish, WaitForStop, Fail };
  ScribblingWorker(int Layer, int Count, End end) : TWorkerThread(100), layer_(Layer), count_(Count), end_(end) {}
  ~ScribblingWorker() override { WaitFor(); }

 protected:
  void Execute() override {
    if (!KeepLayer(layer_, count_)) return;
    for (int g = 0; g < count_; ++g) {
      Textures[g]->Tx[layer_].b = true;
      Textures[g]->Tx[layer_].bmp.Clear(0x12345678);
    }
    Context().SetStatus(100);
    if (end_ == Fail) throw std::runtime_error("stage failed");
    while (end_ == WaitForStop && !Context().StopRequested()) std::this_thread::yield();
  }

 private:
  const int layer_, count_;
  const End end_;
};

TEST_F(BakeStopTest, OnlyABakeThatRanToItsEndKeepsWhatItWrote) {
  TxWidth = 32;
  for (ScribblingWorker::End end : {ScribblingWorker::Finish, ScribblingWorker::WaitForStop, ScribblingWorker::Fail}) {
    SCOPED_TRACE(int(end));
    UsersWork(3);
    const TexturesState work = TexturesNow();
    ScribblingWorker w(3, 3, end);
    if (end == ScribblingWorker::Finish) {
      w.Start();
      EXPECT_TRUE(w.Conclude());  // waits for the thread's end
      for (int g = 0; g < 3; ++g) {
        EXPECT_TRUE(Textures[g]->Tx[3].b);
        EXPECT_TRUE(AllPixels(Textures[g]->Tx[3].bmp, 0x12345678));
      }
      EXPECT_TRUE(w.Conclude());  // a second conclusion changes nothing
      EXPECT_TRUE(AllPixels(Textures[0]->Tx[3].bmp, 0x12345678));
      continue;
    }
    if (end == ScribblingWorker::Fail)
      EXPECT_THROW(RunWorker(w), std::runtime_error);
    else
      EXPECT_FALSE(RunWorker(w, [](TWorkerThread& t) {
        if (t.Status() == 100) t.Terminate();  // once every layer is written
      }, 1));
    ExpectTextures(work);
  }
}

// The saved layers are made as the bake starts and kept until its owner concludes it: once its
// stages have ended and their memory is given back, the worker holds one layer per texture group,
// no more. After the conclusion nothing stays, whether the bake ran to its end or was stopped.
TEST_F(BakeStopTest, TheSavedCopyCostsOneLayerPerGroup) {
  TxWidth = 512;
  constexpr int kGroups = 4;
  const double layerBytes = 512.0 * 512 * 4;
  for (Kind kind : {Kind::XRay, Kind::Shade}) {
    for (bool stop : {false, true}) {
      SCOPED_TRACE(testing::Message() << Name(kind) << (stop ? " stopped" : " complete"));
      UseSettingsOf(kind);
      SelfShadow = 0, AOValue = 0;  // no depth map
      TOBJStates m = MakeSphere(kGroups);
      UsersWork(kGroups);
      std::unique_ptr<TWorkerThread> w = MakeWorker(kind, m);
      WaitForBackgroundReleases();
      const double baseline = double(HeapBytesInUse());
      double atTheEnd = -1;
      RunWorker(*w, [&](TWorkerThread& t) {
        if (t.IsRunning()) {
          if (stop && t.Status() >= 50) t.Terminate();
          return;
        }
        WaitForBackgroundReleases();
        atTheEnd = double(HeapBytesInUse()) - baseline;  // the worker has ended, not yet concluded
      }, 0);
      WaitForBackgroundReleases();
      const double after = double(HeapBytesInUse()) - baseline;
      EXPECT_NEAR(atTheEnd / layerBytes, kGroups, 0.25);
      EXPECT_NEAR(after / layerBytes, 0, 0.25);
    }
  }
}

}  // namespace
