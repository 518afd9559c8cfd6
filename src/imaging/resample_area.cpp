#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/resample_fast.h"

std::array<double, 4> CubicWeights(double t) {
  // Outer samples: -|u|^3 + 5u^2 - 8|u| + 4; inner samples: |u|^3 - 2u^2 + 1.
  const auto outer = [](double u) {
    const double au = std::fabs(u);
    return -(au * au * au) + 5 * (u * u) - 8 * au + 4;
  };
  const auto inner = [](double u) {
    const double au = std::fabs(u);
    return au * au * au - 2 * (u * u) + 1;
  };
  return {outer(t + 1), inner(t), inner(t - 1), outer(t - 2)};
}

namespace {

double CubicWith(const std::array<double, 4>& w, double a, double b, double c, double d, double lo,
                 double hi) {
  return std::clamp(a * w[0] + b * w[1] + c * w[2] + d * w[3], lo, hi);
}

// v in 0..255 rounded to the nearest integer, a tie to the even one: adding and taking off 2^52
// leaves no fraction bits, and the addition rounds as the default mode does (like nearbyint).
double RoundByte(double v) { return (v + 0x1p52) - 0x1p52; }

// One step of the sweep over the boundaries of source and destination pixels along one axis.
struct Segment {
  double length;  // the step's length in source units
  double t;       // position of the step's end inside its source pixel, 1.0 at the pixel's end
  int source;     // the source pixel the step lies in, held inside the image
  int dest;       // the destination pixel it adds to
  bool destEnd;   // the step ends a destination pixel
};

// The steps up to the end of the last destination pixel. A source boundary closer than 0.0001 to
// the next destination boundary comes after it.
std::vector<Segment> Sweep(int srcLen, int dstLen, double r) {
  std::vector<Segment> steps;
  steps.reserve(std::size_t(srcLen) + std::size_t(dstLen));
  int s = 0;
  int d = 0;
  double pos = 0.0;
  double prev = 0.0;
  while (d < dstLen) {
    Segment step;
    step.source = std::min(s, srcLen - 1);
    step.dest = d;
    if ((s + 1) + 0.0001 < pos + r) {
      ++s;
      step.length = s - prev;
      step.t = 1.0;
      step.destEnd = false;
    } else {
      pos += r;
      step.length = pos - prev;
      step.t = pos - s;
      step.destEnd = true;
      ++d;
    }
    prev += step.length;
    steps.push_back(step);
  }
  return steps;
}

std::vector<std::array<double, 4>> CubicWeightsOf(const std::vector<Segment>& steps) {
  std::vector<std::array<double, 4>> w;
  w.reserve(steps.size());
  for (const Segment& s : steps) w.push_back(CubicWeights(s.t));
  return w;
}

// Per column step, the four bytes of one source row interpolated horizontally at the step's end:
// linearly, or with Cubic clamped to 0..255 (mode 1); `rounded` holds the latter to the nearest
// integer as well. Computed once per source row and reused while the row is in use.
struct RowValues {
  int row = -1;
  std::vector<double> value;
  std::vector<double> rounded;
};

class AreaResampler {
 public:
  AreaResampler(const Bitmap& src, Bitmap& dst, int mode)
      : src_(src),
        dst_(dst),
        bicubic_(mode == 1),
        srcW_(src.Width()),
        srcH_(src.Height()),
        xr_(double(srcW_) / dst.Width()),
        yr_(double(srcH_) / dst.Height()),
        columns_(Sweep(srcW_, dst.Width(), xr_)),
        rows_(Sweep(srcH_, dst.Height(), yr_)),
        columnWeights_(bicubic_ ? CubicWeightsOf(columns_) : std::vector<std::array<double, 4>>()),
        weight_(columns_.size()),
        acc_(std::size_t(dst.Width()) * 4) {}

  void Run();

 private:
  const std::uint8_t* Pixel(int x, int y) const {
    return src_.Bits() + (std::size_t(y) * std::size_t(srcW_) + std::size_t(x)) * 4;
  }
  // The neighbours of pixel i along an axis of n pixels, replaced by the nearest inside at the
  // edges: -1, +1 and +2 (which falls back to the one used for +1).
  static int Before(int i) { return i > 0 ? i - 1 : i; }
  static int After(int i, int n) { return i + 1 <= n - 1 ? i + 1 : i; }
  static int After2(int i, int n) { return i + 1 < n - 1 ? i + 2 : After(i, n); }

  // The values of source rows ys, computing those not at hand in cache slots not asked for.
  std::array<const RowValues*, 4> Rows(const std::array<int, 4>& ys);
  void Fill(RowValues& r, int y) const;
  void AddStep(const Segment& rowStep);
  void WriteRow(int y);

