#include "bench/LineYear.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <random>

#include "station/Judgement.h"
#include "station/UtcTime.h"
#include "station/calibration/FileDigest.h"
#include "tests/store/SyntheticRecording.h"

namespace lineyear {
namespace {

constexpr std::int64_t SecondsPerDay = 24 * 60 * 60;
constexpr std::int64_t YearSeconds = Days * SecondsPerDay;
// 2026-01-01T00:00:00Z.
constexpr std::chrono::sys_days YearStart{std::chrono::year{2026} / 1 / 1};

// Of the units: the first attempt fails on a marginal point (its retest passes but for
// MarginalAgain of them), the unit is faulty (it fails every attempt), a run is cut off.
constexpr double MarginalShare = 0.05;
constexpr double MarginalAgain = 0.2;
constexpr double FaultyShare = 0.01;
constexpr double CutOffShare = 0.003;
constexpr int MostAttempts = 3;
// A failed unit is retested this long after (in runs of the line), at its station or the next.
constexpr std::int64_t RetestAfterRuns = 20;
constexpr double SameStationRetest = 0.6;

constexpr std::array<double, 11> SweepFrequencies = {250,  500,  750,  1000, 1500, 2000,
                                                     3000, 4000, 6000, 8000, 10000};
constexpr int SweepRepeats = 3;
constexpr double ToneHz = 1000.0;
constexpr double NominalLevel = 80.0;
// Each station reads up to this far from the line's middle, in dB.
constexpr double StationOffsetStep = 0.05;
// The spectral maximum's frequency moves by PeakStepHz.
constexpr double PeakStepHz = 2.6917;
// How far a faulty unit's point lies off its nominal value, in dB.
constexpr double FaultDb = 6.0;

// How far from nominal the plan's version lets a tone's level lie: the second is tighter.
double ToneMargin(int planVersion) { return planVersion == 0 ? 2.0 : 1.5; }

// A step's name, kind and settings as the plan gives them, before its points.
station::StepResult StepOf(std::int32_t index, const std::string& name, station::StepKind kind,
                           const std::string& settings) {
  station::StepResult step;
  step.index = index;
  step.name = name;
  step.kind = kind;
  step.settingsJson = R"({"name":")" + name + "\"," + settings + "}";
  return step;
}

// The plan's text at a version: the example plan's shape.
std::string PlanText(int version) {
  const double margin = ToneMargin(version);
  std::string text = "{\n  \"name\": \"QV-2 end of line\",\n  \"repeats\": 1,\n  \"steps\": [\n";
  for (const char* side : {"left", "right"}) {
    text += std::string("    {\"name\": \"") + side +
            " 1 kHz\", \"type\": \"tone\", \"frequency_hz\": 1000, \"level_db\": 80,"
            " \"settle_ms\": 200,\n     \"limits\": {\"level_db_spl\": {\"lower\": " +
            std::to_string(NominalLevel - margin) +
            ", \"upper\": " + std::to_string(NominalLevel + margin) +
            "},\n                \"max_frequency_hz\": {\"lower\": 990, \"upper\": 1010},\n"
            "                \"distortion_percent\": {\"upper\": 3}}},\n";
  }
  for (const char* side : {"left", "right"}) {
    text += std::string("    {\"name\": \"") + side +
            " sweep\", \"type\": \"sweep\", \"level_db\": 80, \"settle_ms\": 200,"
            " \"repeats\": 3,\n     \"limits\": {\"mask\": [\n";
    for (const double frequency : SweepFrequencies) {
      text += "       {\"frequency_hz\": " + std::to_string(static_cast<int>(frequency)) +
              ", \"lower\": 76, \"upper\": 83},\n";
    }
    text += "     ], \"standard_deviation_db\": 0.3}},\n";
  }
  return text + "  ]\n}\n";
}

const std::array<std::string, 2>& PlanTexts() {
  static const std::array<std::string, 2> texts = {PlanText(0), PlanText(1)};
  return texts;
}

const std::array<std::string, 2>& PlanShas() {
  static const std::array<std::string, 2> shas = {station::Sha256HexOf(PlanTexts()[0]),
                                                  station::Sha256HexOf(PlanTexts()[1])};
  return shas;
}

std::string StationName(int station) {
  return YearStationPrefix + std::string(station < 9 ? "0" : "") + std::to_string(station + 1);
}

station::StepResult Tone(std::int32_t index, const char* name, double offset, int planVersion,
                         std::mt19937& random, bool fault) {
  std::normal_distribution<double> noise(0.0, 0.3);
  const double margin = ToneMargin(planVersion);
  station::StepResult step =
      StepOf(index, name, station::StepKind::Tone,
             R"("type":"tone","frequency_hz":1000,"level_db":80,"settle_ms":200)");
  const double level = NominalLevel + offset + noise(random) - (fault ? FaultDb : 0.0);
  step.points.push_back(station::JudgePoint(station::Quantity::LevelDbSpl, ToneHz, {level},
                                            {NominalLevel - margin, NominalLevel + margin},
                                            std::nullopt));
  step.points.push_back(station::JudgePoint(station::Quantity::MaximumFrequencyHz, ToneHz,
                                            {ToneHz + PeakStepHz * std::round(noise(random))},
                                            {990.0, 1010.0}, std::nullopt));
  step.points.push_back(station::JudgePoint(station::Quantity::DistortionPercent, ToneHz,
                                            {std::abs(0.4 + noise(random))}, {std::nullopt, 3.0},
                                            std::nullopt));
  // The spectrum as the program keeps it: computed from the recording's words of a tone at the
  // level read, with the simulator's harmonics and noise (tests/store/SyntheticRecording.h).
  synthetic::RecordedTone recorded =
      synthetic::RecordTone(ToneHz, level, std::nullopt, static_cast<std::uint32_t>(random()));
  step.spectrum = std::move(recorded.spectrum);
  step.recording = std::move(recorded.recording);
  step.verdict = station::StepVerdict(step.points);
  return step;
}

station::StepResult Sweep(std::int32_t index, const char* name, double offset, std::mt19937& random,
                          bool fault) {
  std::normal_distribution<double> noise(0.0, 0.4);
  std::normal_distribution<double> repeat(0.0, 0.05);
  station::StepResult step = StepOf(index, name, station::StepKind::Sweep,
                                    R"("type":"sweep","level_db":80,"settle_ms":200,"repeats":3)");
  for (const double frequency : SweepFrequencies) {
    // The response rolls off above 6 kHz; a faulty unit's at 10 kHz lies far below it.
    const double nominal = NominalLevel - (frequency > 6000 ? 2.0 : 0.0) -
                           (fault && frequency == SweepFrequencies.back() ? FaultDb : 0.0);
    const double value = nominal + offset + noise(random);
    std::vector<double> readings;
    for (int r = 0; r < SweepRepeats; ++r) readings.push_back(value + repeat(random));
    step.points.push_back(station::JudgePoint(station::Quantity::LevelDbSpl, frequency,
                                              std::move(readings), {76.0, 83.0}, 0.3));
  }
  step.verdict = station::StepVerdict(step.points);
  return step;
}

}  // namespace

