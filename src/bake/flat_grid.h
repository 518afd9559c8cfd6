#pragma once
// A square grid of values in one flat block of memory, indexed grid[i][j]: grid[i] is line i, a
// span of Side() values. The bakes' per-texel maps are such grids, so a map is one allocation and
// one pointer away from any cell.
#include <cstddef>
#include <new>
#include <span>

#include "platform/checked_alloc.h"
#include "platform/thread_pool.h"

template <class T>
class TFlatGrid {
 public:
  TFlatGrid() = default;

  // side x side cells, all value. Throws std::bad_alloc when the memory cannot be had (the grid is
  // then left as it was).
  void Assign(std::size_t side, const T& value) {
    if (side != 0 && side > cells_.max_size() / side) throw std::bad_alloc();
    CheckedUninitVector<T> cells;
    cells.resize(side * side);
    cells_.swap(cells);
    side_ = side;
    Fill(value);
  }
  // Back to 0 x 0, memory released.
  void Release() {
    CheckedUninitVector<T>().swap(cells_);
    side_ = 0;
  }
  // Every cell := value (large grids on the pool threads).
  void Fill(const T& value) { ParallelFill(cells_.data(), cells_.size(), value); }

  // The number of lines (and of cells per line).
  std::size_t size() const { return side_; }
  bool empty() const { return side_ == 0; }
  std::span<T> operator[](std::size_t i) { return {cells_.data() + i * side_, side_}; }
  std::span<const T> operator[](std::size_t i) const { return {cells_.data() + i * side_, side_}; }
  T* data() { return cells_.data(); }
  const T* data() const { return cells_.data(); }

  // Iteration over the lines.
  template <class Span, class Cell>
  class LineIterator {
   public:
    LineIterator(Cell* at, std::size_t side) : at_(at), side_(side) {}
    Span operator*() const { return {at_, side_}; }
    LineIterator& operator++() {
      at_ += side_;
      return *this;
    }
    bool operator!=(const LineIterator& o) const { return at_ != o.at_; }

   private:
    Cell* at_;
    std::size_t side_;
  };
  using iterator = LineIterator<std::span<T>, T>;
  using const_iterator = LineIterator<std::span<const T>, const T>;
  iterator begin() { return {cells_.data(), side_}; }
  iterator end() { return {cells_.data() + side_ * side_, side_}; }
  const_iterator begin() const { return {cells_.data(), side_}; }
  const_iterator end() const { return {cells_.data() + side_ * side_, side_}; }

 private:
  CheckedUninitVector<T> cells_;
  std::size_t side_ = 0;
};
