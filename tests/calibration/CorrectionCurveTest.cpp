// Correction curve files: read strictly with line numbers, interpolated as the format says, their
// bytes' SHA-256, and only regular files opened.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "station/calibration/CorrectionCurve.h"
#include "station/calibration/FileDigest.h"
#include "tests/support/TempFolder.h"

namespace {

using station::CorrectionCurve;
using station::CorrectionFileError;
using station::CorrectionPoint;

struct ValidCase {
  std::string name;
  std::string text;
  std::vector<CorrectionPoint> points;
  // Empty when the text states no sensitivity, which is different from stating 0 dB.
  std::optional<double> sensitivityFactorDb;
  friend void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }
};

class ValidCorrectionFile : public testing::TestWithParam<ValidCase> {};

TEST_P(ValidCorrectionFile, GivesItsPoints) {
  const ValidCase& c = GetParam();
  const CorrectionCurve curve = station::ParseCorrectionCurve(c.text, "mic.txt");
  EXPECT_EQ(curve.fileName, "mic.txt");
  // Stops on a wrong count, as the loop below indexes both lists by the expected one.
  ASSERT_EQ(curve.points.size(), c.points.size());
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    // Compared exactly: a decimal read to the nearest double equals the same number written in the
    // source.
    EXPECT_EQ(curve.points[i].frequencyHz, c.points[i].frequencyHz) << i;
    EXPECT_EQ(curve.points[i].correctionDb, c.points[i].correctionDb) << i;
  }
  // Equal when both are empty or both hold the same value, so a sensitivity found where none is
  // stated fails too.
  EXPECT_EQ(curve.sensitivityFactorDb, c.sensitivityFactorDb);
}

// The third case gathers what a file may carry around its points: a byte order mark, CRLF line
// ends, tabs and blanks as padding, an empty line, and comments that start with a quote or a star,
// even with the quote left open. The sensitivity is found in quotes, bare or after a star, and in
// lower case. Corrections of exactly 40 dB either way are still taken.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValidCorrectionFile,
    testing::Values(
        ValidCase{"Plain",
                  "20 -1.5\n1000 0\n20000 2.5\n",
                  {{20, -1.5}, {1000, 0}, {20000, 2.5}},
                  std::nullopt},
        ValidCase{"NoLastLineEnd", "20 -1.5\n1000 0", {{20, -1.5}, {1000, 0}}, std::nullopt},
        ValidCase{"AsMakersShipThem",
                  "\xEF\xBB\xBF\"Sens Factor =-0.7dB, SERNO: 7001234\"\r\n* measured 2026-03-02\r\n"
                  "  20\t-1.5 \r\n\r\n1000\t\t0\r\n\" end\r\n",
                  {{20, -1.5}, {1000, 0}},
                  -0.7},
        ValidCase{"SensitivityUnquotedWithBlanks",
                  "Sens Factor = 1.25 dB\n10.5 +0.25\n",
                  {{10.5, 0.25}},
                  1.25},
        ValidCase{"SensitivityAsAStarComment", "* sens factor=-2dB\n100 1\n", {{100, 1}}, -2.0},
        ValidCase{"Exponents", "1e2 -2.5e-1\n1.5e3 0\n", {{100, -0.25}, {1500, 0}}, std::nullopt},
        ValidCase{"AtTheLargestCorrections", "20 -40\n1000 40\n", {{20, -40}, {1000, 40}},
                  std::nullopt}),
    [](const testing::TestParamInfo<ValidCase>& info) { return info.param.name; });

