/*
 * Builds a modal dialog for a calibrator check, runs it and returns what the operator entered, or
 * nothing on cancel. The instruction text follows the chosen microphone, and Start passes through
 * a check of the serial before the dialog may close. All of it lives inside one call: the fields
 * are read after exec returns, while the dialog that owns them still exists.
 */
#include "stationwindow/CalibratorCheckDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "device/ToneCommands.h"
#include "measure/CalibrateCommand.h"
#include "station/Plan.h"
#include "station/TypedText.h"

namespace stationwindow {

namespace {

constexpr int InstructionPoints = 15;
// The level most sound calibrators play.
constexpr double UsualCalibratorDb = 94.0;

}  // namespace

std::optional<station::CalibratorCheckSettings> AskCalibratorCheck(QWidget* parent,
                                                                   std::int32_t microphone) {
  // On the stack, so leaving the function by any return also deletes the widgets, which are its
  // children.
  QDialog dialog(parent);
  dialog.setWindowTitle("Calibrator check");
  auto* form = new QFormLayout(&dialog);
  auto* instruction = new QLabel(&dialog);
  instruction->setWordWrap(true);
  QFont big = dialog.font();
  big.setPointSize(InstructionPoints);
  big.setBold(true);
  instruction->setFont(big);
  auto* chosen = new QSpinBox(&dialog);
  chosen->setRange(1, static_cast<int>(station::MicrophoneCount));
  // A spin box clamps its value to its range, so a proposed microphone outside it becomes the
  // nearest valid one.
  chosen->setValue(microphone);
  // Captures the two pointers by value and reads the spin box each time it runs, so the text names
  // the current choice.
  const auto instruct = [instruction, chosen] {
    instruction->setText(QString("Put the calibrator on microphone %1 and switch it on, then "
                                 "press Start (Enter).")
                             .arg(chosen->value()));
  };
  // Run once by hand, because the signal connected below comes only with later changes.
  instruct();
  QObject::connect(chosen, &QSpinBox::valueChanged, &dialog, instruct);
  auto* level = new QDoubleSpinBox(&dialog);
  level->setRange(measure::LowestReferenceDb, measure::HighestReferenceDb);
  level->setValue(UsualCalibratorDb);
  level->setSuffix(" dB SPL");
  auto* frequency = new QDoubleSpinBox(&dialog);
  // The range has to be set before the value: a QDoubleSpinBox starts out with a maximum of 99.99
  // and would cut a higher frequency down to that.
  frequency->setRange(device::LowestFrequency, measure::HighestCalibratorHz);
  frequency->setValue(station::DefaultCalibratorFrequencyHz);
  frequency->setSuffix(" Hz");
  auto* calibrator = new QLineEdit(&dialog);
  auto* refusal = new QLabel(&dialog);
  refusal->setStyleSheet("QLabel { color: #B71C1C; font-weight: bold; }");
  form->addRow(instruction);
  form->addRow("Microphone", chosen);
  form->addRow("Calibrator's level", level);
  form->addRow("Calibrator's frequency", frequency);
  form->addRow("Calibrator's serial", calibrator);
  form->addRow(refusal);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
  QPushButton* start = buttons->addButton("Start", QDialogButtonBox::AcceptRole);
  // Makes Enter press Start.
  start->setDefault(true);
  // A serial is optional; one given follows the rule of every typed name.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // Start is not wired straight to accept, so a refused serial leaves the dialog open with the
    // entries as they are and the reason shown. An empty serial skips the rule.
    const std::string serial = calibrator->text().toStdString();
    if (const std::optional<std::string> why =
            serial.empty() ? std::nullopt : station::WhyNotTypedText(serial)) {
      refusal->setText(QString::fromStdString("The calibrator's serial " + *why + "."));
      return;
    }
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  chosen->setFocus();
  // Cancel, Escape and closing the window all end here.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  station::CalibratorCheckSettings settings;
  settings.microphone = chosen->value();
  settings.referenceLevelDb = level->value();
  settings.frequencyHz = frequency->value();
  settings.calibratorSerial = calibrator->text().toStdString();
  return settings;
}

}  // namespace stationwindow
