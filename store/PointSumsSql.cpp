#include "store/PointSumsSql.h"

#include "station/ResultNames.h"

namespace store {
namespace {

// A value that is finite: the engines keep an infinite one, and SQLite no NaN (a NULL).
constexpr const char* FiniteValue =
    "(p.mean >= -1.7976931348623157e308 AND p.mean <= 1.7976931348623157e308)";

// The sums of the values the condition `when` admits, named with `side`'s prefix.
std::string SumsOf(const std::string& when, const std::string& side) {
  const std::string value = "CASE WHEN " + when + " THEN p.mean END";
  const std::string offset = "CASE WHEN " + when + " THEN p.mean - " +
                             ReferenceOf("p.lower_limit", "p.upper_limit") + " END";
  return "COUNT(" + value + ") AS " + side + "_count, SUM(" + offset + ") AS " + side +
         "_sum, SUM((" + offset + ") * (" + offset + ")) AS " + side + "_squares, MIN(" + value +
         ") AS " + side + "_minimum, MAX(" + value + ") AS " + side + "_maximum";
}

}  // namespace

std::string ReferenceOf(const std::string& lower, const std::string& upper) {
  return "(CASE WHEN " + lower + " IS NOT NULL AND " + upper + " IS NOT NULL THEN (" + lower +
         " + " + upper + ") / 2 ELSE COALESCE(" + lower + ", " + upper + ") END)";
}

std::string PointAggregates() {
  // The program's own verdict text, not a value from outside: written into the statement, so
  // that the statement is the same text in every use.
  const std::string passed =
      std::string(" AND e.verdict = '") + station::VerdictText(station::Verdict::Pass) + "'";
  return SumsOf(FiniteValue, "all") + ", " + SumsOf(FiniteValue + passed, "passing") +
         ", SUM(CASE WHEN " + FiniteValue +
         " AND (p.mean < p.lower_limit OR p.mean > p.upper_limit) THEN 1 ELSE 0 END)"
         " AS beyond_limits, SUM(CASE WHEN " +
         FiniteValue + " THEN 0 ELSE 1 END) AS unmeasured";
}

}  // namespace store
