// The console program's tables read strictly: CSV with a header, and JSON through Python's own
// parser.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// Every line ends with a line feed and has the header's number of cells; fails the test otherwise.
CsvTable ParseCsv(const std::string& text);

// A cell that must be a number in full: its value; fails the test otherwise.
double CsvNumber(const std::string& cell);

// The column of `name`; fails the test when there is none.
std::size_t CsvColumn(const CsvTable& table, const std::string& name);

// One JSON value as Python's json module reads it: "null", "str:<text>", or the number's repr.
using JsonFields = std::map<std::string, std::string>;

// The members of the one object `text` holds, as read by python3's json.loads; a member whose value
// is an array of objects is given as "<name>[<index>].<member>".
JsonFields ParseJsonWithPython(const std::string& text);
