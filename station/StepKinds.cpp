/*
 * Answers questions about a step kind from the alternatives of the StepSettings variant, through
 * the static Kind and Reports each one carries. KindOf goes from settings to kind and
 * SettingsOfKind goes back; ReportsOf makes default settings only to visit them.
 */
#include "station/StepKinds.h"

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "station/ResultNames.h"

namespace station {

namespace {

// The alternative of StepSettings whose Kind is `kind`, default made.
template <std::size_t... Index>
StepSettings SettingsOf(StepKind kind, std::index_sequence<Index...>) {
  StepSettings settings;
  // The fold stops at the first alternative whose Kind matches, and emplace switches the variant
  // to it.
  const bool found = ((std::variant_alternative_t<Index, StepSettings>::Kind == kind
                           ? (settings.emplace<Index>(), true)
                           : false) ||
                      ...);
  // Without this check an unmatched kind would come back as the variant's first alternative, which
  // default construction chose.
  if (!found) throw std::logic_error("a step kind without its settings");
  return settings;
}

constexpr auto Kinds = std::make_index_sequence<std::variant_size_v<StepSettings>>();

}  // namespace

StepKind KindOf(const PlanStep& step) {
  return std::visit([](const auto& kind) { return std::decay_t<decltype(kind)>::Kind; },
                    step.settings);
}

std::vector<std::string_view> StepTypeNames() {
  return [&]<std::size_t... Index>(std::index_sequence<Index...>) {
    return std::vector<std::string_view>{
        StepKindName(std::variant_alternative_t<Index, StepSettings>::Kind)...};
  }
  (Kinds);
}

StepSettings SettingsOfKind(StepKind kind) { return SettingsOf(kind, Kinds); }

StepKindReports ReportsOf(StepKind kind) {
  return std::visit([](const auto& step) { return std::decay_t<decltype(step)>::Reports; },
                    SettingsOfKind(kind));
}

}  // namespace station
