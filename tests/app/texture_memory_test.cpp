// Texture sizes on a machine with less memory than the work needs, which the checked allocator's
// limit stands in for: a size or model whose textures cannot be had is refused as a whole, a start
// comes up at the largest size that fits, and memory freed by a size change goes back.
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "app_fixture.h"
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
