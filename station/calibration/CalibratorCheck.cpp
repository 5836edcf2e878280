/*
 * Measures how far a microphone's readings of a calibrator tone stand from the calibrator's
 * reference level. CheckCalibrator validates its input, has FindTone read the tone's level in each
 * spectrum, and judges first the spread of the readings, then their offset. A tone's power spreads
 * over neighbouring bins, so FindTone sums a band and divides by the share a tone leaves there,
 * which WindowShares gets by passing a made-up tone through the same analysis. Unusable arguments
 * throw, while a measurement that fails comes back as a refusal with its reason in the record.
 */
#include "station/calibration/CalibratorCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include "analysis/Constants.h"
#include "analysis/WindowedLevels.h"
#include "conversions/Conversions.h"
#include "station/CalibrationText.h"

namespace station {
namespace {

// The bin that holds the probe tone, far from both ends of the spectrum, and its amplitude:
// about 90 dB SPL, so that every bin of its band stands far above the spectrum's floor.
constexpr int ProbeBin = analysis::HighestBin / 4;
constexpr double ProbeAmplitude = 1e10;

// Levels must be added as powers, not as decibels: 60 dB and 60 dB make about 63 dB.
double DbToPower(double db) { return std::pow(10.0, db / 10.0); }
double PowerToDb(double power) { return 10.0 * std::log10(power); }

// The power a tone lying on a bin leaves in the bin `offset` away, relative to its own bin's, as
// the analysis reads a recording of `pairs` samples: the probe tone's level spectrum.
class WindowShares {
 public:
  explicit WindowShares(std::int32_t pairs) {
    analysis::SignalArray samples{};
    analysis::SignalArray spectrum{};
    for (std::int32_t n = 0; n < pairs; ++n) {
      // The tone makes exactly ProbeBin turns in TransformLength samples, which puts it on the
      // bin's centre. Samples from `pairs` on stay zero.
      samples[static_cast<std::size_t>(n)] =
          ProbeAmplitude *
          std::cos(2.0 * std::numbers::pi * ProbeBin * n / analysis::TransformLength);
    }
    analysis::ComputeLevelSpectrum(samples, spectrum);
    for (int offset = -CalibratorBandHalfWidth; offset <= CalibratorBandHalfWidth; ++offset) {
      // A difference of levels is a ratio of powers, so the probe's amplitude cancels out and the
      // share at offset 0 is 1. The index is shifted because offsets start below zero.
      shares_[static_cast<std::size_t>(offset + CalibratorBandHalfWidth)] =
          DbToPower(spectrum[static_cast<std::size_t>(ProbeBin + offset)] -
                    spectrum[static_cast<std::size_t>(ProbeBin)]);
    }
  }
  // The offset must lie within CalibratorBandHalfWidth either way; FindTone's band keeps to that.
  double At(int offset) const {
    return shares_[static_cast<std::size_t>(offset + CalibratorBandHalfWidth)];
  }

