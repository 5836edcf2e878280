#include "analysis/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

#include "analysis/DoubleLanes.h"
#include "analysis/ReproducibleMath.h"
#include "conversions/Conversions.h"

namespace analysis {
namespace {

// How the butterflies are visited. Stage s pairs elements `half` = 2^(s-1) apart, in blocks of
// 2 * half, with the J-th twiddle factor U_J of the stage for the J-th pair of every block. All
// butterflies of a stage touch disjoint elements, so any visiting order gives the same results as
// long as every butterfly gets the same U_J, which always comes from the one recurrence
// U := U * W, run in its own order from U = 1. The factors are taken a run of TwiddleRun at a
// time and each run is applied to all blocks before the recurrence goes on, so every element is
// visited once per stage, a stretch of neighbours at a time, instead of once per factor. A run
// long enough to span several cache lines per visit also keeps blocks that lie a multiple of
// 4 KiB apart (and so in one cache set) from crowding one set in the same moment. A run is held
// in small local arrays (1 KiB per recurrence), the only storage besides the two arrays.
constexpr int TwiddleRun = 64;

// The twiddle recurrence of one stage: W = cos(pi / half) - i sin(pi / half), U from 1.
class TwiddleRecurrence {
 public:
  explicit TwiddleRecurrence(int half)
      : wr_(Cosine(std::numbers::pi / half)), wi_(-Sine(std::numbers::pi / half)) {}

  // The current U; then U := U * W.
  LANES_INLINE void Next(double& re, double& im) {
    re = ur_;
    im = ui_;
    const double nextRe = ur_ * wr_ - ui_ * wi_;
    ui_ = ur_ * wi_ + ui_ * wr_;
    ur_ = nextRe;
  }

  void Skip(int count) {
    double re;
    double im;
    for (int c = 0; c < count; ++c) Next(re, im);
  }

