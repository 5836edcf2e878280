// Plans written for a test, quorva-measure run on them (several units at once where a test
// needs many), and the reports read back strictly.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/measure/MeasureRun.h"

// The exit codes a run of a plan ends with, as documented.
inline constexpr int ExitPasses = 0;
inline constexpr int ExitFiles = 1;
inline constexpr int ExitPlanWrong = 2;
inline constexpr int ExitRecordingFailed = 3;
inline constexpr int ExitUnitFails = 4;

// The eleven sweep frequencies, as the documentation lists them.
inline const std::vector<double> SweepHz = {250,  500,  750,  1000, 1500, 2000,
                                            3000, 4000, 6000, 8000, 10000};

// The built calibration program, which plans name by its absolute path.
std::string ProgramPath();

// A tone step; `limits` is its "limits" object.
nlohmann::json ToneStep(const std::string& name, int channel, double frequencyHz, int levelDb,
                        const nlohmann::json& limits);
// A sweep step with the same mask at every frequency.
nlohmann::json SweepStep(const std::string& name, int channel, int levelDb, double lower,
                         double upper);
// A plan of `steps` with settle times 0.
nlohmann::json Plan(const std::string& name, const nlohmann::json& steps);

void WriteText(const std::filesystem::path& file, const std::string& text);

struct UnitRun {
  QStringList arguments;
  QProcessEnvironment environment;
};
// Runs every one of `runs` at once, in a folder of their own (where their results store goes),
// and waits for them all.
std::vector<MeasureRun> RunAll(const std::vector<UnitRun>& runs);

// The simulator settings of a unit: the ideal model (no noise, flat) or the default one, with
// QUORVA_SIM_* faults given as name, value pairs.
QProcessEnvironment Unit(const char* model, int seed,
                         const std::vector<std::pair<const char*, std::string>>& faults = {});

// Parses strictly: nlohmann's parser, which refuses anything that is not one JSON text.
nlohmann::json ParseJson(const std::string& text);

// The calls of a trace that run DSP function 201, the recording.
int Recordings(const std::vector<std::string>& trace);

// Starts `run PLAN --serial SERIAL` on the ideal unit in `folder`, its calls traced to `trace`,
// and returns once the plan's second step, a tone after a first one, is in its settle wait: the
// first step's recording and tone off, then the second's frequency, level and output box. False
// when the program ended or never got there. `extra` is put after the serial.
bool StartRunIntoTheSecondStepsWait(QProcess& process, const std::filesystem::path& folder,
                                    const std::filesystem::path& plan,
                                    const std::filesystem::path& trace, const QString& serial,
                                    const QStringList& extra = {});
