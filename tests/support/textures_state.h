#pragma once
// The whole texture set as a person's work: every layer of every texture, its use flag and pixels,
// to compare before and after something that must leave it alone.
#include <gtest/gtest.h>

#include <vector>

#include "bake/texture_set.h"

// Layer i of texture g at g * 7 + i.
using TexturesState = std::vector<TTxLayer>;

inline TexturesState TexturesNow() {
  TexturesState s;
  for (int g = 0; g < TxCount; ++g)
    for (const TTxLayer& layer : Textures[g]->Tx) s.push_back(layer);
  return s;
}

inline void ExpectTextures(const TexturesState& expected) {
  ASSERT_EQ(std::size_t(TxCount) * 7, expected.size());
  for (int g = 0; g < TxCount; ++g)
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(testing::Message() << "group " << g << " layer " << i);
      const TTxLayer& want = expected[std::size_t(g) * 7 + std::size_t(i)];
      EXPECT_EQ(Textures[g]->Tx[i].b, want.b);
      EXPECT_TRUE(Textures[g]->Tx[i].bmp == want.bmp);
    }
}
