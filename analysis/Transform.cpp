#include "analysis/Transform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

#include "analysis/DoubleLanes.h"
#include "analysis/LaneKernels.h"
#include "analysis/ReproducibleMath.h"

namespace analysis {
namespace {

// How the butterflies are visited. Stage s pairs elements `half` = 2^(s-1) apart, in blocks of
// 2 * half, with the J-th twiddle factor U_J of the stage for the J-th pair of every block. All
// butterflies of a stage touch disjoint elements, so any visiting order gives the same results as
// long as every butterfly gets the same U_J, which always comes from the one recurrence
// U := U * W, W = cos(pi / half) - i sin(pi / half), run in its own order from U = 1. The factors
// of a stage depend on its half alone, not on the length of the transform, so each stage's are
// computed once, by that recurrence, and kept.

// U_J of the stage with `half` lies at index half + J: every half up to TransformLength / 2 fits
// one array of TransformLength entries.
struct TwiddleTable {
  std::array<double, TransformLength> re;
  std::array<double, TransformLength> im;
};

const TwiddleTable& Twiddles() {
  static const TwiddleTable table = [] {
    TwiddleTable t{};
    for (int half = 1; half < TransformLength; half *= 2) {
      const double wr = Cosine(std::numbers::pi / half);
      const double wi = -Sine(std::numbers::pi / half);
      double ur = 1.0;
      double ui = 0.0;
      for (int j = 0; j < half; ++j) {
        t.re[half + j] = ur;
        t.im[half + j] = ui;
        const double nextRe = ur * wr - ui * wi;
        ui = ur * wi + ui * wr;
        ur = nextRe;
      }
    }
    return t;
  }();
  return table;
}

LANES_INLINE void Load(double& x, const double* p) { x = *p; }
template <typename V>
LANES_INLINE void Load(V& x, const double* p) {
  LoadLanes(x, p);
}
LANES_INLINE void Store(double* p, const double& x) { *p = x; }
template <typename V>
LANES_INLINE void Store(double* p, const V& x) {
  StoreLanes(p, x);
}
template <typename V>
constexpr int Width = LanesOf<V>;

// (a, b) := (a + b * u, a - b * u).
template <typename V>
LANES_INLINE void Butterfly(V& ar, V& ai, V& br, V& bi, const V& ur, const V& ui) {
  const V tr = br * ur - bi * ui;
  const V ti = br * ui + bi * ur;
  br = ar - tr;
  bi = ai - ti;
  ar = ar + tr;
  ai = ai + ti;
}

// The division by n of the last stage: a multiplication by its reciprocal, which for a power of
// two is exactly the division. Stages before the last store their results as they are.
struct Unscaled {
  template <typename V>
  LANES_INLINE void operator()(V&) const {}
};
struct Scaled {
  double reciprocal;
  template <typename V>
  LANES_INLINE void operator()(V& x) const {
    V r;
    SplatLanes(r, reciprocal);
    x = x * r;
  }
};

template <typename Finish, typename... V>
LANES_INLINE void FinishAll(const Finish& finish, V&... x) {
  (finish(x), ...);
}

// Stages visited together: `Count` stages from the one with `half` on, in one visit of each group
// of the 2^Count elements a + t half (t from 0 to 2^Count - 1, a = block + J), Width<V> groups at
// a time. Stage c of the visit pairs t with t + 2^c where bit c of t is clear, with the factor U
// of its place in the stage's block: U_((t mod 2^c) half + J) of the stage with 2^c half.
template <typename V, int Count, typename Finish>
LANES_INLINE void StagesInOneVisit(double* re, double* im, int length, int half,
                                   const Finish& finish) {
  constexpr int Elements = 1 << Count;
  const TwiddleTable& twiddles = Twiddles();
  for (int block = 0; block < length; block += Elements * half) {
    for (int j = 0; j < half; j += Width<V>) {
      double* const pr = re + block + j;
      double* const pi = im + block + j;
      V xr[Elements], xi[Elements];
      Unrolled<Elements>([&](auto t) LAMBDA_INLINE {
        Load(xr[t], pr + t * half);
        Load(xi[t], pi + t * half);
      });
      Unrolled<Count>([&](auto c) LAMBDA_INLINE {
        constexpr int span = 1 << c;
        const int stageHalf = span * half;
        Unrolled<Elements / 2>([&](auto k) LAMBDA_INLINE {
          constexpr int offset = k % span;
          constexpr int a = k / span * 2 * span + offset;
          constexpr int b = a + span;
          const int u = stageHalf + offset * half + j;
          V ur, ui;
          Load(ur, twiddles.re.data() + u);
          Load(ui, twiddles.im.data() + u);
          Butterfly(xr[a], xi[a], xr[b], xi[b], ur, ui);
        });
      });
      Unrolled<Elements>([&](auto t) LAMBDA_INLINE {
        finish(xr[t]);
        finish(xi[t]);
        Store(pr + t * half, xr[t]);
        Store(pi + t * half, xi[t]);
      });
    }
  }
}

// One visit on the kernel's widest lanes where the first stage's half spans them, on DoubleLanes
// (the half of stage 3 and up) elsewhere.
template <typename Kernel, int Count, typename Finish>
LANES_INLINE void VisitOn(double* re, double* im, int length, int half, const Finish& finish) {
  using Wide = typename Kernel::Lanes;
  if (half >= Width<Wide>)
    StagesInOneVisit<Wide, Count>(re, im, length, half, finish);
  else
    StagesInOneVisit<DoubleLanes, Count>(re, im, length, half, finish);
}

template <typename Kernel, typename Finish>
LANES_INLINE void VisitsOf(double* re, double* im, int length, int count, int half,
                           const Finish& finish) {
  if (count == 3)
    VisitOn<Kernel, 3>(re, im, length, half, finish);
  else if (count == 2)
    VisitOn<Kernel, 2>(re, im, length, half, finish);
  else
    VisitOn<Kernel, 1>(re, im, length, half, finish);
}

// Stages `first` to `last` on elements [0, length), as many at a time in one visit of the data as
// the kernel keeps in its registers (Kernel::StagesPerVisit, two or three); a stage goes alone
// only when it is the only one asked for. `finish` applies to the last visit alone.
template <typename Kernel, typename Finish>
LANES_INLINE void StagesInVisits(double* re, double* im, int length, int first, int last,
                                 const Finish& finish) {
  for (int s = first; s <= last;) {
    const int left = last - s + 1;
    // Three unless that leaves a single stage (four go as two and two).
    const int count = Kernel::StagesPerVisit >= 3 && left >= 3 && left != 4 ? 3 : std::min(left, 2);
    const int half = 1 << (s - 1);
    if (s + count - 1 == last)
      VisitsOf<Kernel>(re, im, length, count, half, finish);
    else
      VisitsOf<Kernel>(re, im, length, count, half, Unscaled{});
    s += count;
  }
}

// The stages whose butterflies span at most BlockLength elements run block by block over
// stretches of that many elements (32 KiB of the two arrays), which stay in the first-level
// cache; only the later stages go over the whole array.
constexpr int BlockLength = 2048;
constexpr int BlockStages = std::countr_zero(static_cast<unsigned>(BlockLength));

// The bit-reversal permutation swaps element p with element rev(p), its index with the bits in
// reverse order. A tile is R rows of R neighbours, n / R apart, R being the lanes of V: with p
// written as its top bits h (the row), middle bits m (the tile) and bottom bits l (the lane), each
// of log2 R bits but m, rev(p) is (rev l, rev m, rev h). So the tile with middle bits m trades
// places with the tile of rev m, each turned on its side with its rows and lanes put in reversed
// order. Tiles move R neighbours at a time instead of one element at a time to a far place.
//
// The first log2 R stages combine elements whose places after the permutation differ in their
// bottom bits alone: the R rows of one lane of a tile before it moves. The transform does them on
// each tile while it is in the registers, each lane a group of R elements.
template <typename V>
constexpr int TileRows = Width<V>;

template <typename V>
constexpr int TileStages = std::countr_zero(static_cast<unsigned>(TileRows<V>));
// The smallest length that tiles of V take: one tile.
template <typename V>
constexpr int TiledLength = TileRows<V>* Width<V>;

// rev of a row's TileStages<V> bits.
template <typename V>
constexpr int ReversedRow(int row) {
  int reversed = 0;
  for (int bit = 0; bit < TileStages<V>; ++bit)
    reversed |= ((row >> bit) & 1) << (TileStages<V> - 1 - bit);
  return reversed;
}

// A tile's rows of one array, held in the order of the bottom bits of their places after the
// permutation: place q holds row rev q.
template <typename V>
struct Tile {
  V place[TileRows<V>];
};

template <typename V>
LANES_INLINE void LoadTile(const double* a, int rowStride, int tile, Tile<V>& rows) {
  const double* p = a + tile * Width<V>;
  Unrolled<TileRows<V>>([&](auto row) LAMBDA_INLINE {
    LoadLanes(rows.place[ReversedRow<V>(row)], p + row * rowStride);
  });
}

// Stores a tile's rows, read from another tile, in the place they take after the permutation:
// turned on their side, the variable of place q holds lane q, which goes to row rev q.
template <typename V>
LANES_INLINE void StoreTurnedTile(double* a, int rowStride, int tile, Tile<V>& rows) {
  TransposeLanes(rows.place);
  double* p = a + tile * Width<V>;
  Unrolled<TileRows<V>>(
      [&](auto q) LAMBDA_INLINE { StoreLanes(p + ReversedRow<V>(q) * rowStride, rows.place[q]); });
}

// The first TileStages<V> stages on groups of TileRows<V> elements, lane g of the places
// holding group g.
template <typename V>
class FirstStages {
 public:
  FirstStages() {
    const TwiddleTable& t = Twiddles();
    for (int k = 1; k < TileRows<V>; ++k) {
      SplatLanes(wr_[k], t.re[k]);
      SplatLanes(wi_[k], t.im[k]);
    }
  }

