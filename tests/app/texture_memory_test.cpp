// Texture sizes on a machine with less memory than the work needs: one whose kernel reports less
// (FakeMachine), where the work is refused before it is made, and one where the allocations fail
// (the checked allocator's limit). A size or model whose textures do not fit is refused as a whole,
// a start comes up at the largest size that fits, and memory freed by a size change goes back.
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "support/fake_machine.h"
#include "support/memory_limit.h"
#include "support/textures_state.h"

namespace {

constexpr std::size_t kLayer2048 = std::size_t(2048) * 2048 * 4;

class TextureMemory : public AppTest {
 protected:
  void ExpectSize(int width) {
    EXPECT_EQ(TxWidth, width);
    for (int g = 0; g < TxCount; ++g) EXPECT_EQ(Textures[g]->Tx[6].bmp.Width(), width) << "group " << g;
    EXPECT_EQ(W->StatusBarLabel4->text(), QStringLiteral("Size:%1x%1").arg(width));
    const std::pair<QAction*, int> ticks[] = {
        {W->AcTextureSize0512, 512}, {W->AcTextureSize1024, 1024}, {W->AcTextureSize2048, 2048}};
    for (const auto& [action, size] : ticks) EXPECT_EQ(action->isChecked(), size == width) << size;
  }
  // Shadow, then Bake Shadow: the shade bake runs to its end with no message and writes the shadow
  // layer of every group.
  void ExpectAShadeBakeRuns() {
    messages.clear();
    QTest::mouseClick(W->BtShadow, Qt::LeftButton);
    QTest::mouseClick(W->BtBake, Qt::LeftButton);
    EXPECT_TRUE(messages.empty()) << messages.front();
    for (int g = 0; g < TxCount; ++g) EXPECT_TRUE(Textures[g]->Tx[6].b) << "no shadow layer in group " << g;
  }
};

// The process's resident memory in bytes.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace

// Room for the seven layers of three groups at 2048, but not for their preview beside them: the
// size stays 512 with the work in it, the menu, the status bar and Setup.ini say 512, and a bake
// still bakes. A model whose textures do not fit even at 512 is not opened, and says so.
TEST_F(TextureMemory, ASizeOrModelThatDoesNotFitIsRefusedAndTheWorkStays) {
  OpenModelOfGroups(3);
  PaintNoise(0);  // the user's work, to be kept
  const TexturesState work = TexturesNow();
  {
    const MemoryLimit limit(3 * 7 * kLayer2048);
    W->AcTextureSize2048->trigger();
  }
  EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures 2048 \u00d7 2048 for 3 texture "
                                               "groups; they stay 512 \u00d7 512."});
  ExpectSize(512);
  ExpectTextures(work);

  messages.clear();
  WriteModelOfGroups("big", 40);
  {
    const MemoryLimit limit(10 * 7 * kLayer2048 / 16);
    AnswerFileDialog(files.File("big.obj"));
    W->AcFileOpen->trigger();
  }
  EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures 512 \u00d7 512 for 40 texture "
                                               "groups; \"big.obj\" was not opened."});
  EXPECT_EQ(W->StatusBarLabel1->text(), "Model: groups.obj");
  ExpectSize(512);
  ExpectTextures(work);

  CloseWindow();
  EXPECT_NE(ReadTextFile(SettingsFile()).find("\nTxWidth=512\n"), std::string::npos);
}

// Setup.ini says 2048, but this start has room for three groups only at 1024: the window comes
// up at 1024 and says why.
TEST_F(TextureMemory, AStartWhoseSizeDoesNotFitComesUpAtTheLargestThatDoes) {
  OpenModelOfGroups(3);
  W->AcTextureSize2048->trigger();
  ExpectSize(2048);
  CloseWindow();
  ResetSettingsToDefaults();
  messages.clear();
  const MemoryLimit limit(3 * 7 * kLayer2048);
  OpenModelOfGroups(3);
  EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures 2048 \u00d7 2048 for 3 texture "
                                               "groups; they are 1024 \u00d7 1024."});
  ExpectSize(1024);
}

// Four groups at 2048 take about 600 MB with their preview; back at 512 that memory goes back to
// the system within a second, not at the end of the session.
TEST_F(TextureMemory, MemoryFreedByASizeChangeGoesBack) {
  OpenModelOfGroups(4);
  RunEventLoop(400);
  const std::size_t before = ResidentBytes();
  W->AcTextureSize2048->trigger();
  RunEventLoop(100);
  const std::size_t large = ResidentBytes();
  ASSERT_GT(large, before + 4 * 7 * kLayer2048) << "the textures at 2048 were not seen";
  W->AcTextureSize0512->trigger();
  std::size_t after = ResidentBytes();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (after > before + 64 * 1024 * 1024 && std::chrono::steady_clock::now() < end) {
    RunEventLoop(50);
    after = ResidentBytes();
  }
  EXPECT_LE(after, before + 64 * 1024 * 1024)
      << "resident: " << before / 1048576 << " MB at 512, " << large / 1048576 << " MB at 2048, "
      << after / 1048576 << " MB back at 512";
}

