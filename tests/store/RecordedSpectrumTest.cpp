// A tone's spectrum kept as the recording it is computed from (schema version 5): the words'
// coder reads back every word, the store keeps that form only where it recomputes the levels bit
// for bit and refuses a spectrum that no longer does; a store of version 4 is migrated with its
// spectra as they were.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "station/RecordedSpectrum.h"
#include "station/calibration/CorrectionCurve.h"
#include "station/calibration/LevelCorrection.h"
#include "store/DoubleBytes.h"
#include "store/ResultsStore.h"
#include "store/Schema.h"
#include "store/StoreFailure.h"
#include "store/WordPacking.h"
#include "tests/store/OlderStores.h"
#include "tests/store/RunComparison.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRecording.h"
#include "tests/store/SyntheticRuns.h"

namespace {

// Tests two layers of keeping a spectrum. The plain tests call PackWords and UnpackWords directly:
// words must come back equal, the packed size must stay within limits, and damaged bytes must be
// refused. The engine tests write runs through ResultsStore, read them back with FindRun, and look
// at the raw step_spectrum rows through the owner's connection, because the form the store chose
// shows only there. They also change stored rows directly to see the read fail, and compare the
// rows of an older store before and after its migration.
constexpr std::int32_t Lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t Pairs = 4095;
constexpr double ToneHz = 1000.0;
constexpr double ToneDb = 80.0;
constexpr double CheckOffsetDb = 0.8125;

// Comparing doubles with == takes 0.0 and -0.0 for equal and a NaN for different from itself.
// Comparing their 64-bit patterns makes a match mean the very same bits.
std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits;
  for (const double value : values) bits.push_back(std::bit_cast<std::uint64_t>(value));
  return bits;
}

// The seed fixes the generator's sequence, but the standard leaves the distribution's algorithm to
// the library, so the words may differ between platforms. Tests may rely on their spread, not on
// particular words.
std::vector<std::int32_t> UniformWords(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int32_t> word(Lowest, Highest);
  std::vector<std::int32_t> words;
  for (std::size_t i = 0; i < Pairs; ++i) words.push_back(word(random));
  return words;
}

// Neighbours differ by 4294967295, the largest step two 32-bit words can make. That difference
// does not fit in 32 bits, so it tries the arithmetic of a coder that predicts words from earlier
// ones.
std::vector<std::int32_t> Alternating() {
  std::vector<std::int32_t> words;
  for (std::size_t i = 0; i < Pairs; ++i) words.push_back(i % 2 == 0 ? Lowest : Highest);
  return words;
}

TEST(WordPackingTest, EveryWordReadsBack) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> words;
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"a single word", {-7}},
      {"the lowest word alone", {Lowest}},
      {"the highest word alone", {Highest}},
      {"both ends", {Lowest, Highest, Lowest}},
      {"the ends alternating", Alternating()},
      {"constant", std::vector<std::int32_t>(Pairs, 123456)},
      {"constant at the lowest", std::vector<std::int32_t>(Pairs, Lowest)},
      {"uniform over the whole range", UniformWords(5)},
      {"a tone in noise", synthetic::ToneWords(ToneHz, synthetic::ToneAmplitudeWords(ToneDb), 9)},
      {"a full-scale tone", synthetic::ToneWords(ToneHz, 2.1e9, 10)},
  };
  for (const Case& c : cases) {
    // No words is a valid list: it must come back as an empty vector, not as the empty optional
    // that marks refused bytes. The ASSERT below stops the test before such an optional is
    // dereferenced.
    const std::optional<std::vector<std::int32_t>> back =
        store::UnpackWords(store::PackWords(c.words));
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(*back, c.words) << c.name;
  }
}

