// A run's bytes since schema version 4: the spectra packed losslessly, every bit read back; each
// plan's text kept once under its SHA-256; a store of version 3 migrated with every value kept.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "store/DoubleBytes.h"
#include "store/LevelPacking.h"
#include "store/ResultsExport.h"
#include "store/ResultsStore.h"
#include "store/Schema.h"
#include "store/StoreFailure.h"
#include "tests/store/OlderStores.h"
#include "tests/store/RunComparison.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits;
  for (const double value : values) bits.push_back(std::bit_cast<std::uint64_t>(value));
  return bits;
}

// A spectrum's shape: noise on a slope, silence, and every value a double can hold that compares
// unequal to itself or to nothing else (NaNs with payloads, -0, the smallest subnormal).
std::vector<double> AwkwardLevels() {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 2.0);
  std::vector<double> levels;
  for (int bin = 0; bin < synthetic::SpectrumLevels; ++bin) {
    levels.push_back(40.0 - 0.005 * bin + noise(random));
  }
  levels[0] = -std::numeric_limits<double>::infinity();
  levels[1] = std::numeric_limits<double>::infinity();
  levels[2] = std::bit_cast<double>(std::uint64_t{0x7ff8'0000'dead'beef});
  levels[3] = std::bit_cast<double>(std::uint64_t{0xfff0'0000'0000'0001});
  levels[4] = -0.0;
  levels[5] = std::numeric_limits<double>::denorm_min();
  levels[6] = std::numeric_limits<double>::max();
  return levels;
}

TEST(LevelPackingTest, EveryBitReadsBack) {
  const std::vector<std::vector<double>> cases = {
      AwkwardLevels(), {}, {94.0}, std::vector<double>(synthetic::SpectrumLevels, 20.5)};
  for (const std::vector<double>& levels : cases) {
    const std::optional<std::vector<double>> back = store::UnpackLevels(store::PackLevels(levels));
    ASSERT_TRUE(back) << levels.size() << " levels";
    EXPECT_EQ(Bits(*back), Bits(levels)) << levels.size() << " levels";
  }
}

TEST(LevelPackingTest, NoisySpectrumTakesLessThanItsPlainForm) {
  const std::vector<double> levels = AwkwardLevels();
  const std::size_t plain = store::DoublesToBytes(levels).bytes.size();
  const std::size_t packed = store::PackLevels(levels).bytes.size();
  // The low mantissa bytes are noise: about six of a value's eight bytes stay.
  EXPECT_LT(packed, plain * 85 / 100) << packed << " of " << plain;
  EXPECT_GT(packed, plain / 2) << packed << " of " << plain;
}

TEST(LevelPackingTest, DamagedBytesAreRefusedNotMisread) {
  const store::Blob packed = store::PackLevels(AwkwardLevels());
  struct Damage {
    const char* what;
    store::Blob bytes;
  };
  std::vector<Damage> damages;
  damages.push_back({"empty", {}});
  damages.push_back({"the count alone", {{packed.bytes.begin(), packed.bytes.begin() + 4}}});
  damages.push_back({"cut", {{packed.bytes.begin(), packed.bytes.end() - 1}}});
  store::Blob longer = packed;
  longer.bytes.push_back(0);
  damages.push_back({"a byte more", longer});
  store::Blob recounted = packed;
  recounted.bytes[0] ^= 1;  // one level more or less than the stream holds
  damages.push_back({"another count", recounted});
  store::Blob huge = packed;
  huge.bytes[3] = 0xff;
  damages.push_back({"a count beyond reason", huge});
  store::Blob flipped = packed;
  flipped.bytes[packed.bytes.size() / 2] ^= 0x10;  // the stream's checksum catches it
  damages.push_back({"a bit flipped", flipped});
  for (const Damage& damage : damages) {
    EXPECT_FALSE(store::UnpackLevels(damage.bytes)) << damage.what;
  }
}

// A run of another plan, or of the same plan's text under another SHA-256.
station::RunResult RunOfPlan(const std::string& serial, std::uint32_t seed, const std::string& sha,
                             const std::string& text) {
  station::RunResult run = synthetic::Run(serial, "st1", seed);
  run.identity.planSha256 = sha;
  run.identity.planText = text;
  return run;
}

const std::string ShaA(64, 'a');
const std::string ShaB(64, 'b');

class RunBytesTest : public StoreEngineTest {};

TEST_P(RunBytesTest, PlanTextIsKeptOncePerSha256AndReadBackWithEveryRun) {
  const auto store = Fresh().Open();
  const std::vector<station::RunResult> runs = {RunOfPlan("SN-1", 1, ShaA, "plan A\n"),
                                                RunOfPlan("SN-2", 2, ShaA, "plan A\n"),
                                                RunOfPlan("SN-3", 3, ShaB, "plan B\n")};
  std::vector<store::RunId> ids;
  for (const station::RunResult& run : runs) {
    ids.push_back(store->BeginRun(run.identity));
    for (const station::StepResult& step : run.steps) store->AddStep(ids.back(), step);
    store->EndRun(ids.back(), run.identity.endUtc, run.verdict);
  }
  const auto owner = Fresh().OwnerConnection();
  EXPECT_EQ(owner->Query("SELECT COUNT(*) FROM plan").at(0).at(0),
            store::SqlValue(std::int64_t{2}));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    ExpectSameRun(runs[i], store->FindRun(ids[i]).value().result);
  }
  // Every spectrum written is packed; the column says so.
  for (const store::SqlRow& row : owner->Query("SELECT packing FROM step_spectrum")) {
    EXPECT_EQ(row.at(0), store::SqlValue(std::string("zlib_byte_planes")));
  }

  // Another text under a SHA-256 the store keeps is refused before any row of the run.
  const station::RunResult other = RunOfPlan("SN-4", 4, ShaA, "plan A, changed\n");
  EXPECT_THROW(store->BeginRun(other.identity), store::StoreFailure);
  EXPECT_EQ(store->ListRuns({}).size(), runs.size());
  EXPECT_EQ(store->FindRun(ids[0]).value().result.identity.planText, "plan A\n");
}

TEST_P(RunBytesTest, Version3StoreIsMigratedWithEveryValueKept) {
  Fresh().Open();  // an SQLite store's file
  const std::vector<station::RunResult> runs = {RunOfPlan("SN-1", 11, ShaA, "plan A\n"),
                                                RunOfPlan("SN-2", 12, ShaA, "plan A\n"),
                                                RunOfPlan("SN-3", 13, ShaB, "plan B\n")};
  std::vector<store::RunId> ids;
  std::vector<store::SqlRow> spectraBefore;
  {
    const auto owner = Fresh().OwnerConnection();
    RecreateAtVersion(*owner, 3);
    for (const station::RunResult& run : runs) ids.push_back(WriteAsOlderVersion(*owner, run, 3));
    spectraBefore = owner->Query("SELECT step_id, levels_db_spl FROM step_spectrum ORDER BY 1");
  }
  const auto before = store::ResultsStore::Open(Fresh().OwnerLocation(), store::StoreAccess::Init);
  EXPECT_EQ(before->Versions().before, 3);
  EXPECT_EQ(before->Versions().after, store::CurrentSchemaVersion);
  const std::string exportBefore = store::PointsAsCsv(before->ExportPoints({}));

  const auto store = Fresh().Open();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    ExpectSameRun(runs[i], store->FindRun(ids[i]).value().result);
  }
  // The spectra written before keep their bytes and say so; each plan's text is kept once.
  const auto owner = Fresh().OwnerConnection();
  EXPECT_EQ(owner->Query("SELECT step_id, levels_db_spl FROM step_spectrum ORDER BY 1"),
            spectraBefore);
  for (const store::SqlRow& row : owner->Query("SELECT packing FROM step_spectrum")) {
    EXPECT_EQ(row.at(0), store::SqlValue(std::string("binary64")));
  }
  EXPECT_EQ(owner->Query("SELECT sha256, plan_text FROM plan ORDER BY sha256"),
            (std::vector<store::SqlRow>{{ShaA, std::string("plan A\n")},
                                        {ShaB, std::string("plan B\n")}}));

  // A run after the migration, of a plan the older runs ran, is packed and sits beside them.
  const station::RunResult later = RunOfPlan("SN-4", 14, ShaA, "plan A\n");
  const store::RunId id = store->BeginRun(later.identity);
  for (const station::StepResult& step : later.steps) store->AddStep(id, step);
  store->EndRun(id, later.identity.endUtc, later.verdict);
  ExpectSameRun(later, store->FindRun(id).value().result);
  const std::string exportAfter = store::PointsAsCsv(store->ExportPoints({}));
  EXPECT_EQ(exportAfter.substr(0, exportBefore.size()), exportBefore);
  EXPECT_GT(exportAfter.size(), exportBefore.size());
}

TEST_P(RunBytesTest, StoreWithTwoTextsUnderOneSha256IsNotMigrated) {
  Fresh().Open();  // an SQLite store's file
  {
    const auto owner = Fresh().OwnerConnection();
    RecreateAtVersion(*owner, 3);
    WriteAsOlderVersion(*owner, RunOfPlan("SN-1", 21, ShaA, "plan A\n"), 3);
    WriteAsOlderVersion(*owner, RunOfPlan("SN-2", 22, ShaA, "plan A, edited\n"), 3);
  }
  EXPECT_THROW(store::ResultsStore::Open(Fresh().OwnerLocation(), store::StoreAccess::Init),
               store::StoreFailure);
  const auto owner = Fresh().OwnerConnection();
  EXPECT_EQ(store::StoredSchemaVersion(*owner), 3);
  EXPECT_EQ(owner->Query("SELECT COUNT(*) FROM run WHERE plan_text <> ''").at(0).at(0),
            store::SqlValue(std::int64_t{2}));
}

INSTANTIATE_TEST_SUITE_P(Engines, RunBytesTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