 private:
  std::array<double, 2 * CalibratorBandHalfWidth + 1> shares_{};
};

const WindowShares& SharesFor(std::int32_t pairs) {
  static std::mutex guard;
  static std::map<std::int32_t, WindowShares> byPairs;
  const std::lock_guard lock(guard);
  // The shares are computed only for a length not met before, and under the lock, so two threads
  // cannot both build them. The reference outlives the lock because a std::map does not move its
  // elements and nothing here erases one.
  return byPairs.try_emplace(pairs, pairs).first->second;
}

// Takes a copy because nth_element reorders it, and needs at least one value. For an even count
// the lower middle value is the largest before `middle`: 4, 1, 3, 2 gives (3 + 2) / 2 = 2.5.
double Median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
}

struct ToneSearch {
  std::optional<double> levelDb;  // the tone's whole level, when there is a tone
  int peakBin = 0;                // the strongest bin of the search
  double prominenceDb = 0.0;      // how far it stands above its surroundings
  bool rising = false;            // it lies at the search's edge and the spectrum rises beyond
};

// The calibrator's tone near `centreBin` in one level spectrum.
ToneSearch FindTone(const std::vector<double>& spectrum, int centreBin,
                    const WindowShares& shares) {
  const auto level = [&](int bin) { return spectrum[static_cast<std::size_t>(bin)]; };
  int peak = centreBin - CalibratorSearchBins;
  for (int bin = peak; bin <= centreBin + CalibratorSearchBins; ++bin)
    if (level(bin) > level(peak)) peak = bin;
  // Bin 0 holds what is left of the removed mean, no sound.
  const int first = std::max(1, peak - CalibratorBandHalfWidth);
  const int last = std::min(analysis::HighestBin, peak + CalibratorBandHalfWidth);
  std::vector<double> surroundings;
  for (int bin = std::max(1, peak - CalibratorSurroundBins);
       bin <= std::min(analysis::HighestBin, peak + CalibratorSurroundBins); ++bin) {
    // The peak's own band is left out, or the tone would raise the very level it is compared with.
    if (bin < first || bin > last) surroundings.push_back(level(bin));
  }
  ToneSearch search;
  search.peakBin = peak;
  // A median hardly moves when a few of the surrounding bins hold some other sound, as a mean
  // would.
  search.prominenceDb = level(peak) - Median(surroundings);
  // A peak at the edge of the search that still rises outward belongs to a tone farther off.
  search.rising = level(peak) < level(peak - 1) || level(peak) < level(peak + 1);
  // No bin inside the search exceeds the peak, so `rising` can be true only at its edge. The level
  // stays empty here, but the peak and its prominence go back for the refusal's text.
  if (search.rising || search.prominenceDb < CalibratorProminenceDb) return search;
  double power = 0.0;
  double share = 0.0;
  for (int bin = first; bin <= last; ++bin) {
    power += DbToPower(level(bin));
    share += shares.At(bin - peak);
  }
  // Both sums run over the same bins, so a band cut short at an end of the spectrum is still
  // scaled by its own share. If the shares add up to 1.5, a tone whose own bin reads 94 dB leaves
  // 1.5 times that power in the band, and the division gives 94 dB again.
  search.levelDb = PowerToDb(power / share);
  return search;
}

void CheckSettings(std::span<const std::vector<double>> spectra,
                   const CalibratorCheckSettings& settings) {
  if (spectra.size() < LeastCalibratorReadings)
    throw std::invalid_argument("a calibrator check needs at least " +
                                std::to_string(LeastCalibratorReadings) + " recordings");
  for (const std::vector<double>& spectrum : spectra) {
    // The bins are indexed up to and including HighestBin, so a spectrum needs one value more than
    // that number.
    if (spectrum.size() <= static_cast<std::size_t>(analysis::HighestBin))
      throw std::invalid_argument("a level spectrum holds bins 0 to " +
                                  std::to_string(analysis::HighestBin));
  }
  if (settings.microphone != 1 && settings.microphone != 2)
    throw std::invalid_argument("the microphone is 1 or 2");
  // FindTone also looks one bin beyond each end of its search, so those bins must exist too. The
  // limits are whole numbers, so rounding the centre to a bin later cannot cross them.
  const double centreBin = settings.frequencyHz / analysis::BinWidthHz;
  if (!std::isfinite(centreBin) || centreBin - CalibratorSearchBins < 1 ||
      centreBin + CalibratorSearchBins + 1 > analysis::HighestBin)
    throw std::invalid_argument("the calibrator's frequency lies beyond the spectrum");
  if (!std::isfinite(settings.referenceLevelDb))
    throw std::invalid_argument("the reference level is not a number");
  if (!std::isfinite(settings.offsetLimitDb) || settings.offsetLimitDb <= 0.0)
    throw std::invalid_argument("the offset limit is above 0 dB");
  // Keeps the probe tone of WindowShares within one transform.
  if (settings.recordingPairs < 1 ||
      settings.recordingPairs > static_cast<std::int32_t>(analysis::TransformLength))
    throw std::invalid_argument("a recording holds 1 to " +
                                std::to_string(analysis::TransformLength) + " pairs");
}

std::string Db(double value) { return conversions::FormatFixed(value, 2) + " dB"; }

}  // namespace