TEST(WordPackingTest, ToneInNoiseTakesLessThanTwoFifthsOfItsWords) {
  const std::vector<std::int32_t> words =
      synthetic::ToneWords(ToneHz, synthetic::ToneAmplitudeWords(ToneDb), 3);
  const std::size_t plain = words.size() * sizeof(std::int32_t);
  // For 4095 words, 16380 bytes plain, the limits are 6552 and 4095 bytes, that is 12.8 and 8 bits
  // a word on either side of the expected 11. A result under the lower one would mean that the
  // tone lacks its noise or the packing lost something.
  const std::size_t packed = store::PackWords(words).bytes.size();
  // The noise (rms 514 words) needs about 11 bits a word; no coder can go far below that.
  EXPECT_LT(packed, plain * 2 / 5) << packed << " of " << plain;
  EXPECT_GT(packed, plain / 4) << packed << " of " << plain;
  // Words of no pattern cost their 32 bits, and hardly more.
  const std::size_t random = store::PackWords(UniformWords(6)).bytes.size();
  // 21/20 of 32 bits is 33.6 bits a word. `plain` is the tone's size, so this limit means what it
  // says only while ToneWords gives as many words as UniformWords.
  EXPECT_LT(random, plain * 21 / 20) << random << " of " << plain;
}

TEST(WordPackingTest, DamagedBytesAreRefusedNotMisread) {
  const store::Blob packed =
      store::PackWords(synthetic::ToneWords(ToneHz, synthetic::ToneAmplitudeWords(ToneDb), 4));
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    store::Blob bytes = packed;
    bytes.bytes.at(at) = value;
    return bytes;
  };
  struct Damage {
    const char* what;
    store::Blob bytes;
  };
  store::Blob longer = packed;
  longer.bytes.push_back(0);
  // The header holds the count in bytes 0 to 3, low byte first, then the order in byte 4 and the
  // shift in byte 5. Setting byte 1 to 0x20 claims at least 8192 words, a believable count that
  // has to be checked against the bits present. The case with a byte more shows that the length
  // must match exactly, not merely suffice.
  const std::vector<Damage> damages = {
      {"empty", {}},
      {"the header cut", {{packed.bytes.begin(), packed.bytes.begin() + 5}}},
      {"cut", {{packed.bytes.begin(), packed.bytes.end() - 1}}},
      {"a byte more", longer},
      {"a count beyond reason", changed(3, 0xff)},
      {"more words than the bits hold", changed(1, 0x20)},
      {"an order beyond the coder's", changed(4, store::MostPredictorOrder + 1)},
      {"an order beyond the count", store::Blob{{1, 0, 0, 0, 2, 0, 1, 0, 1, 0}}},
      {"a shift beyond the coder's", changed(5, 16)},
  };
  for (const Damage& damage : damages)
    EXPECT_FALSE(store::UnpackWords(damage.bytes)) << damage.what;
}

// A microphone's correction file, in the maker's format.
const std::string CurveText = "\"Sens Factor =-0.7dB\"\n500\t-1.0\n1000  1.0\n4000 0.25\n";

std::shared_ptr<const station::CorrectionCurve> Curve() {
  return std::make_shared<const station::CorrectionCurve>(
      station::ParseCorrectionCurve(CurveText, "mic1.txt"));
}

// A run of one tone step whose spectrum and recording are `tone`'s.
station::RunResult RunOfTone(const std::string& serial, std::uint32_t seed,
                             const std::vector<double>& spectrum,
                             const station::SpectrumRecording& recording) {
  station::RunResult run = synthetic::Run(serial, "st1", seed);
  // With one step left, the run has one spectrum and so one step_spectrum row. The verdict is then
  // taken from that step, since the original one may have come from a step dropped here.
  run.steps.resize(1);
  run.steps[0].spectrum = spectrum;
  run.steps[0].recording = recording;
  run.verdict = run.steps[0].verdict;
  return run;
}

using synthetic::WriteWhole;

class RecordedSpectrumTest : public StoreEngineTest {};

