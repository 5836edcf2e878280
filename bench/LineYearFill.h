// Filling a results store with a line's year (bench/LineYear.h) through the store's own calls,
// as the stations write it: each run's row, its steps one transaction each, its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/LineYear.h"
#include "station/Results.h"
#include "store/ResultsStore.h"

namespace lineyear {

// A run as a station writes it: its row, its first `steps` steps, its end.
void WriteWhole(store::ResultsStore& store, const station::RunResult& run, std::size_t steps);

// The year's runs the store at `location` holds, read by its owner (the runs of other stations
// left out).
std::int64_t StoredYearRuns(const std::string& location);

// Empties the store at `location`, as its owner, to the current schema's empty tables.
void Empty(const std::string& location);

// The bytes the store's tables and indexes take on the engine's disk: SQLite's pages (dbstat),
// PostgreSQL's relations with their TOAST and indexes in the store's schema.
std::int64_t StoreBytes(const std::string& location);

// Makes the store at `location` (an SQLite file) one of `version` (3 or 4) and writes the runs
// into it as that version wrote them: the bytes of before, to set the newer ones against.
void FillAsOlderVersion(const std::string& location, const std::vector<RunOutline>& runs,
                        std::int64_t version);

// Writes the runs (Outline's, or its first ones) into the store at `location` (created or
// migrated by its owner, whose location it is), `writers` stations at a time, each station's runs
// in their order on one connection; says how far it is on standard error. Returns the runs
// written per second.
double Fill(const std::string& location, const std::vector<RunOutline>& runs, int writers);

}  // namespace lineyear
