/*
 * Resamples with the kernel filters 1 to 8 in two separable passes and sends filters 9 to 11 to
 * their own resamplers. KernelSpans turns a filter into integer weights per destination pixel,
 * scaled so that a full set sums to about 256. The horizontal pass copies each source row,
 * mirrored at the edges, into a band thread's buffer and applies HorizontalTaps into a work bitmap
 * of destination width and source height. The pool is joined before the vertical pass, which
 * combines work rows through contributor lists holding mirrored row indices.
 */
#include "imaging/resample_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <thread>

#include "imaging/resample_fast.h"
#include "imaging/resample_kernel_rows.h"

// The 0/0 case at x = 0 returns the limit 1.
double SinC(double x) {
  if (x == 0) return 1;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double TriangleFilter(double x) {
  const double ax = std::fabs(x);
  return ax < 1 ? 1 - ax : 0;
}

double HermiteFilter(double x) {
  // 2|x|^3 - 3x^2 + 1 inside |x| < 1, written with |x| as a factor: at 0.5 it gives (1 - 3) x 0.25
  // + 1 = 0.5.
  const double ax = std::fabs(x);
  return ax < 1 ? (2 * ax - 3) * (x * x) + 1 : 0;
}

double BellFilter(double x) {
  const double ax = std::fabs(x);
  // Both pieces meet at |x| = 0.5: 0.75 - 0.25 = 0.5 and 0.5 x (-1)^2 = 0.5.
  if (ax < 0.5) return 0.75 - x * x;
  if (ax < 1.5) {
    const double t = ax - 1.5;
    return 0.5 * (t * t);
  }
  return 0;
}

double SplineFilter(double x) {
  const double ax = std::fabs(x);
  // At |x| = 1 both pieces give 1/6 (0.5 - 1 + 2/3, and 1^3 / 6); the peak at 0 is 2/3.
  if (ax < 1) return 0.5 * (ax * ax * ax) - x * x + 2.0 / 3.0;
  if (ax < 2) {
    const double t = 2 - ax;
    return (t * t * t) / 6;
  }
  return 0;
}

double Lanczos3Filter(double x) { return std::fabs(x) < 3 ? SinC(x) * SinC(x / 3) : 0; }

double MitchellFilter(double x) {
  const double ax = std::fabs(x);
  const double x2 = x * x;
  const double ax3 = ax * ax * ax;
  // The peak at 0 is (16/3) / 6 = 8/9.
  if (ax < 1) return (7 * ax3 - 12 * x2 + 16.0 / 3.0) / 6;
  if (ax < 2) return (-(7.0 / 3.0) * ax3 + 12 * x2 - 20 * ax + 32.0 / 3.0) / 6;
  return 0;
}

// Half-open window: +0.5 counts and -0.5 does not, so a tie picks a single sample.
double NearestFilter(double x) { return (x > -0.5 && x <= 0.5) ? 1 : 0; }

double LinearFilter(double x) {
  if (x < -1) return 0;
  if (x < 0) return 1 + x;
  if (x < 1) return 1 - x;
  return 0;
}

// Clamps to the byte range 0..255.
int blimit(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// trunc goes toward zero, so a negative fraction needs one taken off: -1.5 gives trunc -1, then x
// - t = -0.5 < 0, result -2.
std::int64_t Floor(double x) {
  const double t = std::trunc(x);
  return static_cast<std::int64_t>(t) - (x - t < 0 ? 1 : 0);
}

// The mirror of Floor: 1.5 gives 2, -1.5 gives -1.
std::int64_t IECeil(double x) {
  const double t = std::trunc(x);
  return static_cast<std::int64_t>(t) + (x - t > 0 ? 1 : 0);
}

namespace {

// support is the half-width beyond which f is zero; KernelSpans uses it to bound each span.
struct Kernel {
  double (*f)(double);
  double support;
};

// Indexed by filter number 1..8.
constexpr Kernel kKernels[9] = {
    {nullptr, 0},          {TriangleFilter, 1.0}, {HermiteFilter, 1.0},
    {BellFilter, 1.5},     {SplineFilter, 2.0},   {Lanczos3Filter, 3.0},
    {MitchellFilter, 2.0}, {NearestFilter, 1.0},  {LinearFilter, 1.0},
};

// One band covers every source row; ResampleHorizontal splits the rows by this count.
constexpr int kThreadsCount = 1;

// Reflects an index about the image edges, then clamps what still falls outside: with srcLen 10,
// -1 gives 1, 10 gives 9, 11 gives 8; with srcLen 2, -3 gives 3 and is clamped to 1.
int MirrorClamp(std::int64_t j, int srcLen) {
  if (j < 0) {
    j = -j;
  } else if (j >= srcLen) {
    j = 2 * std::int64_t(srcLen) - 1 - j;
  }
  return static_cast<int>(std::clamp<std::int64_t>(j, 0, srcLen - 1));
}

// The column spans laid over one extended source row: positions extFirst .. extFirst + extLen - 1
// (the first and last any span reaches), plus slack for the padded taps.
struct HorizontalPlan {
  std::int64_t extFirst = 0;
  int extLen = 0;
  HorizontalTaps taps;
};

// lo and hi cover only non-empty spans: a span from -2 with 5 weights and one from 8 with 4 give
// extFirst -2 and extLen 14. An empty span is added at offset 0.
HorizontalPlan MakeHorizontalPlan(const std::vector<KernelSpan>& spans) {
  HorizontalPlan plan;
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  bool any = false;
  for (const KernelSpan& s : spans) {
    if (s.weights.empty()) continue;
    const std::int64_t last = s.first + std::int64_t(s.weights.size()) - 1;
    lo = any ? std::min(lo, s.first) : s.first;
    hi = any ? std::max(hi, last) : last;
    any = true;
  }
  plan.extFirst = lo;
  plan.extLen = any ? static_cast<int>(hi - lo + 1) : 0;
  for (const KernelSpan& s : spans) {
    plan.taps.Add(static_cast<int>(s.weights.empty() ? 0 : s.first - lo), s.weights);
  }
  return plan;
}

struct TResampleHorizSharedFields {
  int DstWidth;
  const HorizontalPlan* contrib;
  const Bitmap* Src;
  Bitmap* Work;
};

// One band of rows of the horizontal pass. Created idle; Start runs it on its own thread. Its
// row buffer is allocated here, on the creating thread, so that the run itself cannot fail.
class TResampleHorizThread {
 public:
  // The buffer holds extLen plus kSlack pixels of 4 bytes.
  TResampleHorizThread(int startY_, int rowCount_, const TResampleHorizSharedFields& sharedFields_)
      : sharedFields(sharedFields_),
        startY(startY_),
        rowCount(rowCount_),
        ext_(std::size_t(sharedFields_.contrib->extLen + HorizontalTaps::kSlack) * 4) {}

  // The thread captures this, so the object must stay alive until WaitFor; TIEThreadPool owns it
  // and joins.
  void Start() { thread_ = std::thread([this] { Execute(); }); }
  void WaitFor() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Execute();
  // Row y of the source over the plan's positions, mirrored and clamped at the edges.
  void FillExtendedRow(int y);

  TResampleHorizSharedFields sharedFields;
  int startY;
  int rowCount;
  std::vector<std::uint8_t> ext_;
  std::thread thread_;
};

void TResampleHorizThread::FillExtendedRow(int y) {
  const HorizontalPlan& plan = *sharedFields.contrib;
  const Bitmap& src = *sharedFields.Src;
  const int srcW = src.Width();
  const std::uint8_t* row = src.Bits() + std::size_t(y) * std::size_t(srcW) * 4;
  std::uint8_t* out = ext_.data();
  const auto mirrored = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t j = from; j < to; ++j, out += 4) {
      std::memcpy(out, row + std::size_t(MirrorClamp(j, srcW)) * 4, 4);
    }
  };
  // Positions inside the image are one block; only the margins need the mirror.
  const std::int64_t end = plan.extFirst + plan.extLen;
  // innerLo..innerHi is the plan's range cut to 0..srcW: with extFirst -2, end 12 and srcW 10 it
  // is 0..10, and the margins -2, -1, 10, 11 read columns 2, 1, 9, 8.
  const std::int64_t innerLo = std::clamp<std::int64_t>(0, plan.extFirst, end);
  const std::int64_t innerHi = std::clamp<std::int64_t>(srcW, innerLo, end);
  mirrored(plan.extFirst, innerLo);
  std::memcpy(out, row + innerLo * 4, std::size_t(innerHi - innerLo) * 4);
  out += (innerHi - innerLo) * 4;
  mirrored(innerHi, end);
}

void TResampleHorizThread::Execute() {
  const HorizontalPlan& plan = *sharedFields.contrib;
  const std::size_t rowBytes = std::size_t(sharedFields.DstWidth) * 4;
  // Each band writes only its own work rows, so threads never share output.
  for (int y = startY; y < startY + rowCount; ++y) {
    FillExtendedRow(y);
    plan.taps.Row(ext_.data(), sharedFields.Work->Bits() + std::size_t(y) * rowBytes);
  }
}

// Started threads are waited for in list order; the destructor waits too, so that an exception
// on the way never leaves a thread running on freed data.
class TIEThreadPool {
 public:
  TIEThreadPool() = default;
  TIEThreadPool(const TIEThreadPool&) = delete;
  TIEThreadPool& operator=(const TIEThreadPool&) = delete;
  // Joining here keeps a thread from outliving the plan and bitmaps it points to.
  ~TIEThreadPool() { Join(); }

  void Add(std::unique_ptr<TResampleHorizThread> thread) {
    fThreads.push_back(std::move(thread));
    // The thread is stored before it starts, so Join and the destructor always see it.
    fThreads.back()->Start();
  }
  void Join() {
    for (auto& t : fThreads) t->WaitFor();
    fThreads.clear();
  }

 private:
  std::vector<std::unique_ptr<TResampleHorizThread>> fThreads;
};

// rows[y] gives indices already inside 0..work height - 1, and n is its count.
void ResampleVertical(const Bitmap& work, Bitmap& dst, const TCListList& rows) {
  const std::size_t rowBytes = std::size_t(dst.Width()) * 4;
  std::vector<const std::uint8_t*> in;
  std::vector<int> weights;
  for (int y = 0; y < dst.Height(); ++y) {
    in.clear();
    weights.clear();
    for (const TContributor& t : rows[y].p) {
      in.push_back(work.Bits() + std::size_t(t.pixel) * rowBytes);
      weights.push_back(t.weight);
    }
    VerticalRow(in.data(), weights.data(), rows[y].n, dst.Bits() + std::size_t(y) * rowBytes, rowBytes);
  }
}

}  // namespace

