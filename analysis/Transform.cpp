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

// The stage with `half` on elements [0, length) of re and im, Width<V> butterflies at a time.
template <typename V, typename Finish>
LANES_INLINE void RadixTwoStage(double* re, double* im, int length, int half,
                                const Finish& finish) {
  const double* wr = Twiddles().re.data() + half;
  const double* wi = Twiddles().im.data() + half;
  for (int block = 0; block < length; block += 2 * half) {
    for (int j = 0; j < half; j += Width<V>) {
      const int a = block + j;
      const int b = a + half;
      V ar, ai, br, bi, ur, ui;
      Load(ar, re + a);
      Load(ai, im + a);
      Load(br, re + b);
      Load(bi, im + b);
      Load(ur, wr + j);
      Load(ui, wi + j);
      Butterfly(ar, ai, br, bi, ur, ui);
      FinishAll(finish, ar, ai, br, bi);
      Store(re + a, ar);
      Store(im + a, ai);
      Store(re + b, br);
      Store(im + b, bi);
    }
  }
}

// The stage with `half` and the next one, in one visit of each group of the four elements
// a, b = a + half, c = a + 2 half, d = c + half: the first stage's butterflies (a, b) and (c, d)
// with its U_J, then the next stage's (a, c) with its U_J and (b, d) with its U_(J + half).
template <typename V, typename Finish>
LANES_INLINE void PairOfStages(double* re, double* im, int length, int half, const Finish& finish) {
  const double* w1r = Twiddles().re.data() + half;
  const double* w1i = Twiddles().im.data() + half;
  const double* w2r = Twiddles().re.data() + 2 * half;
  const double* w2i = Twiddles().im.data() + 2 * half;
  for (int block = 0; block < length; block += 4 * half) {
    for (int j = 0; j < half; j += Width<V>) {
      const int a = block + j;
      const int b = a + half;
      const int c = b + half;
      const int d = c + half;
      V ar, ai, br, bi, cr, ci, dr, di, ur, ui;
      Load(ar, re + a);
      Load(ai, im + a);
      Load(br, re + b);
      Load(bi, im + b);
      Load(cr, re + c);
      Load(ci, im + c);
      Load(dr, re + d);
      Load(di, im + d);
      Load(ur, w1r + j);
      Load(ui, w1i + j);
      Butterfly(ar, ai, br, bi, ur, ui);
      Butterfly(cr, ci, dr, di, ur, ui);
      Load(ur, w2r + j);
      Load(ui, w2i + j);
      Butterfly(ar, ai, cr, ci, ur, ui);
      Load(ur, w2r + half + j);
      Load(ui, w2i + half + j);
      Butterfly(br, bi, dr, di, ur, ui);
      FinishAll(finish, ar, ai, br, bi, cr, ci, dr, di);
      Store(re + a, ar);
      Store(im + a, ai);
      Store(re + b, br);
      Store(im + b, bi);
      Store(re + c, cr);
      Store(im + c, ci);
      Store(re + d, dr);
      Store(im + d, di);
    }
  }
}

// A stage's visit on the kernel's widest lanes where its half spans them, on DoubleLanes (the
// half of stage 3 and up) elsewhere.
template <typename Kernel, typename Finish>
LANES_INLINE void OneStage(double* re, double* im, int length, int half, const Finish& finish) {
  using Wide = typename Kernel::Lanes;
  if (half >= Width<Wide>)
    RadixTwoStage<Wide>(re, im, length, half, finish);
  else
    RadixTwoStage<DoubleLanes>(re, im, length, half, finish);
}
template <typename Kernel, typename Finish>
LANES_INLINE void TwoStages(double* re, double* im, int length, int half, const Finish& finish) {
  using Wide = typename Kernel::Lanes;
  if (half >= Width<Wide>)
    PairOfStages<Wide>(re, im, length, half, finish);
  else
    PairOfStages<DoubleLanes>(re, im, length, half, finish);
}

// Stages `first` to `last` on elements [0, length), two at a time in one visit of the data; with
// an odd number of stages the first goes alone, so that the last two share a visit. `finish`
// applies to the last visit alone.
template <typename Kernel, typename Finish>
LANES_INLINE void StagesInPairs(double* re, double* im, int length, int first, int last,
                                const Finish& finish) {
  int s = first;
  const auto half = [&s] { return 1 << (s - 1); };
  if ((last - first + 1) % 2 == 1) {
    if (s == last)
      OneStage<Kernel>(re, im, length, half(), finish);
    else
      OneStage<Kernel>(re, im, length, half(), Unscaled{});
    ++s;
  }
  for (; s < last; s += 2) {
    if (s + 1 == last)
      TwoStages<Kernel>(re, im, length, half(), finish);
    else
      TwoStages<Kernel>(re, im, length, half(), Unscaled{});
  }
}

