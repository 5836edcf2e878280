// The simulator's configuration from its environment variables.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "quorvadll/WordScale.h"
#include "simulator/SimulatorControl.h"

namespace quorva_sim {
namespace {

constexpr std::string_view IdealModelName = "ideal";
constexpr std::string_view DefaultModelName = "default";
// A version setting of exactly this text leaves the configuration with no version text at all,
// which is distinct from an empty text.
constexpr std::string_view NullVersionText = "-";
// Lists of settings separate their entries by commas and an entry's fields by colons.
constexpr char EntrySeparator = ',';
constexpr char FieldSeparator = ':';
// Half of 24000, so 12000 Hz. A resonance's centre may lie on this limit, but a calibrator's
// frequency must stay below it.
constexpr double NyquistHz = quorva_dll::SampleRateHz / 2.0;

// The whole text as a decimal number of type T, or nothing.
template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  // from_chars skips no leading blanks and accepts no plus sign, so " 5" and "+5" fail, as does an
  // empty text. For "5x" it succeeds but stops at the x, which is why the end is compared too. A
  // number too large for T comes back as an error.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// The whole text as a decimal number from `lowest` to `highest`, or nothing.
std::optional<double> ParseWithin(std::string_view text, double lowest, double highest) {
  const auto value = ParseDecimal<double>(text);
  // For a double, from_chars also reads "inf" and "nan". A NaN compares false with both bounds and
  // would pass them, so finiteness is tested by itself. Both bounds are themselves allowed.
  if (!value || !std::isfinite(*value) || *value < lowest || *value > highest) return std::nullopt;
  return value;
}

// A channel's or microphone's number, 1 or 2, as its index 0 or 1.
std::optional<int> ParseOneOrTwo(std::string_view text) {
  const auto number = ParseDecimal<int>(text);
  if (!number || *number < 1 || *number > ChannelCount) return std::nullopt;
  return *number - 1;
}

// The text cut at every separator; an empty text is one empty field.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  // The fields are views into the caller's text, so that text must outlive them.
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t end = text.find(separator);
    // With no separator left, `end` is npos and substr takes the whole rest. "1:" therefore gives
    // "1" and an empty field, and an empty field then fails as a number.
    fields.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return fields;
    text.remove_prefix(end + 1);
  }
}

// Channels and microphones alike are numbered 1 and 2.
static_assert(ChannelCount == MicrophoneCount);
using ValuePerNumber = std::array<std::optional<double>, ChannelCount>;

// NUMBER:VALUE[,NUMBER:VALUE]: at most one value for each channel or microphone, each from
// `lowest` to `highest`. A malformed entry or a number named twice leaves nothing.
std::optional<ValuePerNumber> ParseValuePerNumber(std::string_view text, double lowest,
                                                  double highest) {
  // A number the text doesn't name stays empty here, and the caller decides what that means.
  // "2:-3" gives {empty, -3}.
  ValuePerNumber values;
  for (const std::string_view entry : Split(text, EntrySeparator)) {
    const std::vector<std::string_view> fields = Split(entry, FieldSeparator);
    if (fields.size() != 2) return std::nullopt;
    const auto index = ParseOneOrTwo(fields[0]);
    const auto value = ParseWithin(fields[1], lowest, highest);
    // The index is tested before it is used to look for an earlier value. In "1:2,1:3" the second
    // entry finds slot 0 filled, and the whole text is refused, not just that entry.
    if (!index || !value || values[*index]) return std::nullopt;
    values[*index] = value;
  }
  return values;
}

// CH:HZ:DB:OCTAVES[,...], any number of them on either channel.
std::optional<std::array<std::vector<Resonance>, ChannelCount>> ParseResonances(
    std::string_view text) {
  // Entries for one channel gather in the order of the text, and a channel without entries keeps
  // an empty list. One malformed entry discards them all.
  std::array<std::vector<Resonance>, ChannelCount> resonances;
  for (const std::string_view entry : Split(text, EntrySeparator)) {
    const std::vector<std::string_view> fields = Split(entry, FieldSeparator);
    if (fields.size() != 4) return std::nullopt;
    const auto channel = ParseOneOrTwo(fields[0]);
    const auto centreHz = ParseWithin(fields[1], 0.0, NyquistHz);
    const auto gainDb = ParseWithin(fields[2], -MostFaultDb, MostFaultDb);
    const auto widthOctaves = ParseWithin(fields[3], 0.0, MostResonanceOctaves);
    // A resonance has a centre above 0 Hz and a width above 0 octaves.
    if (!channel || !centreHz || *centreHz <= 0.0 || !gainDb || !widthOctaves ||
        *widthOctaves <= 0.0) {
      return std::nullopt;
    }
    resonances[*channel].push_back(
        {.centreHz = *centreHz, .gainDb = *gainDb, .widthOctaves = *widthOctaves});
  }
  return resonances;
}

