// The station's window: who and where, the plan's calibration, the serial field, the steps as
// they run, the verdict held until the next serial, the unit's attempts and the shift's
// counters. It decides nothing itself: the plain classes beside it do, and the run and the
// calibrator check go on a thread of their own, so that the window answers throughout.
#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "stationwindow/SerialRule.h"
#include "stationwindow/StepProgress.h"
#include "stationwindow/UnitRun.h"
#include "stationwindow/VerdictView.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace stationwindow {

class SweepCurve;
class VerdictPanel;

class StationWindow : public QWidget {
 public:
  // The counters count from `shiftStartUtc`, or from now.
  StationWindow(StationSetup setup, std::string operatorName,
                std::optional<std::string> shiftStartUtc);
  ~StationWindow() override;

  // Whether a run or a check goes on.
  bool Busy() const { return worker_.joinable(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildLayout();

  void SerialEntered();
  void StartRun(const std::string& serial);
  void StepStarted(std::int32_t index);
  void StepFinished(const station::StepResult& step);
  void ShowReading(const QString& text);
  void RunEnded(const UnitEnding& ending);
  void Abort();
  void ChangeOperator();
  void NewShift();
  void GuideCalibratorCheck();
  void CheckEnded(const QString& message, bool passed);
  // Joins the worker once it is done.
  void WorkerDone();

  // From the store: the calibration, the counters; a store that fails blocks Start.
  void RefreshFromStore();
  // The window's own connection to the store, for its queries: opened when first needed, and
  // again after a failure. The runs and checks open their own, on their thread.
  store::ResultsStore& Queries();
  void QueriesFailed(const store::StoreFailure& failure);
  void ShowHistory(const std::string& serial);
  void ShowSteps();
  void ShowProgress();
  void ShowVerdict(const VerdictView& view, std::optional<station::StepResult> sweep);
  void UpdateStartBlock();
  void FocusSerial();

  StationSetup setup_;
  std::string operator_;
  SerialRule serialRule_;
  StepProgress progress_;
  std::string currentSerial_;
  std::string shiftStartUtc_;
  std::optional<std::string> calibrationBlock_;
  std::optional<std::int32_t> microphoneToCheck_;
  std::optional<std::string> storeBlock_;
  std::unique_ptr<store::ResultsStore> queries_;
  std::thread worker_;

  QLabel* operatorLabel_ = nullptr;
  QLabel* countersLabel_ = nullptr;
  QLabel* calibrationLines_ = nullptr;
  QLabel* blockBanner_ = nullptr;
  QLineEdit* serialField_ = nullptr;
  QLabel* serialMessage_ = nullptr;
  QPushButton* abortButton_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QTableWidget* steps_ = nullptr;
  QLabel* runningLabel_ = nullptr;
  QProgressBar* stepBar_ = nullptr;
  QLabel* readingLabel_ = nullptr;
  QTableWidget* history_ = nullptr;
  VerdictPanel* verdict_ = nullptr;
  QTableWidget* failing_ = nullptr;
  SweepCurve* curve_ = nullptr;
  QTimer progressTimer_;
  QTimer refreshTimer_;
};

}  // namespace stationwindow