// 1 GB available and no swap: 40 groups at 2048 (9.6 GB with a bake's room) are refused before
// anything is made, the work stays at 512, a save writes 40 files of 512 and Setup.ini keeps 512.
// The same machine with 9 GB of swap would take them: swap counts (4 groups here, which need
// 1.4 GB: 100 MB and 2 GB of swap take them, 100 MB alone does not).
TEST_F(TextureMemory, ASizeTheMachineCannotGiveIsRefusedAndSwapCounts) {
  {
    const FakeMachine machine(1 * kGiB, 0);
    OpenModelOfGroups(40);
    PaintNoise(7);
    const TexturesState work = TexturesNow();
    W->AcTextureSize2048->trigger();
    EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures 2048 \u00d7 2048 for 40 "
                                                 "texture groups; they stay 512 \u00d7 512."});
    ExpectSize(512);
    ExpectTextures(work);
    AnswerFileDialog(files.File("t.png"));
    W->AcTextureSave->trigger();
  }
  for (int g = 0; g < 40; ++g) {
    Bitmap saved;
    LoadImageFile(files.File("t-" + std::string(g < 10 ? "0" : "") + std::to_string(g) + ".png"), saved);
    EXPECT_EQ(saved.Width(), 512) << g;
  }
  CloseWindow();
  EXPECT_NE(ReadTextFile(SettingsFile()).find("\nTxWidth=512\n"), std::string::npos);

  ResetSettingsToDefaults();
  messages.clear();
  OpenModelOfGroups(4);
  {
    const FakeMachine machine(100 * kMiB, 0);
    W->AcTextureSize2048->trigger();
    ExpectSize(512);
  }
  EXPECT_EQ(messages.size(), 1u);
  messages.clear();
  {
    const FakeMachine machine(100 * kMiB, 2 * kGiB);
    W->AcTextureSize2048->trigger();
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
  ExpectSize(2048);
}

// Plenty of memory by the kernel's estimate, but less under the process's own limits: a control
// group's (either hierarchy) or the address space's. The tightest wins.
TEST_F(TextureMemory, TheProcesssOwnLimitsWinOverTheMachinesMemory) {
  OpenModelOfGroups(4);  // 2048 takes 0.8 GB with the room to spare
  struct Case {
    const char* what;
    void (*limit)(FakeMachine&);
  };
  const Case cases[] = {
      {"control group", [](FakeMachine& m) { m.InControlGroup("/user.slice/app", "1073741824", 400 * kMiB); }},
      {"memory group", [](FakeMachine& m) { m.InMemoryGroup("/app", 1 * kGiB, 400 * kMiB); }},
      {"address space", [](FakeMachine& m) { m.LimitAddressSpace(1536 * kMiB, 900 * kMiB); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    FakeMachine machine(20 * kGiB, 0);
    c.limit(machine);
    W->AcTextureSize2048->trigger();
    EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures 2048 \u00d7 2048 for 4 "
                                                 "texture groups; they stay 512 \u00d7 512."});
    ExpectSize(512);
  }
}

// 3 GB available and TxWidth=2048 stored: the start says so and comes up at 1024, whose 2.7 GB
// (with a bake's and the program's room) fit.
TEST_F(TextureMemory, AStartOnASmallerMachineComesUpAtTheLargestSizeItCanGive) {
  TxWidth = 2048;
  const FakeMachine machine(3 * kGiB, 0);
  OpenModelOfGroups(40);
  EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures 2048 \u00d7 2048 for 40 "
                                               "texture groups; they are 1024 \u00d7 1024."});
  ExpectSize(1024);
}

// Not even the default sphere's textures at 512 fit: the start says so, and the program ends.
TEST_F(TextureMemory, AStartWithoutRoomForTheSmallestTexturesSaysItCannotStart) {
  const FakeMachine machine(200 * kMiB, 0);
  W = CreateAppWindows(nullptr);
  EXPECT_FALSE(W->Started());
  EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures 512 \u00d7 512 for 1 "
                                               "texture group; VELUNE4 cannot start."});
}