// MIC:LEVEL:FREQUENCY, the frequency in whole hertz below the Nyquist frequency.
std::optional<std::pair<int, Calibrator>> ParseCalibrator(std::string_view text) {
  const std::vector<std::string_view> fields = Split(text, FieldSeparator);
  if (fields.size() != 3) return std::nullopt;
  const auto microphone = ParseOneOrTwo(fields[0]);
  const auto levelDbSpl = ParseWithin(fields[1], 0.0, MostCalibratorLevelDbSpl);
  // Parsed as an integer, so "1000.5" is refused: parsing stops at the point. Of the whole
  // numbers, 11999 passes and 12000 doesn't.
  const auto frequencyHz = ParseDecimal<std::int32_t>(fields[2]);
  if (!microphone || !levelDbSpl || !frequencyHz || *frequencyHz < 1 || *frequencyHz >= NyquistHz) {
    return std::nullopt;
  }
  return std::pair{*microphone, Calibrator{.levelDbSpl = *levelDbSpl, .frequencyHz = *frequencyHz}};
}

// Each variable stands alone: one that is absent or malformed leaves its own setting as it was and
// doesn't affect the others. A well-formed gain or distortion list sets both channels, with 0 for
// the one it doesn't name. Each looked-up string lives to the end of its if statement, which keeps
// the parsers' views into it valid.
void ReadFaults(const std::function<std::optional<std::string>(std::string_view)>& lookup,
                Config& config) {
  if (const auto text = lookup("QUORVA_SIM_PATH_GAIN")) {
    if (const auto gains = ParseValuePerNumber(*text, -MostFaultDb, MostFaultDb)) {
      for (int channel = 0; channel < ChannelCount; ++channel)
        config.channelFaults[channel].gainDb = (*gains)[channel].value_or(0.0);
    }
  }
  if (const auto text = lookup("QUORVA_SIM_RESONANCE")) {
    if (auto resonances = ParseResonances(*text)) {
      for (int channel = 0; channel < ChannelCount; ++channel)
        config.channelFaults[channel].resonances = std::move((*resonances)[channel]);
    }
  }
  if (const auto text = lookup("QUORVA_SIM_DISTORTION")) {
    if (const auto percents = ParseValuePerNumber(*text, 0.0, MostAddedHarmonicPercent)) {
      for (int channel = 0; channel < ChannelCount; ++channel)
        config.channelFaults[channel].addedSecondHarmonicPercent =
            (*percents)[channel].value_or(0.0);
    }
  }
  if (const auto text = lookup("QUORVA_SIM_DEAD_MIC")) {
    // The text names one microphone only; "1,2" isn't a number and changes nothing.
    if (const auto microphone = ParseOneOrTwo(*text)) config.deadMicrophones[*microphone] = true;
  }
  if (const auto text = lookup("QUORVA_SIM_UNIT_SPREAD")) {
    if (const auto spread = ParseWithin(*text, 0.0, MostUnitSpreadDb))
      config.unitSpreadDb = *spread;
  }
}

void ReadCalibration(const std::function<std::optional<std::string>(std::string_view)>& lookup,
                     Config& config) {
  if (const auto text = lookup("QUORVA_SIM_CALIBRATOR")) {
    // The variable holds a single calibrator, so the other microphone's entry is left untouched.
    if (const auto calibrator = ParseCalibrator(*text))
      config.calibrators[calibrator->first] = calibrator->second;
  }
  if (const auto text = lookup("QUORVA_SIM_MIC_OFFSET")) {
    if (const auto offsets = ParseValuePerNumber(*text, -MostFaultDb, MostFaultDb)) {
      for (int microphone = 0; microphone < MicrophoneCount; ++microphone)
        config.microphoneOffsetDb[microphone] = (*offsets)[microphone].value_or(0.0);
    }
  }
}

}  // namespace

Config ConfigFromVariables(
    const std::function<std::optional<std::string>(std::string_view)>& lookup) {
  Config config;
  if (const auto model = lookup("QUORVA_SIM_MODEL")) {
    // Names match exactly, case included; any other name keeps the model the configuration started
    // with.
    if (*model == IdealModelName) config.model = Model::Ideal;
    if (*model == DefaultModelName) config.model = Model::Default;
  }
  if (const auto seed = lookup("QUORVA_SIM_SEED")) {
    // An unsigned type takes no minus sign, so "-1" is refused instead of wrapping round to a huge
    // seed.
    if (const auto value = ParseDecimal<std::uint64_t>(*seed)) config.seed = *value;
  }
  if (const auto pairs = lookup("QUORVA_SIM_PAIRS")) {
    const auto value = ParseDecimal<std::int32_t>(*pairs);
    if (value && *value >= 0 && *value <= MaxPairsPerRecording) config.pairsPerRecording = *value;
  }
  if (const auto bytes = lookup("QUORVA_SIM_RX_BYTES")) {
    // Assigned without a check, unlike the settings above: a malformed text leaves the count
    // empty, and zero or negative numbers are kept as given.
    config.recordByteCount = ParseDecimal<std::int32_t>(*bytes);
  }
  if (const auto version = lookup("QUORVA_SIM_VERSION")) {
    config.versionText =
        *version == NullVersionText ? std::nullopt : std::optional<std::string>(*version);
  }
  if (const auto trace = lookup("QUORVA_SIM_TRACE")) config.tracePath = *trace;
  ReadFaults(lookup, config);
  ReadCalibration(lookup, config);
  return config;
}

Config ConfigFromEnvironment() {
  return ConfigFromVariables([](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view doesn't promise, hence the temporary
    // copy.
    const char* value = std::getenv(std::string(name).c_str());
    // Only an unset variable counts as absent. One set to an empty text is passed on as an empty
    // string, which the number parsers refuse but the version and trace settings accept.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

}  // namespace quorva_sim