struct MalformedCase {
  std::string name;
  std::string text;
  std::size_t line;  // 0: the file as a whole
  friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

class MalformedCorrectionFile : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCorrectionFile, IsRefusedWithItsLineNumber) {
  const MalformedCase& c = GetParam();
  // Caught by hand rather than with EXPECT_THROW, because the line and the text of the error are
  // checked as well.
  try {
    station::ParseCorrectionCurve(c.text, "mic.txt");
    // Reached when the parser accepts the text; it fails the test and leaves it.
    FAIL() << "taken";
  } catch (const CorrectionFileError& error) {
    EXPECT_EQ(error.Line(), c.line) << error.what();
    const std::string expected =
        c.line > 0 ? "'mic.txt' line " + std::to_string(c.line) + ": " : "'mic.txt': ";
    // rfind from position 0 can match at the very start alone, so this tests for a prefix and
    // leaves the rest of the wording open.
    EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedCorrectionFile,
    testing::Values(
        MalformedCase{"OneColumn", "20 -1.5\n1000\n", 2},
        MalformedCase{"ThreeColumns", "20 -1.5\n1000 0 5\n", 2},
        MalformedCase{"RepeatedFrequency", "* a\n20 -1.5\n20 0\n", 3},
        MalformedCase{"FallingFrequency", "1000 0\n500 1\n", 2},
        MalformedCase{"Word", "20 -1.5\nabc 1\n", 2}, MalformedCase{"DecimalComma", "20,5 1\n", 1},
        MalformedCase{"ZeroHertz", "0 1\n", 1}, MalformedCase{"NegativeFrequency", "-20 1\n", 1},
        MalformedCase{"NotANumber", "20 nan\n", 1}, MalformedCase{"Infinite", "20 inf\n", 1},
        MalformedCase{"Unit", "20 1 dB\n", 1},
        MalformedCase{"ZeroByte", std::string("20\0 1\n", 6), 1},
        MalformedCase{"StrayCarriageReturn", "20 1\r\r\n", 1},
        MalformedCase{"SensitivityWithoutUnit", "* c\n\"Sens Factor =-0.7\"\n20 1\n", 2},
        MalformedCase{"SensitivityNotANumber", "\"Sens Factor =x dB\"\n20 1\n", 1},
        MalformedCase{"TwoSensitivities", "\"Sens Factor =1dB\"\n\"Sens Factor =2dB\"\n20 1\n", 2},
        MalformedCase{"Empty", "", 0},
        MalformedCase{"BeyondFortyDecibels", "20 1\n1000 40.01\n", 2},
        MalformedCase{"FarBelow", "20 -2147483648\n", 1},
        MalformedCase{"ThreeHundredDigits", "20 1\n100 1" + std::string(300, '0') + "\n", 2},
        MalformedCase{"OnlyComments", "* a\n\n\"Sens Factor =1dB\"\n", 0}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// Fills in the points alone; name, digest and sensitivity play no part in interpolation.
CorrectionCurve Curve(std::vector<CorrectionPoint> points) {
  CorrectionCurve curve;
  curve.points = std::move(points);
  return curve;
}

struct InterpolationCase {
  double frequencyHz;
  double correctionDb;  // by hand: linear in dB over log10 f between 100, 1000 and 10000 Hz
  friend void PrintTo(const InterpolationCase& c, std::ostream* os) { *os << c.frequencyHz; }
};

class Interpolation : public testing::TestWithParam<InterpolationCase> {};

// -2 dB at 100 Hz, 0 at 1000 Hz, 3 at 10000 Hz: one decade apart, so between two points the
// correction moves by the difference times log10(f / lower point).
TEST_P(Interpolation, IsLinearInDecibelsOverLogFrequency) {
  const CorrectionCurve curve = Curve({{100, -2}, {1000, 0}, {10000, 3}});
  // At 200 Hz the step is log10(2) = 0.30103 of a decade, and the correction is -2 + 2 * 0.30103 =
  // -1.398 dB.
  EXPECT_NEAR(station::CorrectionAtDb(curve, GetParam().frequencyHz), GetParam().correctionDb,
              1e-9);
}

// 316.23 Hz is 10^2.5, halfway between 100 and 1000 Hz on the log scale, hence -1 dB. Outside the
// points the end value is held: at 20000 Hz the correction stays 3 dB, where continuing the last
// slope would give about 3.9.
INSTANTIATE_TEST_SUITE_P(Frequencies, Interpolation,
                         testing::Values(InterpolationCase{100, -2}, InterpolationCase{1000, 0},
                                         InterpolationCase{10000, 3},
                                         InterpolationCase{316.22776601683796, -1},
                                         InterpolationCase{200, -2 + 2 * 0.30102999566398120},
                                         InterpolationCase{2000, 3 * 0.30102999566398120},
                                         InterpolationCase{5000, 3 * 0.69897000433601880},
                                         InterpolationCase{50, -2}, InterpolationCase{1, -2},
                                         InterpolationCase{20000, 3}, InterpolationCase{24000, 3}));

TEST(CorrectionCurve, OfOnePointIsFlat) {
  const CorrectionCurve curve = Curve({{1000, 1.5}});
  // With a single point there is nothing to interpolate, so the exact value comes back below, at
  // and above it.
  for (const double f : {10.0, 1000.0, 20000.0}) EXPECT_EQ(station::CorrectionAtDb(curve, f), 1.5);
}

TEST(CorrectionCurve, CorrectsLevelsByItsValue) {
  const CorrectionCurve curve = Curve({{100, -2}, {1000, 0}, {10000, 3}});
  // The correction is added to the level: 90 + 0.903 at 2000 Hz, and a negative one lowers it, as
  // the 100 Hz case below shows.
  EXPECT_NEAR(station::CorrectedLevelDbSpl(curve, 2000, 90.0), 90.0 + 3 * 0.30102999566398120,
              1e-9);
  EXPECT_NEAR(station::CorrectedLevelDbSpl(curve, 100, 74.5), 72.5, 1e-9);
}

TEST(CorrectionCurve, IsReadOnlyAtFrequenciesAboveZero) {
  const CorrectionCurve curve = Curve({{100, -2}, {1000, 0}});
  // The logarithm has no finite value for these frequencies, so they are refused instead of being
  // held at an end point. NaN is listed because it slips through a plain "less than or equal to
  // zero" test.
  for (const double f : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_THROW(station::CorrectionAtDb(curve, f), std::invalid_argument) << f;
}

// Digests worked out by sha256sum.
TEST(CorrectionFile, IsNamedByTheSha256OfItsBytes) {
  EXPECT_EQ(station::Sha256HexOf("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The same digests in base64, as `openssl dgst -sha256 -binary | base64` writes them.
  EXPECT_EQ(station::Sha256Base64Of("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  EXPECT_EQ(station::Sha256Base64Of(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  const TempFolder folder("quorva_correction");
  const std::filesystem::path file = folder.Root() / "7001234.txt";
  // Binary mode keeps the line ends as written; on Windows, text mode would store CRLF and change
  // the digest. The stream is a temporary, so the file is flushed and closed before it is read
  // back.
  std::ofstream(file, std::ios::binary)
      << "\"Sens Factor =-0.7dB, SERNO: 7001234\"\n20\t-1.5\n1000\t0\n20000\t2.5\n";
  const CorrectionCurve curve = station::ReadCorrectionFile(file.string());
  // Taken over the bytes of the file, so the comment line counts as much as the points do.
  EXPECT_EQ(curve.sha256, "6da9039719946451a3104cf671278054eb7acf6144131d704effe7957d70977a");
  // The path is kept as it was passed in, not shortened to its last part.
  EXPECT_EQ(curve.fileName, file.string());
  EXPECT_EQ(curve.points.size(), 3u);
  EXPECT_EQ(curve.sensitivityFactorDb, -0.7);
}

void ExpectRefusedAsAWhole(const std::filesystem::path& path) {
  try {
    station::ReadCorrectionFile(path.string());
    FAIL() << path << " taken";
  } catch (const CorrectionFileError& error) {
    EXPECT_EQ(error.Line(), 0u) << error.what();
  }
}

TEST(CorrectionFile, OnlyARegularFileIsRead) {
  const TempFolder folder("quorva_correction");
  ExpectRefusedAsAWhole(folder.Root() / "missing.txt");
  // The folder itself: it exists, but is not a regular file.
  ExpectRefusedAsAWhole(folder.Root());
#ifndef _WIN32
  // A FIFO without a writer would block an ordinary open for ever.
  const std::filesystem::path fifo = folder.Root() / "fifo.txt";
  // Must succeed, or the path would be refused merely for being missing and the test would prove
  // nothing about a FIFO.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ExpectRefusedAsAWhole(fifo);
  // A device that never comes to an end, so reading it up to its end would not finish.
  ExpectRefusedAsAWhole("/dev/zero");
#endif
}

}  // namespace
