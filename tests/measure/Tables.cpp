/*
 * Turns CSV text or one line of JSON into plain strings that tests can compare. Whatever breaks
 * the expected form is recorded as a test failure, but the functions still return, so a caller
 * goes on with what was read. ParseJson takes its object from ReadStrictJson and flattens it
 * through Shown.
 */
#include "tests/measure/Tables.h"

#include <gtest/gtest.h>

#include <charconv>

#include "tests/measure/MeasureRun.h"
#include "tests/measure/StrictJson.h"

namespace {

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string::size_type start = 0;
  // Splits at every comma and knows no quoting: "a,,b" gives three cells, the middle one empty,
  // and an empty line gives one.
  while (true) {
    const std::string::size_type comma = line.find(',', start);
    cells.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return cells;
    start = comma + 1;
  }
}

// A member's value as ParseJson gives it.
std::string Shown(const nlohmann::ordered_json& value) {
  if (value.is_null()) return "null";
  if (value.is_string()) return "str:" + value.get<std::string>();
  EXPECT_TRUE(value.is_number()) << value;
  return value.dump();
}

}  // namespace

CsvTable ParseCsv(const std::string& text) {
  CsvTable table;
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line has no line feed";
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) {
    ADD_FAILURE() << "no header";
    return table;
  }
  table.header = Cells(lines.front());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    table.rows.push_back(Cells(lines[i]));
    EXPECT_EQ(table.rows.back().size(), table.header.size()) << "line " << i << ": " << lines[i];
  }
  return table;
}

double CsvNumber(const std::string& cell) {
  double value = 0.0;
  const auto result = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  // The whole cell must be used up, so "1.5 " fails, as does an empty cell.
  EXPECT_TRUE(result.ec == std::errc() && result.ptr == cell.data() + cell.size())
      << "'" << cell << "' is not a number";
  return value;
}

std::size_t CsvColumn(const CsvTable& table, const std::string& name) {
  for (std::size_t i = 0; i < table.header.size(); ++i)
    if (table.header[i] == name) return i;
  ADD_FAILURE() << "no column " << name;
  return 0;
}

JsonFields ParseJson(const std::string& text) {
  JsonFields fields;
  EXPECT_TRUE(!text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1)
      << "not one line: " << text;
  const nlohmann::ordered_json object = ReadStrictJson(text);
  EXPECT_TRUE(object.is_object()) << text;
  if (!object.is_object()) return fields;
  const auto add = [&](const std::string& name, const nlohmann::ordered_json& value) {
    // A flattened name could meet a member really called "a[0].b", hence the check. An empty array
    // adds no field.
    EXPECT_TRUE(fields.emplace(name, Shown(value)).second) << name;
  };
  for (const auto& [name, value] : object.items()) {
    if (!value.is_array()) {
      add(name, value);
      continue;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      EXPECT_TRUE(value[i].is_object()) << name << "[" << i << "]";
      for (const auto& [member, item] : value[i].items())
        add(name + "[" + std::to_string(i) + "]." + member, item);
    }
  }
  return fields;
}
