/*
 * Builds the attempts the page tests work from and writes them to a store as runs of one tone
 * step. TypicalLine derives its rows from an index alone, so each call gives the same ones.
 * WriteLine turns each attempt into a step with two limited points and an identity, and returns
 * the ids in the same order. Passes applies the same limits, which is how TypicalLine picks the
 * units to test again.
 */
#include "tests/lineview/LineStore.h"

#include <cstdio>

#include "lineview/PageFigures.h"
#include "tests/store/OneStepRuns.h"

namespace line {

namespace {

constexpr int RunSeconds = 30;

// Goes through seconds since 1970 so that carries fall out of the division: 08:00:00Z plus 2040 s
// gives 08:34:00Z. The text must be a time UtcSeconds reads, as its result is dereferenced.
std::string Later(const std::string& utc, int seconds) {
  const std::int64_t t = *lineview::UtcSeconds(utc) + seconds;
  const std::int64_t days = t / 86400;
  const std::int64_t rest = t % 86400;
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(rest / 3600), int(rest / 60 % 60),
                int(rest % 60));
  return text;
}

}  // namespace

bool Passes(const Attempt& attempt) {
  return attempt.ended && attempt.level >= LevelLower && attempt.level <= LevelUpper &&
         attempt.distortion <= DistortionUpper;
}

std::vector<store::RunId> WriteLine(store::ResultsStore& store,
                                    const std::vector<Attempt>& attempts) {
  std::vector<store::RunId> ids;
  for (const Attempt& attempt : attempts) {
    const station::StepResult step = one_step_runs::ToneStep(
        StepName, ToneHz,
        {{station::Quantity::LevelDbSpl, attempt.level, {LevelLower, LevelUpper}},
         {station::Quantity::DistortionPercent,
          attempt.distortion,
          {std::nullopt, DistortionUpper}}});
    ids.push_back(one_step_runs::WriteRun(
        store, one_step_runs::Identity(attempt.serial, attempt.station, attempt.startUtc, PlanName),
        step, attempt.ended ? std::optional(Later(attempt.startUtc, RunSeconds)) : std::nullopt));
  }
  return ids;
}

std::vector<Attempt> TypicalLine() {
  std::vector<Attempt> line;
  const char* stations[] = {"A", "B", "C"};
  for (int i = 0; i < 36; ++i) {
    Attempt a;
    a.serial = "QV2-" + std::to_string(1000 + i);
    a.station = stations[i % 3];
    a.startUtc = Later(i < 18 ? "2026-12-20T08:00:00Z" : "2026-12-21T08:00:00Z", 120 * (i % 18));
    // A level about 80 with a small spread, drifting upwards in the last runs.
    a.level = 80.0 + 0.1 * ((i * 7) % 5 - 2) + (i >= 30 ? 0.25 * (i - 29) : 0.0);
    a.distortion = 1.0 + 0.05 * (i % 4);
    if (i % 7 == 3) a.distortion = 3.4;        // fails
    // Set after the drift and replacing it: unit 32 would stand at 80.95 and becomes 78.6.
    if (i % 5 == 2 && i > 10) a.level = 78.6;  // fails
    line.push_back(a);
    // The repeat starts 60 s later, after the 30 s run has ended and before the next unit at 120
    // s, so the starts stay distinct and ascending.
    if (!Passes(a) && i % 2 == 1) {  // tested again and passes
      Attempt again = a;
      again.startUtc = Later(a.startUtc, 60);
      again.level = 80.0;
      again.distortion = 1.0;
      line.push_back(again);
    }
  }
  Attempt markup;
  markup.serial = MarkupSerial;
  markup.station = "<b>C</b>";
  markup.startUtc = "2026-12-21T12:00:00Z";
  markup.ended = false;
  line.push_back(markup);
  return line;
}

}  // namespace line
