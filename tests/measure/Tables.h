// The console program's tables read strictly: CSV with a header, and JSON as StrictJson reads
// it.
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

// One JSON value: "null", "str:<text>", or the number as the JSON library writes it again.
using JsonFields = std::map<std::string, std::string>;

// The members of the one object on the one line `text` holds, read strictly; a member whose value
// is an array of objects is given as "<name>[<index>].<member>".
JsonFields ParseJson(const std::string& text);
