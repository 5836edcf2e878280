#include "tests/measure/Tables.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <charconv>

#include "tests/measure/MeasureRun.h"

namespace {

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string::size_type start = 0;
  while (true) {
    const std::string::size_type comma = line.find(',', start);
    cells.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return cells;
    start = comma + 1;
  }
}

// Prints each member of the object, arrays of objects member by member.
constexpr const char* JsonLister = R"(import json, sys
def show(v):
    if v is None: return 'null'
    if isinstance(v, str): return 'str:' + v
    if isinstance(v, bool): raise SystemExit('a boolean')
    return repr(v)
d = json.loads(sys.stdin.read())
if not isinstance(d, dict): raise SystemExit('not an object')
for k, v in d.items():
    if isinstance(v, list):
        for i, item in enumerate(v):
            for m, w in item.items(): print('%s[%d].%s=%s' % (k, i, m, show(w)))
    else:
        print('%s=%s' % (k, show(v)))
)";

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

JsonFields ParseJsonWithPython(const std::string& text) {
  JsonFields fields;
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) {
    ADD_FAILURE() << "python3 is not on the path";
    return fields;
  }
  QProcess process;
  process.start(python, {"-c", JsonLister});
  process.write(text.data(), static_cast<qint64>(text.size()));
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished());
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString() << text;
  const QByteArray listed = process.readAllStandardOutput();
  for (const std::string& line : SplitLines(std::string(listed.constData(), listed.size()))) {
    const std::string::size_type equals = line.find('=');
    EXPECT_TRUE(fields.emplace(line.substr(0, equals), line.substr(equals + 1)).second) << line;
  }
  return fields;
}
