#include "measure/Output.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <system_error>

#include "conversions/Conversions.h"

namespace {

// A text long enough for any double's shortest form.
constexpr std::size_t NumberTextCapacity = 32;

const char* DistortionName(analysis::DistortionKind kind) {
  return kind == analysis::DistortionKind::Harmonic ? "thd" : "tdc";
}

// The set level minus the measured one in whole dB, as the window's table shows it.
std::string LevelDifferenceText(std::int16_t level, double measured) {
  return IntToStr(RoundToInt(level - measured));
}

// A harmonic distortion of a fundamental without a harmonic in the spectrum has no value.
bool HasDistortionValue(const analysis::DistortionAnalysis& distortion) {
  return distortion.DistortionBins > 0;
}

struct ToneField {
  const char* name;
  std::string value;  // empty: no value
  bool text = false;  // a string in JSON
};

std::vector<ToneField> ToneFields(const MeasureRequest& request, const ToneReading& reading) {
  const double binWidth = analysis::BinWidthHz;
  const analysis::DistortionAnalysis& distortion = reading.distortion;
  return {
      {"channel", IntToStr(request.channel)},
      {"frequency_hz", NumberText(request.frequency)},
      {"level_db", IntToStr(request.level)},
      {"microphone", IntToStr(request.microphone)},
      {"max_frequency_hz", NumberText(reading.maximum.MaxBin * binWidth)},
      {"max_level_db_spl", NumberText(reading.maximum.MaxLevel)},
      {"time_level_db_spl", NumberText(reading.maximum.TimeLevel)},
      {"stimulus_bin", IntToStr(reading.stimulusBin)},
      {"stimulus_frequency_hz", NumberText(reading.stimulusBin * binWidth)},
      {"stimulus_level_db_spl", NumberText(reading.stimulusLevel)},
      {"distortion", DistortionName(request.distortion), true},
      {"distortion_percent",
       HasDistortionValue(distortion) ? NumberText(distortion.DistortionPercent) : ""},
      {"distortion_bins", IntToStr(distortion.DistortionBins)},
  };
}

void PrintCsvRow(std::ostream& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) out << (i == 0 ? "" : ",") << cells[i];
  out << '\n';
}

std::string JsonValue(const std::string& value, bool text) {
  if (value.empty()) return "null";
  return text ? "\"" + value + "\"" : value;
}

}  // namespace

std::string NumberText(double x) {
  std::array<char, NumberTextCapacity> text{};
  const std::to_chars_result result = std::to_chars(text.data(), text.data() + text.size(), x);
  return std::string(text.data(), result.ptr);
}

void PrintTone(std::ostream& out, const MeasureRequest& request, const ToneReading& reading) {
  switch (request.format) {
    case OutputFormat::Text:
      out << reading.distortion.Line << '\n'
          << reading.maximum.Line << '\n'
          << reading.stimulusBinLine << '\n';
      return;
    case OutputFormat::Csv: {
      const std::vector<ToneField> fields = ToneFields(request, reading);
      std::vector<std::string> names, values;
      for (const ToneField& field : fields) {
        names.emplace_back(field.name);
        values.push_back(field.value);
      }
      PrintCsvRow(out, names);
      PrintCsvRow(out, values);
      return;
    }
    case OutputFormat::Json: {
      const std::vector<ToneField> fields = ToneFields(request, reading);
      out << '{';
      for (std::size_t i = 0; i < fields.size(); ++i) {
        out << (i == 0 ? "" : ",") << '"' << fields[i].name
            << "\":" << JsonValue(fields[i].value, fields[i].text);
      }
      out << "}\n";
      return;
    }
  }
}

void PrintSweep(std::ostream& out, const MeasureRequest& request,
                const std::vector<analysis::SweepEntry>& entries) {
  switch (request.format) {
    case OutputFormat::Text:
      out << analysis::SweepTableHeading << '\n';
      for (const analysis::SweepEntry& entry : entries)
        out << analysis::SweepTableRow(entry, request.level) << '\n';
      return;
    case OutputFormat::Csv:
      PrintCsvRow(out, {"frequency_hz", "level_db_spl", "difference_db"});
      for (const analysis::SweepEntry& entry : entries) {
        PrintCsvRow(out, {NumberText(entry.Frequency), NumberText(*entry.Level),
                          LevelDifferenceText(request.level, *entry.Level)});
      }
      return;
    case OutputFormat::Json:
      out << "{\"channel\":" << request.channel << ",\"level_db\":" << request.level
          << ",\"microphone\":" << request.microphone << ",\"steps\":[";
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const analysis::SweepEntry& entry = entries[i];
        out << (i == 0 ? "" : ",") << "{\"frequency_hz\":" << NumberText(entry.Frequency)
            << ",\"level_db_spl\":" << NumberText(*entry.Level)
            << ",\"difference_db\":" << LevelDifferenceText(request.level, *entry.Level) << '}';
      }
      out << "]}\n";
      return;
  }
}

void WriteSpectrumFile(const std::string& path, const analysis::SignalArray& spectrum) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw OutputFailure("the spectrum file '" + path + "' cannot be written");
  file << "frequency_hz,level_db_spl\n";
  for (int i = 0; i <= analysis::HighestBin; ++i) {
    file << NumberText(i * analysis::BinWidthHz) << ','
         << NumberText(spectrum[static_cast<std::size_t>(i)]) << '\n';
  }
  file.close();
  if (!file) throw OutputFailure("the spectrum file '" + path + "' cannot be written");
}
