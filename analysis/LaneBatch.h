// Several registers of lanes (DoubleLanes.h) worked on together, operation by operation: a long
// chain of dependent operations on one register leaves the processor waiting for each result,
// while the chains of a batch's registers are independent and overlap. Each lane still gets
// exactly the scalar operation's result. For the steps written for lanes and doubles alike
// (LogarithmSteps.h).
#pragma once

#include "analysis/DoubleLanes.h"

namespace analysis {

template <typename V, int K>
struct LaneBatch {
  V part[K];
};

// operation(r, x, y) sets r from x and y: vectors go by reference (DoubleLanes.h).
template <typename V, int K, typename Operation>
LANES_INLINE LaneBatch<V, K> EachPart(const LaneBatch<V, K>& a, const LaneBatch<V, K>& b,
                                      const Operation& operation) {
  LaneBatch<V, K> result;
  Unrolled<K>([&](auto k) LAMBDA_INLINE { operation(result.part[k], a.part[k], b.part[k]); });
  return result;
}

template <typename V, int K>
LANES_INLINE LaneBatch<V, K> Splatted(double value) {
  LaneBatch<V, K> result;
  Unrolled<K>([&](auto k) LAMBDA_INLINE { SplatLanes(result.part[k], value); });
  return result;
}

template <typename V, int K>
LANES_INLINE LaneBatch<V, K> operator+(const LaneBatch<V, K>& a, const LaneBatch<V, K>& b) {
  return EachPart(a, b, [](V& r, const V& x, const V& y) LAMBDA_INLINE { r = x + y; });
}
template <typename V, int K>
LANES_INLINE LaneBatch<V, K> operator-(const LaneBatch<V, K>& a, const LaneBatch<V, K>& b) {
  return EachPart(a, b, [](V& r, const V& x, const V& y) LAMBDA_INLINE { r = x - y; });
}
template <typename V, int K>
LANES_INLINE LaneBatch<V, K> operator*(const LaneBatch<V, K>& a, const LaneBatch<V, K>& b) {
  return EachPart(a, b, [](V& r, const V& x, const V& y) LAMBDA_INLINE { r = x * y; });
}
template <typename V, int K>
LANES_INLINE LaneBatch<V, K> operator/(const LaneBatch<V, K>& a, const LaneBatch<V, K>& b) {
  return EachPart(a, b, [](V& r, const V& x, const V& y) LAMBDA_INLINE { r = x / y; });
}
template <typename V, int K>
LANES_INLINE LaneBatch<V, K>& operator+=(LaneBatch<V, K>& a, const LaneBatch<V, K>& b) {
  return a = a + b;
}

// A double on either side stands for itself in every lane.
template <typename V, int K>
LANES_INLINE LaneBatch<V, K> operator+(double a, const LaneBatch<V, K>& b) {
  return Splatted<V, K>(a) + b;
}
template <typename V, int K>
LANES_INLINE LaneBatch<V, K> operator*(double a, const LaneBatch<V, K>& b) {
  return Splatted<V, K>(a) * b;
}
template <typename V, int K>
LANES_INLINE LaneBatch<V, K> operator*(const LaneBatch<V, K>& a, double b) {
  return a * Splatted<V, K>(b);
}
template <typename V, int K>
LANES_INLINE LaneBatch<V, K> operator-(const LaneBatch<V, K>& a, double b) {
  return a - Splatted<V, K>(b);
}

}  // namespace analysis