TEST_P(RecordedSpectrumTest, ReadsBackBitForBitInTheFormItsRecordingAllows) {
  const synthetic::RecordedTone plain = synthetic::RecordTone(ToneHz, ToneDb, std::nullopt, 1);
  const synthetic::RecordedTone offset = synthetic::RecordTone(ToneHz, ToneDb, CheckOffsetDb, 2);
  // A correction curve after the offset: its file is kept with the words. Without its text the
  // levels are kept instead.
  synthetic::RecordedTone curved = synthetic::RecordTone(ToneHz, ToneDb, CheckOffsetDb, 3);
  station::CorrectSpectrumLevels({std::nullopt, station::CurveCorrection(Curve())},
                                 curved.spectrum);
  curved.recording.correctionText = CurveText;
  // Copied after the text is set, so the missing text is its one difference from `curved` and
  // alone decides that the levels are kept.
  synthetic::RecordedTone curveUnknown = curved;
  curveUnknown.recording.correctionText.reset();
  // Levels that are not the recording's (a bin a bit off): kept as measured, never recomputed.
  synthetic::RecordedTone other = synthetic::RecordTone(ToneHz, ToneDb, std::nullopt, 4);
  // nextafter gives the neighbouring double, the smallest change a level can have. A store that
  // compared with a tolerance would choose the recorded form here and lose the measured value.
  other.spectrum[100] = std::nextafter(other.spectrum[100], 0.0);
  // No recording handed over, and silence in the levels.
  synthetic::RecordedTone none = synthetic::RecordTone(ToneHz, ToneDb, std::nullopt, 5);
  none.recording = {};
  none.spectrum[0] = -std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    const synthetic::RecordedTone& tone;
    const char* packing;
    store::SqlValue offsetDb;
  };
  // std::monostate stands for SQL NULL. The case of the missing curve file expects it although its
  // tone was made with an offset: offset_db is filled only beside recorded words, where it is
  // needed to recompute the levels.
  const std::vector<Case> cases = {
      {"no calibration", plain, "recorded_words", std::monostate{}},
      {"a check's offset", offset, "recorded_words", CheckOffsetDb},
      {"an offset and a correction curve", curved, "recorded_words", CheckOffsetDb},
      {"a curve whose file is not handed over", curveUnknown, "zlib_byte_planes", std::monostate{}},
      {"levels not the recording's", other, "zlib_byte_planes", std::monostate{}},
      {"no recording", none, "zlib_byte_planes", std::monostate{}},
  };
  const auto store = Fresh().Open();
  const auto owner = Fresh().OwnerConnection();
  std::uint32_t seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const station::RunResult run =
        RunOfTone(std::string("SN-") + c.name, ++seed, c.tone.spectrum, c.tone.recording);
    const store::RunId id = WriteWhole(*store, run);
    const station::RunResult back = store->FindRun(id).value().result;
    ExpectSameRun(run, back);
    EXPECT_EQ(Bits(back.steps.at(0).spectrum), Bits(c.tone.spectrum));
    const std::vector<store::SqlRow> rows = owner->Query(
        "SELECT sp.packing, sp.offset_db, sp.levels_sha256 FROM step_spectrum sp"
        " JOIN run_step s ON s.id = sp.step_id WHERE s.run_id = ?",
        {id});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0), store::SqlValue(std::string(c.packing)));
    EXPECT_EQ(rows[0].at(1), c.offsetDb);
    // The recording's form alone keeps the levels' digest: 64 hexadecimal digits.
    const auto* digest = std::get_if<std::string>(&rows[0].at(2));
    EXPECT_EQ(digest != nullptr, std::string(c.packing) == "recorded_words");
    if (digest != nullptr) {
      EXPECT_EQ(digest->size(), 64u);
    }
  }
}

