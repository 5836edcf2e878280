// The elementary functions the analysis takes its numbers from, built of the basic operations
// of IEEE 754 arithmetic alone (+, -, *, / and exact scalings by powers of two), so that every
// compiler and C library gives the same bits: the C libraries' own cos, sin, log10 and exp
// differ among themselves in the last bit. Each is within about one unit in the last place of
// the true value.
#pragma once

namespace analysis {

// cos x and sin x, for |x| up to a few multiples of pi (the window's and the transform's angles
// lie within [-pi, 2 pi]); larger angles lose accuracy, though their bits stay the same
// everywhere.
double Cosine(double x);
double Sine(double x);

// The natural and the decimal logarithm of a positive finite x; 0 and below give -infinity and
// NaN, as the C library's do.
double NaturalLog(double x);
double Log10(double x);

// e to the power x: 0 far below, +infinity far above the range of doubles.
double Exponential(double x);

}  // namespace analysis
