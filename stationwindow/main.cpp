// QuorvaStation: the production test for the people on the line. Reads the plan, asks the
// operator's name, and keeps the station's window until it is closed or a signal ends it, which
// it does as a close: tone off, the device closed, the run incomplete.
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSysInfo>
#include <iostream>
#include <optional>

#include "measure/ExitCodes.h"
#include "measure/OptionReader.h"
#include "measure/PlanRanges.h"
#include "platform/EndingSignals.h"
#include "station/PlanError.h"
#include "station/PlanReader.h"
#include "station/TypedText.h"
#include "stationwindow/StationArguments.h"
#include "stationwindow/StationKeys.h"
#include "stationwindow/StationWindow.h"

namespace {

// The window's size where the screen is larger: a 1280x1024 station's screen, less its frame.
constexpr int PreferredWidth = 1280;
constexpr int PreferredHeight = 1000;
constexpr const char* UnnamedStation = "localhost";

// Shown and written to standard error: a person at the window or a log reads it.
int Refuse(int code, const std::string& message) {
  std::cerr << "QuorvaStation: " << message << '\n';
  QMessageBox::critical(nullptr, stationwindow::StationWindowTitle,
                        QString::fromStdString(message));
  return code;
}

std::optional<std::string> AskOperator() {
  QString name;
  for (;;) {
    bool given = false;
    name = QInputDialog::getText(nullptr, "Operator", "Operator's name:", QLineEdit::Normal, name,
                                 &given);
    if (!given) return std::nullopt;
    if (!station::WhyNotTypedText(name.toStdString())) return name.toStdString();
  }
}

std::string StationName(const std::optional<std::string>& given) {
  if (given) return *given;
  const std::string host = QSysInfo::machineHostName().toStdString();
  return station::WhyNotTypedText(host) ? UnnamedStation : host;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  stationwindow::StationArguments given;
  try {
    bool help = false;
    given = stationwindow::ReadStationArguments(arguments, help);
    if (help) {
      std::cout << stationwindow::StationUsage();
      return measure::ExitMeasured;
    }
  } catch (const measure::ArgumentError& error) {
    std::cerr << "QuorvaStation: " << error.what() << '\n' << stationwindow::StationUsage();
    return measure::ExitBadArguments;
  }
  if (!given.planFile) {
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, "Test plan", {}, "Test plans (*.json)");
    if (chosen.isEmpty()) return measure::ExitBadArguments;
    given.planFile = chosen.toStdString();
  }
  stationwindow::StationSetup setup;
  try {
    setup.plan = station::ReadPlan(*given.planFile, measure::PlanRanges());
  } catch (const station::PlanError& error) {
    return Refuse(measure::ExitBadArguments, std::string("the plan is refused: ") + error.what());
  } catch (const station::PlanFileError& error) {
    return Refuse(measure::ExitDeviceFailure, error.what());
  }
  setup.storeLocation = given.store;
  setup.station = StationName(given.station);
  if (given.junitFolder) setup.junitFolder = *given.junitFolder;
  if (given.reportFolder) setup.reportFolder = *given.reportFolder;
  const std::optional<std::string> operatorName =
      given.operatorName ? given.operatorName : AskOperator();
  if (!operatorName) return measure::ExitBadArguments;

  stationwindow::StationWindow window(std::move(setup), *operatorName, given.shiftStartUtc);
  const QSize screen = window.screen()->availableSize();
  window.resize(std::min(PreferredWidth, screen.width()),
                std::min(PreferredHeight, screen.height()));
  int endingSignal = 0;
  platform::CatchEndingSignals([&](int signal) {
    endingSignal = signal;
    // An open dialog (the operator's name, the calibrator check) goes as its Cancel, then the
    // window, as after its close.
    QApplication::closeAllWindows();
  });
  window.show();
  const int code = application.exec();
  return endingSignal != 0 ? platform::SignalExitCodeBase + endingSignal : code;
}