// scale maps end pixel to end pixel: source 5 and destination 9 give 8 / 4 = 2, so destination 4
// centres on source 2. Weights are rounded with nearbyint (ties to even in the default mode).
std::vector<KernelSpan> KernelSpans(int srcLen, int dstLen, std::uint8_t filter) {
  const Kernel& kernel = kKernels[filter];
  const double S = kernel.support;
  const double scale = (srcLen == 1 || dstLen == 1) ? double(dstLen) / srcLen
                                                    : double(dstLen - 1) / (srcLen - 1);
  std::vector<KernelSpan> spans(dstLen);
  std::vector<int> w;
  for (int i = 0; i < dstLen; ++i) {
    const double center = i / scale;
    std::int64_t lo;
    std::int64_t hi;
    w.clear();
    // Reducing widens the kernel by 1 / scale and divides the weights by it. With scale 0.5 and
    // triangle: width 2, centre 2 for i = 1, j from 0 to 4 gives 0, 64, 128, 64, 0.
    if (scale < 1) {
      const double width = S / scale;
      const double fscale = 1 / scale;
      lo = Floor(center - width);
      hi = IECeil(center + width);
      for (std::int64_t j = lo; j <= hi; ++j) {
        w.push_back(static_cast<int>(std::nearbyint(kernel.f((center - j) / fscale) * 256 / fscale)));
      }
    } else {
      lo = Floor(center - S);
      hi = IECeil(center + S);
      for (std::int64_t j = lo; j <= hi; ++j) {
        w.push_back(static_cast<int>(std::nearbyint(kernel.f(center - j) * 256)));
      }
    }
    // Zero weights at both ends are dropped, so the example keeps first 1 with 64, 128, 64; a span
    // may end up empty.
    std::size_t a = 0;
    std::size_t b = w.size();
    while (a < b && w[a] == 0) ++a;
    while (b > a && w[b - 1] == 0) --b;
    spans[i].first = lo + std::int64_t(a);
    spans[i].weights.assign(w.begin() + std::ptrdiff_t(a), w.begin() + std::ptrdiff_t(b));
  }
  return spans;
}