std::string YearTime(std::int64_t second) {
  return station::UtcText(std::chrono::sys_seconds(YearStart) + std::chrono::seconds(second));
}

std::vector<RunOutline> Outline(std::int64_t runs) {
  struct Retest {
    std::int64_t due = 0;
    std::string serial;
    int station = 0;
    int attempt = 0;
    bool faulty = false;
  };
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::deque<Retest> retests;
  std::vector<RunOutline> outlines;
  outlines.reserve(static_cast<std::size_t>(runs));
  std::int64_t units = 0;
  for (std::int64_t k = 0; k < runs; ++k) {
    RunOutline run;
    run.second = k * YearSeconds / runs;
    run.planVersion = run.second < YearSeconds / 2 ? 0 : 1;
    run.seed = static_cast<std::uint32_t>(k);
    int attempt = 1;
    bool faultyUnit = false;
    if (!retests.empty() && retests.front().due <= k) {
      const Retest retest = retests.front();
      retests.pop_front();
      run.serial = retest.serial;
      run.station =
          chance(random) < SameStationRetest ? retest.station : (retest.station + 1) % Stations;
      attempt = retest.attempt;
      faultyUnit = retest.faulty;
      run.faulty = faultyUnit || chance(random) < MarginalAgain;
    } else {
      run.serial = "QV2-" + std::to_string(1000000 + units++);
      run.station = static_cast<int>(k % Stations);
      const double draw = chance(random);
      faultyUnit = draw < FaultyShare;
      run.faulty = draw < FaultyShare + MarginalShare;
    }
    run.cutOff = chance(random) < CutOffShare;
    if ((run.faulty || run.cutOff) && attempt < MostAttempts) {
      retests.push_back({k + RetestAfterRuns, run.serial, run.station, attempt + 1, faultyUnit});
    }
    outlines.push_back(std::move(run));
  }
  return outlines;
}

station::RunResult Run(const RunOutline& outline) {
  std::mt19937 random(outline.seed);
  const double offset = (outline.station - (Stations - 1) / 2.0) * StationOffsetStep;
  station::RunResult run;
  station::RunIdentity& identity = run.identity;
  identity.serial = outline.serial;
  identity.operatorName = "Operator " + std::to_string(outline.second / (8 * 3600) % 3 + 1);
  identity.station = StationName(outline.station);
  identity.startUtc = YearTime(outline.second);
  identity.planName = "QV-2 end of line";
  identity.planFile = "plans/eol.json";
  identity.planSha256 = PlanShas()[static_cast<std::size_t>(outline.planVersion)];
  identity.planText = PlanTexts()[static_cast<std::size_t>(outline.planVersion)];
  identity.softwareVersion = "1.4.2";
  identity.deviceLibraryVersion = "Simulated QUORVADLL 1.0";
  // A faulty attempt fails at one place: most often the 10 kHz point of the left sweep.
  const int faultAt = outline.faulty ? (outline.seed % 4 == 0 ? 1 : 3) : 0;
  run.steps.push_back(Tone(1, "left 1 kHz", offset, outline.planVersion, random, faultAt == 1));
  run.steps.push_back(Tone(2, "right 1 kHz", offset, outline.planVersion, random, false));
  run.steps.push_back(Sweep(3, "left sweep", offset, random, faultAt == 3));
  run.steps.push_back(Sweep(4, "right sweep", offset, random, false));
  identity.endUtc = YearTime(outline.second + 60);
  if (!outline.cutOff) run.verdict = station::RunVerdict(run.steps);
  return run;
}

}  // namespace lineyear
