// Field-for-field comparison of a run as written with a run as the store reads it back.
#pragma once

#include "station/Results.h"

void ExpectSameIdentity(const station::RunIdentity& expected, const station::RunIdentity& actual);
void ExpectSameStep(const station::StepResult& expected, const station::StepResult& actual);
void ExpectSameRun(const station::RunResult& expected, const station::RunResult& actual);
void ExpectSameCalibration(const station::CalibrationRecord& expected,
                           const station::CalibrationRecord& actual);