CalibratorCheck CheckCalibrator(std::span<const std::vector<double>> spectra,
                                const CalibratorCheckSettings& settings) {
  CheckSettings(spectra, settings);
  CalibratorCheck check;
  CalibrationRecord& record = check.record;
  record.microphone = settings.microphone;
  record.checkedAtUtc = settings.checkedAtUtc;
  record.referenceLevelDb = settings.referenceLevelDb;
  record.frequencyHz = settings.frequencyHz;
  record.calibratorSerial = settings.calibratorSerial;
  record.operatorName = settings.operatorName;
  record.station = settings.station;

  const int centreBin = static_cast<int>(std::lround(settings.frequencyHz / analysis::BinWidthHz));
  // The shares depend on how much of the transform a recording fills, so recordingPairs must be
  // the length the spectra were made from.
  const WindowShares& shares = SharesFor(settings.recordingPairs);
  std::vector<double> readings;
  for (std::size_t i = 0; i < spectra.size(); ++i) {
    const ToneSearch search = FindTone(spectra[i], centreBin, shares);
    // One recording without a tone ends the whole check. Readings already found do not reach the
    // record, which takes them only after the loop.
    if (!search.levelDb) {
      check.refusal = CalibrationRefusal::NoTone;
      const std::string why =
          search.rising
              ? "the level rises on beyond " +
                    conversions::FormatFixed(search.peakBin * analysis::BinWidthHz, 1) +
                    " Hz, towards a tone farther off"
              : "its strongest bin stands " + Db(search.prominenceDb) +
                    " above the level around it, a tone " + Db(CalibratorProminenceDb) + " or more";
      record.refusal = "no calibrator tone within " + std::to_string(CalibratorSearchBins) +
                       " bins of " + conversions::FormatFixed(settings.frequencyHz, 1) +
                       " Hz on microphone " + std::to_string(settings.microphone) +
                       " in recording " + std::to_string(i + 1) + " of " +
                       std::to_string(spectra.size()) + ": " + why;
      return check;
    }
    readings.push_back(*search.levelDb);
  }
  record.readings = readings;
  // These are iterators into `readings`, which must stay unchanged until the spread message has
  // used them.
  const auto [lowest, highest] = std::minmax_element(readings.begin(), readings.end());
  const ReadingSummary summary = SummariseReadings(readings).value();
  check.spreadDb = summary.spreadDb;
  check.meanReadingDb = summary.levelDb;
  // The offset is what must be added to a reading to reach the reference: 94.00 dB read as 93.40
  // gives +0.60.
  const double offsetDb = settings.referenceLevelDb - check.meanReadingDb;

  // The spread comes first because the mean of readings that disagree says little about the
  // offset; when both limits are passed, only the spread is reported. A value exactly on its limit
  // is accepted.
  if (check.spreadDb > CalibratorSpreadLimitDb) {
    check.refusal = CalibrationRefusal::Spread;
    record.refusal = "the readings spread " + Db(check.spreadDb) + " (" + Db(*lowest) + " to " +
                     Db(*highest) + " SPL), more than " + Db(CalibratorSpreadLimitDb) +
                     ": the calibrator or its seating on microphone " +
                     std::to_string(settings.microphone) + " does not repeat";
  } else if (std::abs(offsetDb) > settings.offsetLimitDb) {
    check.refusal = CalibrationRefusal::Offset;
    record.refusal = "microphone " + std::to_string(settings.microphone) + " reads the " +
                     Db(settings.referenceLevelDb) + " SPL calibrator at " +
                     Db(check.meanReadingDb) + " SPL: an offset of " + Db(offsetDb) +
                     " is beyond the limit of " + Db(settings.offsetLimitDb) +
                     "; a microphone that far off is broken, not uncalibrated";
  }
  record.passed = !check.refusal.has_value();
  // A refused check applies no offset: it is kept with its reason instead.
  if (record.passed) record.offsetDb = offsetDb;
  return check;
}

}  // namespace station
