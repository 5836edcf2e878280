// The bits the analysis's elementary functions give for a set of arguments across their whole
// range: a table written on Linux, the same on every platform. The accuracy test checks each
// value against MPFR, so the table is what a cross-build without MPFR is held to.
#pragma once

#include <limits>

#include "analysis/ReproducibleMath.h"

namespace reproduciblebits {

enum class Function { Cosine, Sine, NaturalLog, Log10, Exponential };

inline const char* FunctionName(Function f) {
  switch (f) {
    case Function::Cosine:
      return "Cosine";
    case Function::Sine:
      return "Sine";
    case Function::NaturalLog:
      return "NaturalLog";
    case Function::Log10:
      return "Log10";
    case Function::Exponential:
      return "Exponential";
  }
  return "?";
}

inline double Evaluate(Function f, double x) {
  switch (f) {
    case Function::Cosine:
      return analysis::Cosine(x);
    case Function::Sine:
      return analysis::Sine(x);
    case Function::NaturalLog:
      return analysis::NaturalLog(x);
    case Function::Log10:
      return analysis::Log10(x);
    case Function::Exponential:
      return analysis::Exponential(x);
  }
  return std::numeric_limits<double>::quiet_NaN();
}

struct ReproducibleValue {
  Function function;
  double argument;
  double value;
};

inline constexpr ReproducibleValue ReproducibleValues[] = {
#include "tests/analysis/ReproducibleBits.inc"
};

}  // namespace reproduciblebits
