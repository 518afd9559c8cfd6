#pragma once
// Items (faces) sorted into bands of rows, each band listing its items in increasing order, built
// on the pool threads: the bakes' band passes walk these lists.
#include <cstddef>
#include <span>
#include <vector>

#include "platform/bucket_starts.h"
#include "platform/thread_pool.h"

class TBandLists {
 public:
  // For the items 0 .. n - 1 in chunks on the pool threads: setup(i), then bands_of(i, add), which
  // calls add(b) once for each band b < bands that item i lies in (any order). setup may prepare
  // what bands_of reads; bands_of is called again later for the same item and must give the same
  // bands.
  template <class Setup, class BandsOf>
  void Build(std::size_t n, std::size_t bands, Setup&& setup, BandsOf&& bands_of);

  std::size_t Count() const { return first_.empty() ? 0 : first_.size() - 1; }
  // The items of band b, in increasing order.
  std::span<const int> Band(std::size_t b) const {
    return {list_.data() + first_[b], first_[b + 1] - first_[b]};
  }
  // The number of (band, item) pairs.
  std::size_t Total() const { return list_.size(); }

 private:
  static constexpr std::size_t kChunk = 4096;
  std::vector<std::size_t> first_;  // band b's items are list_[first_[b] .. first_[b + 1])
  std::vector<int> list_;
};

template <class Setup, class BandsOf>
void TBandLists::Build(std::size_t n, std::size_t bands, Setup&& setup, BandsOf&& bands_of) {
  const std::size_t chunks = (n + kChunk - 1) / kChunk;
  // Per chunk and band: first the chunk's item count, then where its next item goes.
  std::vector<std::size_t> at(chunks * bands);
  ParallelFor(chunks, [&](std::size_t part) {
    std::size_t* count = &at[part * bands];
    for (std::size_t i = PartBegin(n, chunks, part); i < PartBegin(n, chunks, part + 1); ++i) {
      setup(i);
      bands_of(i, [count](std::size_t b) { ++count[b]; });
    }
  });
  // Each band's items chunk after chunk, so in increasing order.
  first_ = BucketStarts(at, chunks, bands);
  list_.resize(first_[bands]);
  ParallelFor(chunks, [&](std::size_t part) {
    std::size_t* slot = &at[part * bands];
    for (std::size_t i = PartBegin(n, chunks, part); i < PartBegin(n, chunks, part + 1); ++i)
      bands_of(i, [&](std::size_t b) { list_[slot[b]++] = int(i); });
  });
}