// The stages whose butterflies span at most BlockLength elements run block by block over
// stretches of that many elements (32 KiB of the two arrays), which stay in the first-level
// cache; only the later stages go over the whole array.
constexpr int BlockLength = 2048;
constexpr int BlockStages = std::countr_zero(static_cast<unsigned>(BlockLength));

// The bit-reversal permutation swaps element p with element rev(p), its index with the bits in
// reverse order. With p written as the top two bits h, middle bits m and bottom two bits l, rev(p)
// is (rev l, rev m, rev h): the tile of the 16 elements with middle bits m (four rows of four
// neighbours, n / 4 apart) trades places with the tile of rev m, each turned on its side with
// rows and lanes 1 and 2 exchanged. Tiles move four neighbours at a time instead of one element
// at a time to a far place.
//
// The first two stages combine elements whose places after the permutation differ in their
// bottom two bits alone: the four rows of one lane of a tile before it moves. The transform does
// them on each tile while it is in the registers, each lane a group of four.
constexpr int TileRows = 4;
static_assert(LaneCount == TileRows, "a tile's lanes and rows are one set of lanes");

// A tile's four rows of one array, named for the bottom two bits of their places after the
// permutation: row 0 takes place 0, row 2 place 1, row 1 place 2, row 3 place 3 (rev h).
struct Tile {
  DoubleLanes place0, place1, place2, place3;
};

LANES_INLINE void LoadTile(const double* a, int rowStride, int tile, Tile& rows) {
  const double* p = a + tile * LaneCount;
  LoadLanes(rows.place0, p);
  LoadLanes(rows.place2, p + rowStride);
  LoadLanes(rows.place1, p + 2 * rowStride);
  LoadLanes(rows.place3, p + 3 * rowStride);
}

// Stores a tile's rows, read from another tile, in the place they take after the permutation:
// turned on their side, the variable of place q holds lane q, which goes to row rev q.
LANES_INLINE void StoreTurnedTile(double* a, int rowStride, int tile, Tile& rows) {
  TransposeLanes(rows.place0, rows.place1, rows.place2, rows.place3);
  double* p = a + tile * LaneCount;
  StoreLanes(p, rows.place0);
  StoreLanes(p + rowStride, rows.place2);
  StoreLanes(p + 2 * rowStride, rows.place1);
  StoreLanes(p + 3 * rowStride, rows.place3);
}

// Stages 1 and 2 on four groups of four elements, lane g of the four places holding group g.
class FirstPairOfStages {
 public:
  FirstPairOfStages() {
    const TwiddleTable& t = Twiddles();
    SplatLanes(w1r_, t.re[1]);
    SplatLanes(w1i_, t.im[1]);
    SplatLanes(w2r_, t.re[2]);
    SplatLanes(w2i_, t.im[2]);
    SplatLanes(w3r_, t.re[3]);
    SplatLanes(w3i_, t.im[3]);
  }

  LANES_INLINE void operator()(Tile& re, Tile& im) const {
    Butterfly(re.place0, im.place0, re.place1, im.place1, w1r_, w1i_);
    Butterfly(re.place2, im.place2, re.place3, im.place3, w1r_, w1i_);
    Butterfly(re.place0, im.place0, re.place2, im.place2, w2r_, w2i_);
    Butterfly(re.place1, im.place1, re.place3, im.place3, w3r_, w3i_);
  }

 private:
  DoubleLanes w1r_, w1i_, w2r_, w2i_, w3r_, w3i_;
};

struct NoTileWork {
  LANES_INLINE void operator()(Tile&, Tile&) const {}
};

// The permutation for n of 16 or more, with `work` done on each tile while it is loaded.
template <typename TileWork>
LANES_INLINE void BitReverseTiles(double* re, double* im, int n, const TileWork& work) {
  const int rowStride = n / TileRows;
  const int tiles = rowStride / LaneCount;
  int partner = 0;
  for (int tile = 0; tile < tiles; ++tile) {
    if (tile <= partner) {
      Tile tileRe, tileIm, partnerRe, partnerIm;
      LoadTile(re, rowStride, tile, tileRe);
      LoadTile(im, rowStride, tile, tileIm);
      LoadTile(re, rowStride, partner, partnerRe);
      LoadTile(im, rowStride, partner, partnerIm);
      work(partnerRe, partnerIm);
      StoreTurnedTile(re, rowStride, tile, partnerRe);
      StoreTurnedTile(im, rowStride, tile, partnerIm);
      if (partner != tile) {
        work(tileRe, tileIm);
        StoreTurnedTile(re, rowStride, partner, tileRe);
        StoreTurnedTile(im, rowStride, partner, tileIm);
      }
    }
    // The middle bits of tile + 1, reversed: the low bits that the increment flips are the
    // high bits of the reversal.
    partner ^= tiles - (tiles >> (std::countr_zero(static_cast<unsigned>(tile + 1)) + 1));
  }
}