  LANES_INLINE void operator()(Tile<V>& re, Tile<V>& im) const {
    Unrolled<TileStages<V>>([&](auto stage) LAMBDA_INLINE {
      constexpr int half = 1 << stage;
      Unrolled<TileRows<V> / 2>([&](auto k) LAMBDA_INLINE {
        constexpr int j = k % half;
        constexpr int a = k / half * 2 * half + j;
        constexpr int b = a + half;
        Butterfly(re.place[a], im.place[a], re.place[b], im.place[b], wr_[half + j], wi_[half + j]);
      });
    });
  }

 private:
  // U_J of the stage with `half` at half + J, as in the table; entry 0 unused.
  V wr_[TileRows<V>], wi_[TileRows<V>];
};

template <typename V>
struct NoTileWork {
  LANES_INLINE void operator()(Tile<V>&, Tile<V>&) const {}
};

// The permutation for n of TiledLength<V> or more, with `work` done on each tile while it is
// loaded. A tile is worked on and turned before its partner is loaded, so that at most two
// tiles' worth of registers are live.
template <typename V, typename TileWork>
LANES_INLINE void BitReverseTiles(double* re, double* im, int n, const TileWork& work) {
  const int rowStride = n / TileRows<V>;
  const int tiles = rowStride / Width<V>;
  int partner = 0;
  for (int tile = 0; tile < tiles; ++tile) {
    if (tile < partner) {
      Tile<V> tileRe, tileIm, partnerRe, partnerIm;
      LoadTile(re, rowStride, tile, tileRe);
      LoadTile(im, rowStride, tile, tileIm);
      work(tileRe, tileIm);
      LoadTile(re, rowStride, partner, partnerRe);
      LoadTile(im, rowStride, partner, partnerIm);
      StoreTurnedTile(re, rowStride, partner, tileRe);
      StoreTurnedTile(im, rowStride, partner, tileIm);
      work(partnerRe, partnerIm);
      StoreTurnedTile(re, rowStride, tile, partnerRe);
      StoreTurnedTile(im, rowStride, tile, partnerIm);
    } else if (tile == partner) {
      Tile<V> tileRe, tileIm;
      LoadTile(re, rowStride, tile, tileRe);
      LoadTile(im, rowStride, tile, tileIm);
      work(tileRe, tileIm);
      StoreTurnedTile(re, rowStride, tile, tileRe);
      StoreTurnedTile(im, rowStride, tile, tileIm);
    }
    // The middle bits of tile + 1, reversed: the low bits that the increment flips are the
    // high bits of the reversal.
    partner ^= tiles - (tiles >> (std::countr_zero(static_cast<unsigned>(tile + 1)) + 1));
  }
}

// Groups of TileRows<DoubleLanes> neighbours, turned on their side so that lane g of the places
// holds group g; and back.
using Quad = Tile<DoubleLanes>;
constexpr int QuadElements = TiledLength<DoubleLanes>;

LANES_INLINE void LoadGroups(const double* p, Quad& rows) {
  for (int q = 0; q < TileRows<DoubleLanes>; ++q) LoadLanes(rows.place[q], p + q * LaneCount);
  TransposeLanes(rows.place);
}
LANES_INLINE void StoreGroups(double* p, Quad& rows) {
  TransposeLanes(rows.place);
  for (int q = 0; q < TileRows<DoubleLanes>; ++q) StoreLanes(p + q * LaneCount, rows.place[q]);
}

// Stages 1 and 2 on elements [0, length) already in their places, four groups at a time.
LANES_INLINE void FirstStagesAcrossGroups(double* re, double* im, int length,
                                          const FirstStages<DoubleLanes>& firstStages) {
  for (int base = 0; base < length; base += QuadElements) {
    Quad rowsRe, rowsIm;
    LoadGroups(re + base, rowsRe);
    LoadGroups(im + base, rowsIm);
    firstStages(rowsRe, rowsIm);
    StoreGroups(re + base, rowsRe);
    StoreGroups(im + base, rowsIm);
  }
}

// The smallest length done on lanes: one tile of four lanes.
constexpr int LanesLength = QuadElements;

// Stages `first` to the last, for n of LanesLength or more whose stages before `first` are done:
// those within a block block by block, the rest over the whole array; the division by n in the
// last. With `firstStages` stages 1 and 2 are done too, block by block.
template <typename Kernel>
LANES_INLINE void LaterStages(double* re, double* im, int n, int first,
                              const FirstStages<DoubleLanes>* firstStages) {
  const int stages = std::countr_zero(static_cast<unsigned>(n));
  const int blockLength = std::min(n, BlockLength);
  const int blockStages = std::min(stages, BlockStages);
  const Scaled scaled{1.0 / n};
  for (int block = 0; block < n; block += blockLength) {
    if (firstStages) FirstStagesAcrossGroups(re + block, im + block, blockLength, *firstStages);
    if (blockStages == stages)
      StagesInVisits<Kernel>(re + block, im + block, blockLength, first, blockStages, scaled);
    else
      StagesInVisits<Kernel>(re + block, im + block, blockLength, first, blockStages, Unscaled{});
  }
  if (blockStages < stages) StagesInVisits<Kernel>(re, im, n, blockStages + 1, stages, scaled);
}

// Fewer elements than a tile: every stage one butterfly at a time, then the division by n.
void ShortStages(double* re, double* im, int n) {
  const int stages = std::countr_zero(static_cast<unsigned>(n));
  for (int s = 1; s <= stages; ++s)
    StagesInOneVisit<double, 1>(re, im, n, 1 << (s - 1), Unscaled{});
  const double reciprocal = 1.0 / n;
  for (int k = 0; k < n; ++k) {
    re[k] = re[k] * reciprocal;
    im[k] = im[k] * reciprocal;
  }
}

// Too few elements for a tile: element by element, counted from 1 as the classic formulation
// counts them (element e is slot e - 1).
void ShortBitReverse(double* re, double* im, int n) {
  int j = 1;
  for (int i = 1; i < n; ++i) {
    if (i < j) {
      std::swap(re[i - 1], re[j - 1]);
      std::swap(im[i - 1], im[j - 1]);
    }
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

// The steps for n of LanesLength or more, on one kernel's lanes. The transform takes tiles of
// the kernel's widest lanes where n holds one, and its first stages with them.
template <typename Kernel>
LANES_INLINE void BitReverseOn(double* re, double* im, int n) {
  BitReverseTiles<DoubleLanes>(re, im, n, NoTileWork<DoubleLanes>{});
}
template <typename Kernel>
LANES_INLINE void ButterflyStagesOn(double* re, double* im, int n) {
  const FirstStages<DoubleLanes> firstStages;
  LaterStages<Kernel>(re, im, n, TileStages<DoubleLanes> + 1, &firstStages);
}
template <typename Kernel>
LANES_INLINE void TransformOn(double* re, double* im, int n) {
  using Wide = typename Kernel::Lanes;
  if (n >= TiledLength<Wide>) {
    BitReverseTiles<Wide>(re, im, n, FirstStages<Wide>{});
    LaterStages<Kernel>(re, im, n, TileStages<Wide> + 1, nullptr);
  } else {
    BitReverseTiles<DoubleLanes>(re, im, n, FirstStages<DoubleLanes>{});
    LaterStages<Kernel>(re, im, n, TileStages<DoubleLanes> + 1, nullptr);
  }
}

// Each step built for each width; a step runs on the one asked for.
using Step = void (*)(double*, double*, int);
struct Steps {
  Step bitReverse, butterflyStages, transform;
};

#if ANALYSIS_X86_KERNELS
ANALYSIS_AVX512_TARGET void BitReverseAvx512(double* re, double* im, int n) {
  BitReverseOn<Avx512Kernel>(re, im, n);
}
ANALYSIS_AVX512_TARGET void ButterflyStagesAvx512(double* re, double* im, int n) {
  ButterflyStagesOn<Avx512Kernel>(re, im, n);
}
ANALYSIS_AVX512_TARGET void TransformAvx512(double* re, double* im, int n) {
  TransformOn<Avx512Kernel>(re, im, n);
}
ANALYSIS_AVX2_TARGET void BitReverseAvx2(double* re, double* im, int n) {
  BitReverseOn<Avx2Kernel>(re, im, n);
}
ANALYSIS_AVX2_TARGET void ButterflyStagesAvx2(double* re, double* im, int n) {
  ButterflyStagesOn<Avx2Kernel>(re, im, n);
}
ANALYSIS_AVX2_TARGET void TransformAvx2(double* re, double* im, int n) {
  TransformOn<Avx2Kernel>(re, im, n);
}
#endif

Steps StepsFor(VectorWidth width) {
  if (!ProcessorRuns(width))
    throw std::invalid_argument("This processor does not run the transform at that width");
  switch (width) {
#if ANALYSIS_X86_KERNELS
    case VectorWidth::Avx512:
      return {BitReverseAvx512, ButterflyStagesAvx512, TransformAvx512};
    case VectorWidth::Avx2:
      return {BitReverseAvx2, ButterflyStagesAvx2, TransformAvx2};
#endif
    default:
      return {BitReverseOn<PortableKernel>, ButterflyStagesOn<PortableKernel>,
              TransformOn<PortableKernel>};
  }
}

}  // namespace

void RequireTransformLength(int n) {
  if (n < 1 || n > TransformLength || !std::has_single_bit(static_cast<unsigned>(n)))
    throw std::invalid_argument("A transform of " + std::to_string(n) +
                                " elements is not a power of two up to " +
                                std::to_string(TransformLength));
}

void BitReverseOrder(SignalArray& re, SignalArray& im, int n, VectorWidth width) {
  RequireTransformLength(n);
  const Steps steps = StepsFor(width);
  if (n >= LanesLength)
    steps.bitReverse(re.data(), im.data(), n);
  else
    ShortBitReverse(re.data(), im.data(), n);
}

void ButterflyStages(SignalArray& re, SignalArray& im, int n, VectorWidth width) {
  RequireTransformLength(n);
  const Steps steps = StepsFor(width);
  if (n >= LanesLength)
    steps.butterflyStages(re.data(), im.data(), n);
  else
    ShortStages(re.data(), im.data(), n);
}

void Transform(SignalArray& re, SignalArray& im, int n, VectorWidth width) {
  RequireTransformLength(n);
  const Steps steps = StepsFor(width);
  if (n >= LanesLength) {
    steps.transform(re.data(), im.data(), n);
    return;
  }
  ShortBitReverse(re.data(), im.data(), n);
  ShortStages(re.data(), im.data(), n);
}

void BitReverseOrder(SignalArray& re, SignalArray& im, int n) {
  BitReverseOrder(re, im, n, WidestVectorWidth());
}

void ButterflyStages(SignalArray& re, SignalArray& im, int n) {
  ButterflyStages(re, im, n, WidestVectorWidth());
}

void Transform(SignalArray& re, SignalArray& im, int n) {
  Transform(re, im, n, WidestVectorWidth());
}

}  // namespace analysis