// Zero weights inside a span are skipped, and each position is mirrored into 0..srcLen - 1.
TCListList ContributorLists(const std::vector<KernelSpan>& spans, int srcLen) {
  TCListList lists(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const KernelSpan& s = spans[i];
    for (std::size_t k = 0; k < s.weights.size(); ++k) {
      if (s.weights[k] == 0) continue;
      lists[i].p.push_back({MirrorClamp(s.first + std::int64_t(k), srcLen), s.weights[k]});
    }
    lists[i].n = static_cast<int>(lists[i].p.size());
  }
  return lists;
}

void ResampleHorizontal(const Bitmap& src, Bitmap& work, const std::vector<KernelSpan>& spans,
                        int threadsCount) {
  const HorizontalPlan plan = MakeHorizontalPlan(spans);
  const TResampleHorizSharedFields shared{work.Width(), &plan, &src, &work};
  const int srcH = src.Height();
  // The last band takes the remainder: 10 rows over 3 threads give 3, 3 and 4.
  const int bandRows = srcH / threadsCount;
  TIEThreadPool pool;
  for (int t = 0; t < threadsCount; ++t) {
    const int startY = t * bandRows;
    const int rowCount = t == threadsCount - 1 ? srcH - (threadsCount - 1) * bandRows : bandRows;
    pool.Add(std::make_unique<TResampleHorizThread>(startY, rowCount, shared));
  }
  // The plan is local, so every band must be finished before it goes out of scope.
  pool.Join();
}

void ResampleEx(const Bitmap& src, Bitmap& dst, std::uint8_t filter) {
  const int srcW = src.Width();
  const int srcH = src.Height();
  // An empty source or one of 1 x 1 leaves dst untouched.
  if (srcW == 0 || srcH == 0 || (srcW < 2 && srcH < 2)) return;
  switch (filter) {
    case 9:
      ResampleLinearEx(src, dst);
      return;
    case 10:
      IEQResampleBytes(src, dst, 0);
      return;
    case 11:
      IEQResampleBytes(src, dst, 1);
      return;
    default:
      if (filter < 1 || filter > 8) return;
  }
  // Horizontal first, into destination width by source height; the vertical pass then reaches the
  // destination height.
  Bitmap work(dst.Width(), srcH);
  ResampleHorizontal(src, work, KernelSpans(srcW, dst.Width(), filter), kThreadsCount);
  ResampleVertical(work, dst, ContributorLists(KernelSpans(srcH, dst.Height(), filter), srcH));
}