// Sixteen neighbours as four groups of four, turned on their side so that lane g of the four
// places holds group g; and back.
LANES_INLINE void LoadGroups(const double* p, Tile& rows) {
  LoadLanes(rows.place0, p);
  LoadLanes(rows.place1, p + LaneCount);
  LoadLanes(rows.place2, p + 2 * LaneCount);
  LoadLanes(rows.place3, p + 3 * LaneCount);
  TransposeLanes(rows.place0, rows.place1, rows.place2, rows.place3);
}
LANES_INLINE void StoreGroups(double* p, Tile& rows) {
  TransposeLanes(rows.place0, rows.place1, rows.place2, rows.place3);
  StoreLanes(p, rows.place0);
  StoreLanes(p + LaneCount, rows.place1);
  StoreLanes(p + 2 * LaneCount, rows.place2);
  StoreLanes(p + 3 * LaneCount, rows.place3);
}

// Stages 1 and 2 on elements [0, length) already in their places, four groups at a time.
LANES_INLINE void FirstPairOfStagesAcrossGroups(double* re, double* im, int length,
                                                const FirstPairOfStages& firstPair) {
  for (int base = 0; base < length; base += TileRows * LaneCount) {
    Tile rowsRe, rowsIm;
    LoadGroups(re + base, rowsRe);
    LoadGroups(im + base, rowsIm);
    firstPair(rowsRe, rowsIm);
    StoreGroups(re + base, rowsRe);
    StoreGroups(im + base, rowsIm);
  }
}

// The smallest length done on lanes: one tile.
constexpr int LanesLength = TileRows * LaneCount;

// Stages 3 to the last, for n of LanesLength or more whose first two stages are done: those
// within a block block by block, the rest over the whole array; the division by n in the last.
// With `firstPair` the first two stages are done too, block by block.
template <typename Kernel>
LANES_INLINE void LaterStages(double* re, double* im, int n, const FirstPairOfStages* firstPair) {
  const int stages = std::countr_zero(static_cast<unsigned>(n));
  const int blockLength = std::min(n, BlockLength);
  const int blockStages = std::min(stages, BlockStages);
  const Scaled scaled{1.0 / n};
  for (int block = 0; block < n; block += blockLength) {
    if (firstPair) FirstPairOfStagesAcrossGroups(re + block, im + block, blockLength, *firstPair);
    if (blockStages == stages)
      StagesInPairs<Kernel>(re + block, im + block, blockLength, 3, blockStages, scaled);
    else
      StagesInPairs<Kernel>(re + block, im + block, blockLength, 3, blockStages, Unscaled{});
  }
  if (blockStages < stages) StagesInPairs<Kernel>(re, im, n, blockStages + 1, stages, scaled);
}

// Fewer elements than a tile: every stage one butterfly at a time, then the division by n.
void ShortStages(double* re, double* im, int n) {
  const int stages = std::countr_zero(static_cast<unsigned>(n));
  for (int s = 1; s <= stages; ++s)
    RadixTwoStage<double>(re, im, n, 1 << (s - 1), Unscaled{});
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

// The steps for n of LanesLength or more, on one kernel's lanes.
template <typename Kernel>
LANES_INLINE void BitReverseOn(double* re, double* im, int n) {
  BitReverseTiles(re, im, n, NoTileWork{});
}
template <typename Kernel>
LANES_INLINE void ButterflyStagesOn(double* re, double* im, int n) {
  const FirstPairOfStages firstPair;
  LaterStages<Kernel>(re, im, n, &firstPair);
}
template <typename Kernel>
LANES_INLINE void TransformOn(double* re, double* im, int n) {
  BitReverseTiles(re, im, n, FirstPairOfStages{});
  LaterStages<Kernel>(re, im, n, nullptr);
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

void Transform(SignalArray& re, SignalArray& im, int n) { Transform(re, im, n, WidestVectorWidth()); }

}  // namespace analysis
