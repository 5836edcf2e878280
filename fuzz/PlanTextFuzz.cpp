// The test plan reader on any text: a plan, or a refusal that names a place inside the text;
// never a fault. The reference curves such a text may name are looked for in a folder that does
// not exist.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "station/PlanReader.h"

namespace {

const station::MeasurementRanges Ranges{250.0, 12000.0, 0, 1, 100, 3600000, 100};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::Text(data, size));
  std::int32_t lines = 1;
  for (char c : text) lines += c == '\n';
  try {
    const station::Plan plan =
        station::ParsePlanText("/nonexistent-fuzz-folder/plan.json", text, Ranges);
    fuzz::Check(!plan.steps.empty() && !plan.name.empty(), "a plan has a name and steps");
  } catch (const station::PlanError& error) {
    fuzz::Check(error.Position().line >= 1 && error.Position().line <= lines,
                "a refusal names a line of the text");
    fuzz::Check(error.Position().column >= 1 &&
                    static_cast<std::size_t>(error.Position().column) <= text.size() + 1,
                "a refusal names a column within the text");
  } catch (const station::PlanFileError&) {
  }
  return 0;
}