// The changed rows stay well formed: the altered words are packed again by PackWords, so they
// unpack without complaint. Only recomputing the levels and comparing them with the digest can
// reveal that they are no longer those measured.
TEST_P(RecordedSpectrumTest, ASpectrumThatNoLongerRecomputesIsRefusedNotRead) {
  synthetic::RecordedTone tone = synthetic::RecordTone(ToneHz, ToneDb, CheckOffsetDb, 7);
  station::CorrectSpectrumLevels({std::nullopt, station::CurveCorrection(Curve())}, tone.spectrum);
  tone.recording.correctionText = CurveText;
  const std::string otherCurve = "500 -1.0\n1000 1.0\n4000 0.5\n";
  std::vector<std::int32_t> otherWords = tone.recording.words;
  otherWords[2000] += 1;
  struct Change {
    const char* what;
    std::string sql;
    std::vector<store::SqlValue> values;
  };
  // The statements need no WHERE clause because each change gets a store of its own, holding one
  // run of one step. The replaced digest has the usual 64 characters, so it fails by its content
  // and not by its length.
  const std::vector<Change> changes = {
      {"another offset", "UPDATE step_spectrum SET offset_db = offset_db + 0.5", {}},
      {"no offset", "UPDATE step_spectrum SET offset_db = NULL", {}},
      {"a word changed",
       "UPDATE step_spectrum SET levels_db_spl = ?",
       {store::PackWords(otherWords)}},
      {"another digest", "UPDATE step_spectrum SET levels_sha256 = ?", {std::string(64, 'a')}},
      {"another curve",
       "UPDATE correction_file SET file_bytes = ?",
       {store::Blob{{otherCurve.begin(), otherCurve.end()}}}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    FreshStore fresh(GetParam());
    // The temporary store closes at the end of this statement. The row is then changed with no
    // writer open, and FindRun below goes through a newly opened store that has nothing of the run
    // in memory.
    const store::RunId id =
        WriteWhole(*fresh.Open(), RunOfTone("SN-1", 1, tone.spectrum, tone.recording));
    fresh.OwnerConnection()->Execute(change.sql, change.values);
    try {
      fresh.Open()->FindRun(id);
      ADD_FAILURE() << "the spectrum was read";
    } catch (const store::StoreFailure& failure) {
      EXPECT_NE(std::string(failure.what())
                    .find("the spectrum of step 1 of run " + std::to_string(id) +
                          " in the results store"),
                std::string::npos)
          << failure.what();
      EXPECT_NE(std::string(failure.what()).find("does not recompute to the levels measured"),
                std::string::npos)
          << failure.what();
    }
  }
}

TEST_P(RecordedSpectrumTest, Version4StoreIsMigratedWithItsSpectraAsTheyWere) {
  Fresh().Open();  // an SQLite store's file
  const std::vector<station::RunResult> runs = {synthetic::Run("SN-1", "st1", 31),
                                                synthetic::Run("SN-2", "st2", 32)};
  std::vector<store::RunId> ids;
  std::vector<store::SqlRow> spectraBefore;
  {
    const auto owner = Fresh().OwnerConnection();
    RecreateAtVersion(*owner, 4);
    for (const station::RunResult& run : runs) ids.push_back(WriteAsOlderVersion(*owner, run, 4));
    // Names only columns found both before and after the migration, so the same query can be
    // repeated later. Ordering by step_id makes the two results comparable row by row.
    spectraBefore =
        owner->Query("SELECT step_id, levels_db_spl, packing FROM step_spectrum ORDER BY 1");
  }
  ASSERT_EQ(spectraBefore.size(), runs.size());
  const auto migrated =
      store::ResultsStore::Open(Fresh().OwnerLocation(), store::StoreAccess::Init);
  EXPECT_EQ(migrated->Versions().before, 4);
  EXPECT_EQ(migrated->Versions().after, store::CurrentSchemaVersion);

  const auto store = Fresh().Open();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const station::RunResult back = store->FindRun(ids[i]).value().result;
    ExpectSameRun(runs[i], back);
    EXPECT_EQ(Bits(back.steps.at(0).spectrum), Bits(runs[i].steps.at(0).spectrum));
  }
  const auto owner = Fresh().OwnerConnection();
  // This comparison has to come before the later run is written, whose row would make the two
  // lists differ.
  EXPECT_EQ(owner->Query("SELECT step_id, levels_db_spl, packing FROM step_spectrum ORDER BY 1"),
            spectraBefore);
  EXPECT_EQ(owner
                ->Query("SELECT COUNT(*) FROM step_spectrum WHERE offset_db IS NOT NULL"
                        " OR levels_sha256 IS NOT NULL")
                .at(0)
                .at(0),
            store::SqlValue(std::int64_t{0}));

  // A run after the migration keeps its recording beside them.
  const synthetic::RecordedTone tone = synthetic::RecordTone(ToneHz, ToneDb, CheckOffsetDb, 33);
  const station::RunResult later = RunOfTone("SN-3", 33, tone.spectrum, tone.recording);
  const store::RunId id = WriteWhole(*store, later);
  ExpectSameRun(later, store->FindRun(id).value().result);
  // A count of one shows both that the new run took the recorded form and that the two migrated
  // spectra were not packed anew.
  EXPECT_EQ(owner->Query("SELECT COUNT(*) FROM step_spectrum WHERE packing = 'recorded_words'")
                .at(0)
                .at(0),
            store::SqlValue(std::int64_t{1}));
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordedSpectrumTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