// Choosing the size in use changes nothing: the baked work stays, with no question and no message,
// also where a new set of that size would not fit.
TEST_F(TextureMemory, TheSizeInUseKeepsTheLayers) {
  OpenWindow();
  BakeQuadrantPhotoOntoFront();
  ASSERT_TRUE(Textures[0]->Tx[0].b) << "nothing was baked";
  const TexturesState work = TexturesNow();
  W->AcTextureSize0512->trigger();
  {
    const FakeMachine machine(100 * kMiB, 0);
    W->AcTextureSize0512->trigger();
  }
  RunEventLoop();
  EXPECT_TRUE(messages.empty()) << messages.front();
  ExpectSize(512);
  ExpectTextures(work);
}

// Setup.ini says 2048 and four groups come: the start takes the largest size at which every bake
// still has room, and Texture > Size judges that room alike, from 512 and from the size taken.
// The machine's memory is both what the kernel reports and what the allocations can have, so a
// shade bake with cast shadows and ambient occlusion at the size taken must find its maps. (With
// the resolution 1024 the bakes' depth map takes 108 MB: four groups need 424 MB at 512, 604 MB
// at 1024 and 1324 MB at 2048.)
TEST_F(TextureMemory, AStartAndTheSizeMenuTakeTheSameSizesAndEveryShadeBakeFits) {
  struct Case {
    std::uint64_t memory;
    int taken;
  } const cases[] = {{500 * kMiB, 512}, {1 * kGiB, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.memory / kMiB << " MB");
    std::filesystem::remove(SettingsFile());
    ResetSettingsToDefaults();
    messages.clear();
    TxWidth = 2048;
    AOValue = 50, AOParticle = 1;
    const FakeMachine machine(c.memory, 0);
    const MemoryLimit allocations(std::size_t(c.memory) - CheckedBytesHeld());
    OpenModelOfGroups(4);
    EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures 2048 \u00d7 2048 for 4 "
                                                 "texture groups; they are " + SizeText(c.taken) + "."});
    ExpectSize(c.taken);

    ExpectAShadeBakeRuns();

    W->AcTextureSize0512->trigger();
    W->AcTextureSize1024->trigger();
    const int refused = c.taken == 512 ? 1024 : 2048;
    if (refused == 2048) W->AcTextureSize2048->trigger();
    EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures " + SizeText(refused) +
                                                 " for 4 texture groups; they stay " + SizeText(c.taken) + "."});
    ExpectSize(c.taken);
    CloseWindow();
  }
}

// Four groups at 1024 with the resolution 512 on a machine of 760 MB: the bakes' depth map takes
// 27 MB at the resolution 512, 108 MB at 1024 and 432 MB at 2048, where the bakes would not fit
// beside the textures (928 MB). Texture > Resolution > 2048 is refused and the resolution stays
// 512, in the menu, for the bakes and in Setup.ini; 1024 is taken, and 512 again. The start reads
// the resolution before it chooses the size: with 2048 stored it comes up at 512 (748 MB).
TEST_F(TextureMemory, AFinerResolutionWhoseBakesDoNotFitIsRefusedAndTheResolutionStays) {
  const FakeMachine machine(760 * kMiB, 0);
  TxWidth = 1024;
  DepthMapWidth = 512;
  AOValue = 50, AOParticle = 1;
  OpenModelOfGroups(4);
  ASSERT_TRUE(messages.empty()) << messages.front();
  ExpectSize(1024);
  auto expectResolution = [&](int resolution) {
    const std::pair<QAction*, int> resolutions[] = {
        {W->AcTextureResolution0512, 512}, {W->AcTextureResolution1024, 1024}, {W->AcTextureResolution2048, 2048}};
    EXPECT_EQ(DepthMapWidth, resolution);
    for (const auto& [action, tag] : resolutions) EXPECT_EQ(action->isChecked(), tag == resolution) << tag;
  };

  W->AcTextureResolution2048->trigger();
  EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to bake at the resolution 2048 with the textures "
                                               "1024 \u00d7 1024 for 4 texture groups; it stays 512."});
  expectResolution(512);
  ExpectAShadeBakeRuns();

  W->AcTextureResolution1024->trigger();
  expectResolution(1024);
  W->AcTextureResolution0512->trigger();
  expectResolution(512);
  EXPECT_TRUE(messages.empty()) << messages.front();
  CloseWindow();
  EXPECT_NE(ReadTextFile(SettingsFile()).find("\nDepthMapWidth=512\n"), std::string::npos);

  WriteTextFile(SettingsFile(), "[Setup]\nTxWidth=1024\nDepthMapWidth=2048\n");
  ResetSettingsToDefaults();
  OpenModelOfGroups(4);
  EXPECT_EQ(messages, std::vector<std::string>{"Not enough memory to make the textures 1024 \u00d7 1024 for 4 "
                                               "texture groups; they are 512 \u00d7 512."});
  ExpectSize(512);
  expectResolution(2048);
}
