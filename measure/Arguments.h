// quorva-measure's command line: the command, its options, their checks, and the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/LevelAnalysis.h"
#include "analysis/Sweep.h"
#include "measure/OptionReader.h"

namespace measure {

enum class MeasureCommand { Tone, Sweep };
enum class OutputFormat { Text, Csv, Json };

// The settle time the window waits before a sweep step's recording and after it.
inline constexpr int DefaultSettleMs = analysis::SweepPauseMs;

// --correction MIC:FILE: a microphone's correction curve file.
struct CorrectionOption {
  std::int16_t microphone = 1;
  std::string file;
};

struct MeasureRequest {
  MeasureCommand command = MeasureCommand::Tone;
  std::int16_t channel = 0;
  // The frequency as given, which the analysis reads as the window reads its frequency field.
  std::string frequencyText;
  double frequency = 0.0;
  std::int16_t level = 0;
  std::int16_t microphone = 0;
  analysis::DistortionKind distortion = analysis::DistortionKind::Harmonic;
  int settleMs = DefaultSettleMs;
  OutputFormat format = OutputFormat::Text;
  std::optional<std::string> spectrumFile;
  // Empty: Calib102.OUT in the working directory.
  std::optional<std::string> programFile;
  // The results store whose calibrator checks apply; empty: its file in the working directory,
  // when there is one.
  std::optional<std::string> store;
  std::optional<CorrectionOption> correction;
};

struct ParsedCommandLine {
  bool help = false;
  MeasureRequest request;
};

// The arguments after the program's name; throws ArgumentError.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// MIC:FILE of --correction; throws ArgumentError naming `option`.
CorrectionOption ReadCorrectionOption(std::string_view option, const std::string& text);

// The synopsis shown after a wrong argument, and the whole help.
std::string UsageText();
std::string HelpText();

}  // namespace measure
