// The simulator's configuration variables and the version text.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>

#include "device/QuorvaDll.h"
#include "simulator/SimulatorControl.h"

namespace {

using quorva_sim::Config;
using quorva_sim::Model;

Config FromVariables(const std::map<std::string, std::string, std::less<>>& variables) {
  return quorva_sim::ConfigFromVariables([&](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
}

TEST(Configuration, WithoutVariablesIsTheDefaultBench) {
  const Config config = FromVariables({});
  EXPECT_EQ(config.model, Model::Default);
  EXPECT_EQ(config.seed, quorva_sim::DefaultSeed);
  EXPECT_EQ(config.pairsPerRecording, 4095);
  EXPECT_FALSE(config.recordByteCount.has_value());
  EXPECT_EQ(config.versionText, std::optional<std::string>(quorva_sim::DefaultVersionText));
  EXPECT_EQ(config.tracePath, "");
}

TEST(Configuration, ChoosesTheModelByName) {
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_MODEL", "ideal"}}).model, Model::Ideal);
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_MODEL", "default"}}).model, Model::Default);
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_MODEL", "Ideal"}}).model, Model::Default);
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_MODEL", ""}}).model, Model::Default);
}

struct NumberCase {
  std::string text;
  std::optional<std::int64_t> value;  // nothing: the text is passed over
  friend void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << (c.text.empty() ? "(empty)" : c.text);
  }
};

class SeedVariable : public testing::TestWithParam<NumberCase> {};
TEST_P(SeedVariable, TakesAWholeUnsignedDecimal) {
  const Config config = FromVariables({{"QUORVA_SIM_SEED", GetParam().text}});
  EXPECT_EQ(config.seed, GetParam().value ? static_cast<std::uint64_t>(*GetParam().value)
                                          : quorva_sim::DefaultSeed);
}
INSTANTIATE_TEST_SUITE_P(Texts, SeedVariable,
                         testing::Values(NumberCase{"0", 0}, NumberCase{"42", 42},
                                         NumberCase{"-1", std::nullopt},
                                         NumberCase{"12x", std::nullopt},
                                         NumberCase{"", std::nullopt},
                                         NumberCase{" 7", std::nullopt},
                                         NumberCase{"99999999999999999999", std::nullopt}));

class PairsVariable : public testing::TestWithParam<NumberCase> {};
TEST_P(PairsVariable, TakesWhatOneReadBackCanHold) {
  const Config config = FromVariables({{"QUORVA_SIM_PAIRS", GetParam().text}});
  EXPECT_EQ(config.pairsPerRecording, GetParam().value.value_or(4095));
}
INSTANTIATE_TEST_SUITE_P(Texts, PairsVariable,
                         testing::Values(NumberCase{"0", 0}, NumberCase{"1", 1},
                                         NumberCase{"4096", 4096}, NumberCase{"5000", 5000},
                                         NumberCase{"5001", std::nullopt},
                                         NumberCase{"-1", std::nullopt},
                                         NumberCase{"4k", std::nullopt},
                                         NumberCase{"2147483648", std::nullopt}));

class RxBytesVariable : public testing::TestWithParam<NumberCase> {};
TEST_P(RxBytesVariable, TakesAnySigned32BitCount) {
  const Config config = FromVariables({{"QUORVA_SIM_RX_BYTES", GetParam().text}});
  EXPECT_EQ(config.recordByteCount,
            GetParam().value
                ? std::optional<std::int32_t>(static_cast<std::int32_t>(*GetParam().value))
                : std::nullopt);
}
INSTANTIATE_TEST_SUITE_P(Texts, RxBytesVariable,
                         testing::Values(NumberCase{"0", 0}, NumberCase{"6", 6},
                                         NumberCase{"32767", 32767}, NumberCase{"-2", -2},
                                         NumberCase{"2147483647", 2147483647},
                                         NumberCase{"-2147483648", -2147483648LL},
                                         NumberCase{"2147483648", std::nullopt},
                                         NumberCase{"six", std::nullopt},
                                         NumberCase{"", std::nullopt}));

TEST(Configuration, TakesTheVersionTextAndTheTracePathAsTheyStand) {
  const Config config =
      FromVariables({{"QUORVA_SIM_VERSION", "Bench 7 \xe9"}, {"QUORVA_SIM_TRACE", "/tmp/a b.txt"}});
  EXPECT_EQ(config.versionText, std::optional<std::string>("Bench 7 \xe9"));
  EXPECT_EQ(config.tracePath, "/tmp/a b.txt");
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_VERSION", "-"}}).versionText, std::nullopt);
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_VERSION", ""}}).versionText,
            std::optional<std::string>(""));
}

struct VersionCase {
  std::optional<std::string> text;
  friend void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << (!c.text ? "(null)" : c.text->empty() ? "(empty)" : *c.text);
  }
};

class VersionText : public testing::TestWithParam<VersionCase> {};
TEST_P(VersionText, IsWhatQvDllVerReturns) {
  Config config;
  config.versionText = GetParam().text;
  quorva_sim::ResetDevice(config);
  const char* version = QV_DLLVer();
  if (!GetParam().text) {
    EXPECT_EQ(version, nullptr);
  } else {
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, GetParam().text->c_str());
  }
  EXPECT_EQ(quorva_sim::CallLog(), std::vector<std::string>{"QV_DLLVer"});
}
INSTANTIATE_TEST_SUITE_P(Texts, VersionText,
                         testing::Values(VersionCase{std::string(quorva_sim::DefaultVersionText)},
                                         VersionCase{std::string("Bench 7")},
                                         VersionCase{std::string("")}, VersionCase{std::nullopt}));

}  // namespace
