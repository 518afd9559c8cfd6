#pragma once
// The middle step of a counting sort done in parts on the pool threads: each part has counted its
// items per bucket; this says where each part's items of each bucket go.
#include <cstddef>
#include <vector>

// at holds counts[part * buckets + bucket] on entry and, on return, where that part's first item
// of that bucket goes: the buckets one after another, and within a bucket the parts in order (so a
// bucket's items keep the parts' order). Returns each bucket's first position, and the total last.
inline std::vector<std::size_t> BucketStarts(std::vector<std::size_t>& at, std::size_t parts,
                                             std::size_t buckets) {
  std::vector<std::size_t> first(buckets + 1);
  std::size_t next = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    first[b] = next;
    for (std::size_t part = 0; part < parts; ++part) {
      const std::size_t count = at[part * buckets + b];
      at[part * buckets + b] = next;
      next += count;
    }
  }
  first[buckets] = next;
  return first;
}