 private:
  double wr_;
  double wi_;
  double ur_ = 1.0;
  double ui_ = 0.0;
};

LANES_INLINE void Load(double& x, const double* p) { x = *p; }
LANES_INLINE void Load(DoubleLanes& x, const double* p) { LoadLanes(x, p); }
LANES_INLINE void Store(double* p, const double& x) { *p = x; }
LANES_INLINE void Store(double* p, const DoubleLanes& x) { StoreLanes(p, x); }
template <typename V>
constexpr int Width = sizeof(V) / sizeof(double);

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

// One stage, Width<V> butterflies at a time.
template <typename V>
LANES_INLINE void RadixTwoStage(double* re, double* im, int n, int half) {
  const int run = std::min(TwiddleRun, half);
  TwiddleRecurrence twiddle(half);
  for (int j = 0; j < half; j += run) {
    double ur[TwiddleRun];
    double ui[TwiddleRun];
    for (int c = 0; c < run; ++c) twiddle.Next(ur[c], ui[c]);
    for (int block = j; block < n; block += 2 * half) {
      for (int c = 0; c < run; c += Width<V>) {
        const int a = block + c;
        const int b = a + half;
        V ar, ai, br, bi, wr, wi;
        Load(ar, re + a);
        Load(ai, im + a);
        Load(br, re + b);
        Load(bi, im + b);
        Load(wr, ur + c);
        Load(wi, ui + c);
        Butterfly(ar, ai, br, bi, wr, wi);
        Store(re + a, ar);
        Store(im + a, ai);
        Store(re + b, br);
        Store(im + b, bi);
      }
    }
  }
}

// The stage with `half` and the next one, in one visit of each group of the four elements
// a, b = a + half, c = a + 2 half, d = c + half: the first stage's butterflies (a, b) and (c, d)
// with its U_J, then the next stage's (a, c) with its U_J and (b, d) with its U_(J + half). The
// next stage's recurrence is therefore followed from two places, the second one half a stage
// ahead, reached by running the recurrence that far first. The three recurrences advance side by
// side, so that their latencies overlap.
template <typename V>
LANES_INLINE void PairOfStages(double* re, double* im, int n, int half) {
  const int run = std::min(TwiddleRun, half);
  TwiddleRecurrence first(half);
  TwiddleRecurrence second(2 * half);
  TwiddleRecurrence secondAhead = second;
  secondAhead.Skip(half);
  for (int j = 0; j < half; j += run) {
    double u1r[TwiddleRun], u1i[TwiddleRun];
    double u2r[TwiddleRun], u2i[TwiddleRun];
    double u3r[TwiddleRun], u3i[TwiddleRun];
    for (int c = 0; c < run; ++c) {
      first.Next(u1r[c], u1i[c]);
      second.Next(u2r[c], u2i[c]);
      secondAhead.Next(u3r[c], u3i[c]);
    }
    for (int block = j; block < n; block += 4 * half) {
      for (int c = 0; c < run; c += Width<V>) {
        const int a = block + c;
        const int b = a + half;
        const int cc = b + half;
        const int d = cc + half;
        V ar, ai, br, bi, cr, ci, dr, di, w1r, w1i, w2r, w2i, w3r, w3i;
        Load(ar, re + a);
        Load(ai, im + a);
        Load(br, re + b);
        Load(bi, im + b);
        Load(cr, re + cc);
        Load(ci, im + cc);
        Load(dr, re + d);
        Load(di, im + d);
        Load(w1r, u1r + c);
        Load(w1i, u1i + c);
        Load(w2r, u2r + c);
        Load(w2i, u2i + c);
        Load(w3r, u3r + c);
        Load(w3i, u3i + c);
        Butterfly(ar, ai, br, bi, w1r, w1i);
        Butterfly(cr, ci, dr, di, w1r, w1i);
        Butterfly(ar, ai, cr, ci, w2r, w2i);
        Butterfly(br, bi, dr, di, w3r, w3i);
        Store(re + a, ar);
        Store(im + a, ai);
        Store(re + b, br);
        Store(im + b, bi);
        Store(re + cc, cr);
        Store(im + cc, ci);
        Store(re + d, dr);
        Store(im + d, di);
      }
    }
  }
}

// Stages 1 and 2 work on groups of four neighbours, too narrow for lanes of neighbours; four
// groups are turned on their side instead, so that each lane holds one group, worked as
// PairOfStages works a group.
static_assert(LaneCount == 4, "a group of the first two stages fills one set of lanes");
constexpr int FirstPairGroups = 4;

LANES_INLINE void FirstPairOfStagesAcrossGroups(double* re, double* im, int n) {
  TwiddleRecurrence first(1);
  TwiddleRecurrence second(2);
  double u1r, u1i, u2r, u2i, u3r, u3i;
  first.Next(u1r, u1i);
  second.Next(u2r, u2i);
  second.Next(u3r, u3i);
  DoubleLanes w1r, w1i, w2r, w2i, w3r, w3i;
  SplatLanes(w1r, u1r);
  SplatLanes(w1i, u1i);
  SplatLanes(w2r, u2r);
  SplatLanes(w2i, u2i);
  SplatLanes(w3r, u3r);
  SplatLanes(w3i, u3i);
  for (int base = 0; base < n; base += FirstPairGroups * LaneCount) {
    DoubleLanes ar, br, cr, dr, ai, bi, ci, di;
    LoadLanes(ar, re + base);
    LoadLanes(br, re + base + LaneCount);
    LoadLanes(cr, re + base + 2 * LaneCount);
    LoadLanes(dr, re + base + 3 * LaneCount);
    LoadLanes(ai, im + base);
    LoadLanes(bi, im + base + LaneCount);
    LoadLanes(ci, im + base + 2 * LaneCount);
    LoadLanes(di, im + base + 3 * LaneCount);
    TransposeLanes(ar, br, cr, dr);
    TransposeLanes(ai, bi, ci, di);
    Butterfly(ar, ai, br, bi, w1r, w1i);
    Butterfly(cr, ci, dr, di, w1r, w1i);
    Butterfly(ar, ai, cr, ci, w2r, w2i);
    Butterfly(br, bi, dr, di, w3r, w3i);
    TransposeLanes(ar, br, cr, dr);
    TransposeLanes(ai, bi, ci, di);
    StoreLanes(re + base, ar);
    StoreLanes(re + base + LaneCount, br);
    StoreLanes(re + base + 2 * LaneCount, cr);
    StoreLanes(re + base + 3 * LaneCount, dr);
    StoreLanes(im + base, ai);
    StoreLanes(im + base + LaneCount, bi);
    StoreLanes(im + base + 2 * LaneCount, ci);
    StoreLanes(im + base + 3 * LaneCount, di);
  }
}

// The first two stages across groups, then the rest two at a time, in one visit of the data per
// pair; with an odd number of stages left, the first of them goes alone, so that the last two
// stages, whose twiddle recurrences are the longest, share a visit. Then the division by n.
WITH_WIDE_VECTORS void RunButterflyStages(double* re, double* im, int n) {
  const int stages = RoundToInt(std::log(n) / std::log(2.0));
  int s = 1;
  if (n >= FirstPairGroups * LaneCount) {
    FirstPairOfStagesAcrossGroups(re, im, n);
    s = 3;
  }
  if ((stages - s + 1) % 2 == 1) {
    const int half = 1 << (s - 1);
    if (half < LaneCount)
      RadixTwoStage<double>(re, im, n, half);
    else
      RadixTwoStage<DoubleLanes>(re, im, n, half);
    ++s;
  }
  for (; s < stages; s += 2) {
    const int half = 1 << (s - 1);
    if (half < LaneCount)
      PairOfStages<double>(re, im, n, half);
    else
      PairOfStages<DoubleLanes>(re, im, n, half);
  }
  // n is a power of two, so multiplying by its reciprocal is exactly the division by n.
  const double reciprocal = 1.0 / n;
  for (int k = 0; k < n; ++k) {
    re[k] = re[k] * reciprocal;
    im[k] = im[k] * reciprocal;
  }
}

// The bit-reversal permutation swaps element p with element rev(p), its index with the bits in
// reverse order. With p written as the top two bits h, middle bits m and bottom two bits l, rev(p)
// is (rev l, rev m, rev h): the tile of the 16 elements with middle bits m (four rows of four
// neighbours, n / 4 apart) trades places with the tile of rev m, each turned on its side with
// rows and lanes 1 and 2 exchanged. Tiles move four neighbours at a time instead of one element
// at a time to a far place.
constexpr int TileRows = 4;

// Loads a tile's rows of one array.
LANES_INLINE void LoadTile(const double* a, int rowStride, int tile,
                           DoubleLanes (&rows)[TileRows]) {
  for (int r = 0; r < TileRows; ++r) LoadLanes(rows[r], a + r * rowStride + tile * LaneCount);
}

// Stores a tile's rows, read from another tile, in the place they take after the permutation.
LANES_INLINE void StoreTurnedTile(double* a, int rowStride, int tile,
                                  DoubleLanes (&rows)[TileRows]) {
  // Rows taken in the order 0, 2, 1, 3 and turned on their side come out as the new rows 0, 1,
  // 2, 3 in the variables of rows 0, 1, 2, 3.
  TransposeLanes(rows[0], rows[2], rows[1], rows[3]);
  for (int r = 0; r < TileRows; ++r) StoreLanes(a + r * rowStride + tile * LaneCount, rows[r]);
}

WITH_WIDE_VECTORS void BitReverseTiles(double* re, double* im, int n) {
  const int rowStride = n / TileRows;
  const int tiles = rowStride / LaneCount;
  int partner = 0;
  for (int tile = 0; tile < tiles; ++tile) {
    if (tile <= partner) {
      DoubleLanes tileRe[TileRows], tileIm[TileRows], partnerRe[TileRows], partnerIm[TileRows];
      LoadTile(re, rowStride, tile, tileRe);
      LoadTile(im, rowStride, tile, tileIm);
      LoadTile(re, rowStride, partner, partnerRe);
      LoadTile(im, rowStride, partner, partnerIm);
      StoreTurnedTile(re, rowStride, tile, partnerRe);
      StoreTurnedTile(im, rowStride, tile, partnerIm);
      if (partner != tile) {
        StoreTurnedTile(re, rowStride, partner, tileRe);
        StoreTurnedTile(im, rowStride, partner, tileIm);
      }
    }
    // The middle bits of tile + 1, reversed: the low bits that the increment flips are the
    // high bits of the reversal.
    partner ^= tiles - (tiles >> (std::countr_zero(static_cast<unsigned>(tile + 1)) + 1));
  }
}

// The transform works on whole powers of two that fit the arrays.
void RequireTransformLength(int n) {
  if (n < 1 || n > TransformLength || !std::has_single_bit(static_cast<unsigned>(n)))
    throw std::invalid_argument("A transform of " + std::to_string(n) +
                                " elements is not a power of two up to " +
                                std::to_string(TransformLength));
}

}  // namespace

void BitReverseOrder(SignalArray& re, SignalArray& im, int n) {
  RequireTransformLength(n);
  if (n >= TileRows * LaneCount) {
    BitReverseTiles(re.data(), im.data(), n);
    return;
  }
  // Too few elements for a tile: element by element, counted from 1 as the classic formulation
  // counts them (element e is slot e - 1).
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

void ButterflyStages(SignalArray& re, SignalArray& im, int n) {
  RequireTransformLength(n);
  RunButterflyStages(re.data(), im.data(), n);
}

}  // namespace analysis