  const Bitmap& src_;
  Bitmap& dst_;
  bool bicubic_;
  int srcW_;
  int srcH_;
  double xr_;
  double yr_;
  std::vector<Segment> columns_;
  std::vector<Segment> rows_;
  std::vector<std::array<double, 4>> columnWeights_;  // bicubic: the weights at each step's t
  std::vector<double> weight_;
  std::vector<double> acc_;
  std::array<RowValues, 4> cache_;
};

std::array<const RowValues*, 4> AreaResampler::Rows(const std::array<int, 4>& ys) {
  const auto asked = [&ys](int row) { return std::find(ys.begin(), ys.end(), row) != ys.end(); };
  std::array<const RowValues*, 4> found{};
  for (int i = 0; i < 4; ++i) {
    for (const RowValues& r : cache_) {
      if (r.row == ys[i]) found[i] = &r;
    }
    if (found[i] != nullptr) continue;
    RowValues& free = *std::find_if(cache_.begin(), cache_.end(),
                                    [&asked](const RowValues& r) { return !asked(r.row); });
    Fill(free, ys[i]);
    found[i] = &free;
  }
  return found;
}

void AreaResampler::Fill(RowValues& r, int y) const {
  r.row = y;
  r.value.resize(columns_.size() * 4);
  r.rounded.resize(columns_.size() * 4);
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    const Segment& c = columns_[k];
    const double tx = c.t;
    const std::uint8_t* p0 = Pixel(c.source, y);
    const std::uint8_t* p1 = Pixel(After(c.source, srcW_), y);
    if (bicubic_) {
      const std::array<double, 4>& w = columnWeights_[k];
      const std::uint8_t* pm = Pixel(Before(c.source), y);
      const std::uint8_t* p2 = Pixel(After2(c.source, srcW_), y);
      for (int b = 0; b < 4; ++b) {
        const double v = CubicWith(w, pm[b], p0[b], p1[b], p2[b], 0, 255);
        r.value[k * 4 + b] = v;
        r.rounded[k * 4 + b] = RoundByte(v);
      }
    } else {
      for (int b = 0; b < 4; ++b) r.value[k * 4 + b] = p0[b] * (1 - tx) + p1[b] * tx;
    }
  }
}

void AreaResampler::AddStep(const Segment& rowStep) {
  const double fy = rowStep.length;
  const double ty = rowStep.t;
  const int sy = rowStep.source;
  const bool enlargeX = xr_ < 1;
  const bool enlargeY = yr_ < 1;
  for (std::size_t k = 0; k < columns_.size(); ++k) weight_[k] = columns_[k].length * fy;
  const std::size_t steps = columns_.size();
  if (enlargeX && enlargeY && bicubic_) {
    const std::array<double, 4> w = CubicWeights(ty);
    const auto [P, C, N, N2] = Rows({Before(sy), sy, After(sy, srcH_), After2(sy, srcH_)});
    for (std::size_t k = 0; k < steps; ++k) {
      double* acc = &acc_[std::size_t(columns_[k].dest) * 4];
      for (std::size_t b = 0; b < 4; ++b) {
        const std::size_t i = k * 4 + b;
        acc[b] += CubicWith(w, P->rounded[i], C->rounded[i], N->rounded[i], N2->rounded[i], 0, 255) * weight_[k];
      }
    }
  } else if (enlargeX && enlargeY) {
    const std::array<const RowValues*, 4> rows = Rows({sy, After(sy, srcH_), sy, sy});
    const RowValues* C = rows[0];
    const RowValues* N = rows[1];
    for (std::size_t k = 0; k < steps; ++k) {
      double* acc = &acc_[std::size_t(columns_[k].dest) * 4];
      for (std::size_t b = 0; b < 4; ++b) {
        const std::size_t i = k * 4 + b;
        acc[b] += (C->value[i] * (1 - ty) + N->value[i] * ty) * weight_[k];
      }
    }
  } else if (enlargeX) {
    const RowValues* C = Rows({sy, sy, sy, sy})[0];
    for (std::size_t k = 0; k < steps; ++k) {
      double* acc = &acc_[std::size_t(columns_[k].dest) * 4];
      for (std::size_t b = 0; b < 4; ++b) acc[b] += C->value[k * 4 + b] * weight_[k];
    }
  } else if (enlargeY) {
    const std::array<double, 4> w = CubicWeights(ty);
    const int yp = Before(sy);
    const int yn = After(sy, srcH_);
    const int yn2 = After2(sy, srcH_);
    for (std::size_t k = 0; k < steps; ++k) {
      const int sx = columns_[k].source;
      const std::uint8_t* P = Pixel(sx, yp);
      const std::uint8_t* C = Pixel(sx, sy);
      const std::uint8_t* N = Pixel(sx, yn);
      const std::uint8_t* N2 = Pixel(sx, yn2);
      double* acc = &acc_[std::size_t(columns_[k].dest) * 4];
      for (int b = 0; b < 4; ++b) {
        const double v = bicubic_ ? CubicWith(w, P[b], C[b], N[b], N2[b], 0, 255)
                                  : C[b] * (1 - ty) + N[b] * ty;
        acc[b] += v * weight_[k];
      }
    }
  } else {
    for (std::size_t k = 0; k < steps; ++k) {
      const std::uint8_t* C = Pixel(columns_[k].source, sy);
      double* acc = &acc_[std::size_t(columns_[k].dest) * 4];
      for (int b = 0; b < 4; ++b) acc[b] += C[b] * weight_[k];
    }
  }
}

void AreaResampler::WriteRow(int y) {
  const double factor = 1 / (xr_ * yr_);
  std::uint8_t* out = dst_.Bits() + std::size_t(y) * acc_.size();
  for (std::size_t i = 0; i < acc_.size(); ++i) {
    // Clamping before rounding gives the same byte as rounding first.
    out[i] = static_cast<std::uint8_t>(RoundByte(std::clamp(acc_[i] * factor, 0.0, 255.0)));
  }
  std::fill(acc_.begin(), acc_.end(), 0.0);
}

void AreaResampler::Run() {
  for (const Segment& rowStep : rows_) {
    AddStep(rowStep);
    if (rowStep.destEnd) WriteRow(rowStep.dest);
  }
}

}  // namespace

double Cubic(int a, int b, int c, double t, int d, double lo, double hi) {
  return CubicWith(CubicWeights(t), a, b, c, d, lo, hi);
}

void IEQResampleBytes(const Bitmap& src, Bitmap& dst, int mode) {
  if (src.IsEmpty() || dst.IsEmpty()) return;
  AreaResampler(src, dst, mode).Run();
}
