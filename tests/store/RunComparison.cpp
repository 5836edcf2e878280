#include "tests/store/RunComparison.h"

#include <gtest/gtest.h>

void ExpectSameCalibration(const station::CalibrationRecord& expected,
                           const station::CalibrationRecord& actual) {
  EXPECT_EQ(expected.id, actual.id);
  EXPECT_EQ(expected.microphone, actual.microphone);
  EXPECT_EQ(expected.checkedAtUtc, actual.checkedAtUtc);
  EXPECT_EQ(expected.referenceLevelDb, actual.referenceLevelDb);
  EXPECT_EQ(expected.frequencyHz, actual.frequencyHz);
  EXPECT_EQ(expected.readings, actual.readings);
  EXPECT_EQ(expected.offsetDb, actual.offsetDb);
  EXPECT_EQ(expected.calibratorSerial, actual.calibratorSerial);
  EXPECT_EQ(expected.operatorName, actual.operatorName);
  EXPECT_EQ(expected.station, actual.station);
  EXPECT_EQ(expected.passed, actual.passed);
  EXPECT_EQ(expected.refusal, actual.refusal);
}

void ExpectSameIdentity(const station::RunIdentity& expected, const station::RunIdentity& actual) {
  EXPECT_EQ(expected.serial, actual.serial);
  EXPECT_EQ(expected.operatorName, actual.operatorName);
  EXPECT_EQ(expected.station, actual.station);
  EXPECT_EQ(expected.startUtc, actual.startUtc);
  EXPECT_EQ(expected.endUtc, actual.endUtc);
  EXPECT_EQ(expected.planName, actual.planName);
  EXPECT_EQ(expected.planFile, actual.planFile);
  EXPECT_EQ(expected.planSha256, actual.planSha256);
  EXPECT_EQ(expected.planText, actual.planText);
  EXPECT_EQ(expected.softwareVersion, actual.softwareVersion);
  EXPECT_EQ(expected.deviceLibraryVersion, actual.deviceLibraryVersion);
  ASSERT_EQ(expected.calibrations.size(), actual.calibrations.size());
  for (std::size_t i = 0; i < expected.calibrations.size(); ++i) {
    ExpectSameCalibration(expected.calibrations[i], actual.calibrations[i]);
  }
  ASSERT_EQ(expected.corrections.size(), actual.corrections.size());
  for (std::size_t i = 0; i < expected.corrections.size(); ++i) {
    EXPECT_EQ(expected.corrections[i].microphone, actual.corrections[i].microphone);
    EXPECT_EQ(expected.corrections[i].fileName, actual.corrections[i].fileName);
    EXPECT_EQ(expected.corrections[i].sha256, actual.corrections[i].sha256);
  }
}

void ExpectSameStep(const station::StepResult& expected, const station::StepResult& actual) {
  EXPECT_EQ(expected.index, actual.index);
  EXPECT_EQ(expected.name, actual.name);
  EXPECT_EQ(expected.kind, actual.kind);
  EXPECT_EQ(expected.settingsJson, actual.settingsJson);
  EXPECT_EQ(expected.verdict, actual.verdict);
  // Bit for bit, a level of silence included.
  EXPECT_EQ(expected.spectrum, actual.spectrum);
  ASSERT_EQ(expected.points.size(), actual.points.size());
  for (std::size_t i = 0; i < expected.points.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i + 1));
    const station::PointResult& e = expected.points[i];
    const station::PointResult& a = actual.points[i];
    EXPECT_EQ(e.quantity, a.quantity);
    EXPECT_EQ(e.frequencyHz, a.frequencyHz);
    EXPECT_EQ(e.readings, a.readings);
    EXPECT_EQ(e.statistics.count, a.statistics.count);
    EXPECT_EQ(e.statistics.mean, a.statistics.mean);
    EXPECT_EQ(e.statistics.standardDeviation, a.statistics.standardDeviation);
    EXPECT_EQ(e.statistics.spread, a.statistics.spread);
    EXPECT_EQ(e.limits.lower, a.limits.lower);
    EXPECT_EQ(e.limits.upper, a.limits.upper);
    EXPECT_EQ(e.standardDeviationLimit, a.standardDeviationLimit);
    EXPECT_EQ(e.margin, a.margin);
    EXPECT_EQ(e.verdict, a.verdict);
  }
}

void ExpectSameRun(const station::RunResult& expected, const station::RunResult& actual) {
  ExpectSameIdentity(expected.identity, actual.identity);
  EXPECT_EQ(expected.verdict, actual.verdict);
  ASSERT_EQ(expected.steps.size(), actual.steps.size());
  for (std::size_t i = 0; i < expected.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    ExpectSameStep(expected.steps[i], actual.steps[i]);
  }
}
