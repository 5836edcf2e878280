/*
 * Tests one unit at a time from a scanned serial. SerialEntered checks the serial and the two
 * start blocks, StartRun hands the run to a worker thread, and its events come back through Qt's
 * queue to StepStarted, ShowReading, StepFinished and at last RunEnded. A calibrator check goes
 * the same way, from GuideCalibratorCheck to CheckEnded, in the same worker_ member, so a run and
 * a check exclude each other. Widgets and members are touched on the window's thread alone; the
 * worker works on copies. A joinable worker_ is the busy state, so it must be joined before new
 * work starts.
 */
#include "stationwindow/StationWindow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

#include "conversions/Conversions.h"
#include "measure/Interrupt.h"
#include "station/PlanRunner.h"
#include "station/TypedText.h"
#include "station/UtcTime.h"
#include "stationwindow/CalibrationState.h"
#include "stationwindow/CalibratorCheckDialog.h"
#include "stationwindow/GuidedCheck.h"
#include "stationwindow/StationKeys.h"
#include "stationwindow/SweepCurve.h"
#include "stationwindow/UnitCounters.h"
#include "stationwindow/UnitHistory.h"
#include "stationwindow/VerdictPanel.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"

namespace stationwindow {

namespace {

// Point sizes: the window's text, read from a metre or two; the serial, read from further (the
// banner and the serial's messages, 15 points, are in their style sheets below).
constexpr int BodyPoints = 13;
constexpr int SerialPoints = 26;
// The verdict panel's least share of the window's height.
constexpr int VerdictShareDivisor = 4;
// How often the running step's bar and time left are drawn, and the calibration's ages and the
// store read again while no run goes on.
constexpr std::chrono::milliseconds ProgressPeriod{200};
constexpr std::chrono::minutes RefreshPeriod{1};
constexpr double MillisecondsPerSecond = 1000.0;
constexpr int PercentScale = 100;
// The bar counts in thousandths, finer than percent: a share of 0.375 is drawn as 375.
constexpr int BarScale = 1000;
// Must agree with the headers BuildLayout gives the steps' table: ShowSteps colours the last of
// these columns, State.
constexpr int StepColumns = 3;
const QColor PassedText(0x1B, 0x7F, 0x2A);
const QColor FailedText(0xC6, 0x28, 0x28);

const char* const BannerStyle =
    "QLabel { background: #B71C1C; color: white; padding: 8px; font-weight: bold; "
    "font-size: 15pt; }";
const char* const RefusalStyle = "QLabel { color: #B71C1C; font-weight: bold; font-size: 15pt; }";
const char* const PassedCheckStyle =
    "QLabel { color: #1B5E20; font-weight: bold; font-size: 15pt; }";

// What the run's thread tells, handed to the window's thread; each event carries its own copy of
// what it calls, as it may be handled after the run's thread is gone.
class PostedEvents final : public UnitRunEvents {
 public:
  PostedEvents(QObject* window, std::function<void(std::int32_t)> started,
               std::function<void(QString)> reading,
               std::function<void(station::StepResult)> finished)
      : window_(window),
        started_(std::move(started)),
        reading_(std::move(reading)),
        finished_(std::move(finished)) {}
  void StepStarted(std::int32_t index) override {
    // Queued, the call returns at once and `tell` runs later in the window's event loop. The run
    // thus never waits for the window, which is what lets the window block in join() without a
    // deadlock. Calls posted from one thread to one object keep their order, so the steps arrive
    // as they ran, before RunEnded.
    QMetaObject::invokeMethod(
        window_, [tell = started_, index] { tell(index); }, Qt::QueuedConnection);
  }
  void Reading(const std::string& text) override {
    QMetaObject::invokeMethod(
        window_, [tell = reading_, line = QString::fromStdString(text)] { tell(line); },
        Qt::QueuedConnection);
  }
  void StepFinished(const station::StepResult& step) override {
    QMetaObject::invokeMethod(
        window_, [tell = finished_, step] { tell(step); }, Qt::QueuedConnection);
  }

 private:
  // Not owned. It must outlive the run's thread, which holds because the window joins that thread
  // in its destructor; calls still queued when the window goes are dropped by Qt.
  QObject* window_;
  std::function<void(std::int32_t)> started_;
  std::function<void(QString)> reading_;
  std::function<void(station::StepResult)> finished_;
};

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A read-only table with no rows yet, owned by `parent`. It takes no focus, so that a click on it
// does not draw the scanner's typing away from the serial field.
QTableWidget* Table(const QStringList& headers, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // After the call for all columns, which would otherwise set this one back to Stretch: the first
  // column is only as wide as its text.
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  return table;
}

// The row must exist already, so callers set the row count first. The table owns the items and
// deletes the one it replaces, and with it any colour or bold type that item had.
void SetRow(QTableWidget* table, int row, const QStringList& cells) {
  for (int column = 0; column < cells.size(); ++column)
    table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

std::string NowUtc() { return station::UtcNow(); }

// The yield is a share shown as a percentage without decimals: 0.95 gives "95 %". Without a yield
// to show it is "-", which is not to be confused with 0 %.
std::string CountersText(const UnitCounters& counters, const std::string& sinceUtc) {
  return "Since\n" + sinceUtc + "\nUnits: " + std::to_string(counters.units) +
         "\nPassed: " + std::to_string(counters.passed) +
         "\nFailed: " + std::to_string(counters.failed) + "\nFirst-pass yield: " +
         (counters.firstPassYield
              ? conversions::FormatFixed(*counters.firstPassYield * PercentScale, 0) + " %"
              : std::string("-"));
}

}  // namespace

StationWindow::StationWindow(StationSetup setup, std::string operatorName,
                             std::optional<std::string> shiftStartUtc)
    : setup_(std::move(setup)),
      operator_(std::move(operatorName)),
      serialRule_(setup_.plan.serialPattern),
      progress_(setup_.plan),
      shiftStartUtc_(shiftStartUtc.value_or(NowUtc())) {
  setWindowTitle(StationWindowTitle);
  // Set before BuildLayout, which takes the serial's large font and the labels' fixed heights from
  // the window's font.
  QFont body = font();
  body.setPointSize(BodyPoints);
  setFont(body);
  BuildLayout();
  // These two fill widgets that BuildLayout creates, so they cannot come before it. The second
  // also opens the store, so a store that fails shows in the banner from the start.
  ShowSteps();
  RefreshFromStore();
  progressTimer_.setInterval(ProgressPeriod);
  connect(&progressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
  refreshTimer_.setInterval(RefreshPeriod);
  connect(&refreshTimer_, &QTimer::timeout, this, [this] {
    // Skipped while a run or a check goes on; RunEnded and CheckEnded each refresh when it is
    // over.
    if (!Busy()) RefreshFromStore();
  });
  refreshTimer_.start();
  FocusSerial();
}

// The worker posts to this window, so it must end before the members go; destroying a thread that
// is still joinable would also end the program. After closeEvent has joined it there is nothing
// left to do.
StationWindow::~StationWindow() {
  if (worker_.joinable()) {
    measure::RequestStop();
    worker_.join();
  }
}

void StationWindow::BuildLayout() {
  auto* top = new QVBoxLayout(this);

  auto* identity = new QHBoxLayout;
  auto* plan = new QLabel(Text("Plan: " + setup_.plan.name), this);
  plan->setStyleSheet("font-weight: bold;");
  identity->addWidget(plan);
  identity->addWidget(new QLabel(Text("Station: " + setup_.station), this));
  operatorLabel_ = new QLabel(this);
  identity->addWidget(operatorLabel_);
  identity->addStretch();
  top->addLayout(identity);

  auto* calibration = new QHBoxLayout;
  calibrationLines_ = new QLabel(this);
  calibration->addWidget(calibrationLines_, 1);
  checkButton_ = new QPushButton(QString("Calibrator check (%1)").arg(CalibratorCheckKey), this);
  // As with the Abort button below, no focus: a click must leave it in the serial field, or the
  // next scan would be typed elsewhere.
  checkButton_->setFocusPolicy(Qt::NoFocus);
  connect(checkButton_, &QPushButton::clicked, this, [this] { GuideCalibratorCheck(); });
  calibration->addWidget(checkButton_);
  top->addLayout(calibration);

  blockBanner_ = new QLabel(this);
  blockBanner_->setWordWrap(true);
  blockBanner_->setStyleSheet(BannerStyle);
  blockBanner_->setAccessibleName("start blocked");
  top->addWidget(blockBanner_);

  auto* serialRow = new QHBoxLayout;
  auto* serialName = new QLabel("Serial", this);
  QFont big = font();
  big.setPointSize(SerialPoints);
  big.setBold(true);
  serialName->setFont(big);
  serialRow->addWidget(serialName);
  serialField_ = new QLineEdit(this);
  serialField_->setFont(big);
  serialField_->setAccessibleName("serial");
  serialField_->setMaxLength(static_cast<int>(MostSerialBytes));
  connect(serialField_, &QLineEdit::returnPressed, this, [this] { SerialEntered(); });
  serialRow->addWidget(serialField_, 1);
  abortButton_ = new QPushButton(QString("Abort (%1)").arg(AbortKey), this);
  abortButton_->setFont(big);
  abortButton_->setFocusPolicy(Qt::NoFocus);
  abortButton_->setEnabled(false);
  connect(abortButton_, &QPushButton::clicked, this, [this] { Abort(); });
  serialRow->addWidget(abortButton_);
  top->addLayout(serialRow);
  serialMessage_ = new QLabel(this);
  serialMessage_->setWordWrap(true);
  serialMessage_->setStyleSheet(RefusalStyle);
  top->addWidget(serialMessage_);

  auto* middle = new QHBoxLayout;
  auto* run = new QVBoxLayout;
  steps_ = Table({"#", "Step", "State"}, this);
  run->addWidget(steps_, 1);
  // Of fixed heights: a new text repaints the label alone, never the window's layout.
  runningLabel_ = new QLabel(this);
  // Measured in the window's body font: one line here, two for the reading below, which may wrap.
  runningLabel_->setFixedHeight(fontMetrics().height());
  run->addWidget(runningLabel_);
  stepBar_ = new QProgressBar(this);
  stepBar_->setRange(0, BarScale);
  stepBar_->setTextVisible(false);
  run->addWidget(stepBar_);
  readingLabel_ = new QLabel(this);
  readingLabel_->setWordWrap(true);
  readingLabel_->setFixedHeight(2 * fontMetrics().height());
  readingLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  run->addWidget(readingLabel_);
  middle->addLayout(run, 1);
  auto* attempts = new QGroupBox("This unit's attempts", this);
  auto* attemptsLayout = new QVBoxLayout(attempts);
  history_ = Table({"#", "Started (UTC)", "Station", "Operator", "Verdict"}, attempts);
  // Every text whole: two attempts a minute apart must read apart.
  history_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  history_->horizontalHeader()->setStretchLastSection(true);
  attemptsLayout->addWidget(history_);
  middle->addWidget(attempts, 2);
  auto* shift = new QGroupBox(QString("This shift (%1: new shift)").arg(NewShiftKey), this);
  auto* shiftLayout = new QVBoxLayout(shift);
  countersLabel_ = new QLabel(shift);
  countersLabel_->setAccessibleName("counters");
  shiftLayout->addWidget(countersLabel_);
  shiftLayout->addStretch();
  middle->addWidget(shift);
  // The stretches 2, 3 and 2 of the middle, the verdict and the bottom share out the spare height,
  // the verdict getting three parts of seven; resizeEvent adds a minimum to that.
  top->addLayout(middle, 2);

  verdict_ = new VerdictPanel(this);
  top->addWidget(verdict_, 3);

  auto* bottom = new QHBoxLayout;
  failing_ = Table({"Step", "Point", "Value", "Limit", "Margin"}, this);
  failing_->setAccessibleName("failing points");
  failing_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  failing_->horizontalHeader()->setStretchLastSection(true);
  bottom->addWidget(failing_, 3);
  curve_ = new SweepCurve(this);
  curve_->setMinimumWidth(fontMetrics().height() * 20);
  bottom->addWidget(curve_, 2);
  top->addLayout(bottom, 2);

  operatorLabel_->setText(Text("Operator: " + operator_) +
                          QString(" (%1 to change)").arg(ChangeOperatorKey));
}

void StationWindow::keyPressEvent(QKeyEvent* event) {
  // Here rather than as shortcuts: the keys come to the window whether or not it is the active
  // one (a station's screen may have no window manager), and whatever has the focus, the
  // serial field passing on the keys it does not use.
  const QKeySequence pressed(event->keyCombination());
  // Each action looks at Busy() itself, as a key is not held back by a disabled button: Abort acts
  // only while busy, the other three only while idle.
  const std::pair<const char*, void (StationWindow::*)()> actions[] = {
      {AbortKey, &StationWindow::Abort},
      {ChangeOperatorKey, &StationWindow::ChangeOperator},
      {CalibratorCheckKey, &StationWindow::GuideCalibratorCheck},
      {NewShiftKey, &StationWindow::NewShift},
  };
  for (const auto& [key, action] : actions) {
    if (pressed.matches(QKeySequence(key)) != QKeySequence::ExactMatch) continue;
    (this->*action)();
    return;
  }
  QWidget::keyPressEvent(event);
}

// A window 1000 pixels high keeps at least 250 for the verdict, however much the tables around it
// ask for.
void StationWindow::resizeEvent(QResizeEvent* event) {
  verdict_->setMinimumHeight(height() / VerdictShareDivisor);
  QWidget::resizeEvent(event);
}

void StationWindow::FocusSerial() {
  activateWindow();
  serialField_->setFocus(Qt::OtherFocusReason);
}

// Takes a serial through its checks in order, each with its own message: not busy, the serial
// rule, then the store and the calibration. A test starts only when all of them pass.
void StationWindow::SerialEntered() {
  const std::string serial = serialField_->text().toStdString();
  // Emptied whatever comes of the serial, so that the next scan is not appended to this one.
  serialField_->clear();
  // Read-only while a unit is under test or a check goes on, and so keeping the focus: a serial
  // scanned then is said to be lost, not silently dropped.
  if (Busy()) {
    serialMessage_->setText("A serial scanned during the test was not taken: scan it again.");
    return;
  }
  if (const std::optional<std::string> why = serialRule_.WhyRefused(serial)) {
    serialMessage_->setText(Text("Refused: " + *why + ". No test started."));
    return;
  }
  // Read anew rather than trusting the last refresh, which may be up to a minute old: a check may
  // have lapsed since, or a store that failed may be back.
  RefreshFromStore();
  if (storeBlock_ || calibrationBlock_) {
    serialMessage_->setText("Start is blocked: see the red banner above.");
    return;
  }
  StartRun(serial);
}

// Call only while idle: assigning to worker_ while it is joinable would end the program.
// SerialEntered sees to that. The window is cleared of the previous unit before the thread starts.
void StationWindow::StartRun(const std::string& serial) {
  // Kept for RunEnded, which names the unit in its verdict and lists its attempts again, long
  // after the field was cleared.
  currentSerial_ = serial;
  serialMessage_->setStyleSheet(RefusalStyle);
  serialMessage_->clear();
  ShowHistory(serial);
  progress_.Reset();
  ShowSteps();
  readingLabel_->clear();
  ShowVerdict(TestingView(serial), std::nullopt);
  failing_->setRowCount(0);
  // From here until RunEnded the controls are those of a running test: the serial field read-only,
  // Abort on, the calibrator check off.
  serialField_->setReadOnly(true);
  abortButton_->setEnabled(true);
  checkButton_->setEnabled(false);
  progressTimer_.start();
  // Withdrawn here, before the thread starts, so that an abort the moment it starts is not lost.
  measure::WithdrawStopRequest();
  // The setup, serial and operator are captured as copies, so the thread reads no member. `this`
  // serves only as the target of posted calls, whose bodies run on the window's thread.
  worker_ = std::thread([this, serial, setup = setup_, name = operator_] {
    PostedEvents events(
        this, [this](std::int32_t index) { StepStarted(index); },
        [this](const QString& text) { ShowReading(text); },
        [this](const station::StepResult& step) { StepFinished(step); });
    const UnitEnding ending = RunUnit(setup, serial, name, events);
    // The last thing the thread does, so that the join in RunEnded has next to nothing to wait
    // for.
    QMetaObject::invokeMethod(
        this, [this, ending] { RunEnded(ending); }, Qt::QueuedConnection);
  });
}

// On the window's thread, by way of PostedEvents. The clock starts when the event is handled, not
// when the step began; the time left is an estimate in any case.
void StationWindow::StepStarted(std::int32_t index) {
  progress_.Started(index, StepProgress::Clock::now());
  readingLabel_->clear();
  ShowSteps();
  ShowProgress();
}

void StationWindow::StepFinished(const station::StepResult& step) {
  progress_.Finished(step);
  ShowSteps();
  ShowProgress();
}

void StationWindow::ShowReading(const QString& text) {
  readingLabel_->setText("Last reading: " + text);
}

// Comes after every step's event of the same run. It also runs when closeEvent has already joined
// the thread, if the event was still queued then.
void StationWindow::RunEnded(const UnitEnding& ending) {
  // First, because Busy() must be false by the time ShowProgress runs, or the running step's text
  // would stay on the window.
  WorkerDone();
  progressTimer_.stop();
  // After an abort or a station error no further step will finish, so those left are marked
  // skipped; a run with a verdict keeps its states as reported.
  if (ending.kind != UnitEndingKind::Verdict) progress_.Ended();
  ShowSteps();
  ShowProgress();
  switch (ending.kind) {
    case UnitEndingKind::Verdict: {
      // A Verdict ending must carry its run: it is dereferenced here unchecked.
      VerdictView view = ViewOfRun(*ending.run);
      view.detail = ending.message;
      ShowVerdict(view, SweepToShow(*ending.run));
      break;
    }
    case UnitEndingKind::Aborted:
      ShowVerdict(AbortedView(currentSerial_), std::nullopt);
      break;
    case UnitEndingKind::StationError:
      ShowVerdict(StationErrorView(currentSerial_, ending.message), std::nullopt);
      break;
  }
  // After the verdict is shown, so that the counters and attempts are read from the store once the
  // run has ended, and the banner tells whether the next unit may start.
  RefreshFromStore();
  ShowHistory(currentSerial_);
  serialField_->setReadOnly(false);
  abortButton_->setEnabled(false);
  checkButton_->setEnabled(true);
  FocusSerial();
}

void StationWindow::WorkerDone() {
  // Already joined if closeEvent came first; joining a second time would throw.
  if (worker_.joinable()) worker_.join();
}

// Only asks for the stop and returns; worker_ stays joinable, and the window busy, until RunEnded
// or CheckEnded arrives. Esc gets here during a calibrator check too, as Busy() covers both.
void StationWindow::Abort() {
  if (!Busy()) return;
  measure::RequestStop();
  runningLabel_->setText("Aborting: the tone goes off and the device is closed");
}

void StationWindow::closeEvent(QCloseEvent* event) {
  // The run ends as after an abort: tone off, device closed, the run incomplete in the store.
  if (Busy()) {
    measure::RequestStop();
    // Blocks the window's thread until the work has stopped. That cannot deadlock, as the worker
    // only posts its events and never waits for them to be handled.
    worker_.join();
  }
  event->accept();
}

// Refused while busy. A name that is cancelled or refused leaves the old one in place; a new one
// goes to the runs and checks started from then on, each of which takes its own copy.
void StationWindow::ChangeOperator() {
  if (Busy()) return;
  bool given = false;
  const QString name = QInputDialog::getText(
      this, "Operator", "Operator's name:", QLineEdit::Normal, Text(operator_), &given);
  if (given) {
    if (const std::optional<std::string> why = station::WhyNotTypedText(name.toStdString())) {
      serialMessage_->setText(Text("Operator not changed: the name " + *why + "."));
    } else {
      operator_ = name.toStdString();
      operatorLabel_->setText(Text("Operator: " + operator_) +
                              QString(" (%1 to change)").arg(ChangeOperatorKey));
    }
  }
  FocusSerial();
}

// Moves only the time the counters start from, and so counts again from now; the runs in the store
// are not touched.
void StationWindow::NewShift() {
  if (Busy()) return;
  shiftStartUtc_ = NowUtc();
  RefreshFromStore();
  FocusSerial();
}

// Asks for the check's settings, then runs it on worker_ just as StartRun runs a unit, so the same
// rule holds: idle on entry, and busy until CheckEnded joins the thread.
void StationWindow::GuideCalibratorCheck() {
  if (Busy()) return;
  // Proposes the microphone the last refresh found in need of a check, or microphone 1 when it
  // named none.
  std::optional<station::CalibratorCheckSettings> asked =
      AskCalibratorCheck(this, microphoneToCheck_.value_or(1));
  if (!asked) {
    FocusSerial();
    return;
  }
  station::CalibratorCheckSettings settings = *asked;
  // The operator and station are the window's own, whatever the dialog returned, so that checks
  // and runs are kept under the same names.
  settings.operatorName = operator_;
  settings.station = setup_.station;
  serialField_->setReadOnly(true);
  checkButton_->setEnabled(false);
  runningLabel_->setText(
      QString("Checking microphone %1 with the calibrator").arg(settings.microphone));
  measure::WithdrawStopRequest();
  worker_ = std::thread([this, settings, location = setup_.storeLocation,
                         program = setup_.plan.programFile] {
    const GuidedCheckEnding ending = RunGuidedCheck(location, settings, program);
    // An ending may have no check at all, or a check that was refused; either one counts as not
    // passed and shows the ending's message instead of the check's number.
    const bool passed = ending.check && !ending.check->refusal;
    QString message;
    if (passed)
      message = Text("Microphone " + std::to_string(settings.microphone) + ": check " +
                     std::to_string(ending.check->record.id) + " passed, kept in the store");
    else
      message = Text("Microphone " + std::to_string(settings.microphone) + ": " + ending.message);
    QMetaObject::invokeMethod(
        this, [this, message, passed] { CheckEnded(message, passed); }, Qt::QueuedConnection);
  });
}

// Joins the thread first, which ends the busy state, then gives the controls back. The refresh
// follows so that a check that passed can lift the calibration block at once.
void StationWindow::CheckEnded(const QString& message, bool passed) {
  WorkerDone();
  runningLabel_->clear();
  serialMessage_->setStyleSheet(passed ? PassedCheckStyle : RefusalStyle);
  serialMessage_->setText(message);
  serialField_->setReadOnly(false);
  checkButton_->setEnabled(true);
  RefreshFromStore();
  FocusSerial();
}

// Reads the calibration and the counters in one go and sets both start blocks from them. It does
// not throw on a store failure: that becomes storeBlock_, and the banner is brought up to date
// either way.
void StationWindow::RefreshFromStore() {
  const std::string now = NowUtc();
  try {
    store::ResultsStore& results = Queries();
    const CalibrationState state = CalibrationStateOf(
        results, setup_.plan, station::ParseUtcText(now).value_or(std::chrono::sys_seconds{}));
    QStringList lines;
    for (const MicrophoneCheck& check : state.required) lines << Text(CheckLine(check));
    if (lines.isEmpty()) lines << "Calibration: the plan requires no calibrator check";
    calibrationLines_->setText(lines.join('\n'));
    calibrationBlock_ = state.blocked;
    microphoneToCheck_ = state.microphoneToCheck;
    const UnitCounters counters = CountUnits(
        results.ListRuns({.station = setup_.station, .startsAtOrAfter = shiftStartUtc_}));
    countersLabel_->setText(Text(CountersText(counters, shiftStartUtc_)));
    // Only here, once every query has succeeded: a failure in any of them skips this line and
    // leaves Start blocked.
    storeBlock_.reset();
  } catch (const store::StoreFailure& failure) {
    QueriesFailed(failure);
  }
  UpdateStartBlock();
}

// The reference holds until QueriesFailed drops the connection, so take it anew for each use
// rather than keeping it. Opening may throw StoreFailure, so call it inside a try block.
store::ResultsStore& StationWindow::Queries() {
  if (!queries_)
    queries_ = store::ResultsStore::Open(setup_.storeLocation, store::StoreAccess::Write,
                                         measure::StopRequested);
  return *queries_;
}

// Sets the block but not the banner: callers follow it with UpdateStartBlock.
void StationWindow::QueriesFailed(const store::StoreFailure& failure) {
  // Opened again at the next query: a server back up unblocks Start.
  queries_.reset();
  storeBlock_ = failure.what();
}

// The store's failure goes first: while it lasts, calibrationBlock_ is only what the last
// successful read left. With neither block the text is empty and the banner hidden.
void StationWindow::UpdateStartBlock() {
  QString banner;
  if (storeBlock_)
    banner = Text("START BLOCKED: the results store cannot be used: " + *storeBlock_);
  else if (calibrationBlock_)
    banner = Text("START BLOCKED: " + *calibrationBlock_ + ". Press " + CalibratorCheckKey +
                  " to check it with the calibrator.");
  blockBanner_->setText(banner);
  blockBanner_->setVisible(!banner.isEmpty());
}

void StationWindow::ShowHistory(const std::string& serial) {
  // Emptied before the query, so that a store failure leaves no attempts of another unit on show.
  history_->setRowCount(0);
  if (serial.empty()) return;
  try {
    const std::vector<Attempt> attempts = AttemptsOf(Queries().ListRuns({.serial = serial}));
    history_->setRowCount(static_cast<int>(attempts.size()));
    for (std::size_t i = 0; i < attempts.size(); ++i) {
      const Attempt& attempt = attempts[i];
      SetRow(history_, static_cast<int>(i),
             {QString::number(attempt.number), Text(attempt.startUtc), Text(attempt.station),
              Text(attempt.operatorName), Text(attempt.outcome)});
    }
  } catch (const store::StoreFailure& failure) {
    QueriesFailed(failure);
    UpdateStartBlock();
  }
}

// Writes all rows anew from progress_. As SetRow puts in fresh items, a step that was bold while
// running loses that once it has passed or failed.
void StationWindow::ShowSteps() {
  steps_->setRowCount(static_cast<int>(progress_.Count()));
  for (std::size_t i = 0; i < progress_.Count(); ++i) {
    const StepState state = progress_.State(i);
    SetRow(steps_, static_cast<int>(i),
           {QString::number(i + 1), Text(progress_.Name(i)), StepStateName(state)});
    QTableWidgetItem* item = steps_->item(static_cast<int>(i), StepColumns - 1);
    if (state == StepState::Passed) item->setForeground(PassedText);
    if (state == StepState::Failed) item->setForeground(FailedText);
    if (state == StepState::Running) {
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
    }
  }
}

// Called by the timer and after each step's event. With 4500 ms gone of an expected 12000, the bar
// stands at 375 of 1000 and the text ends in "7.5 s left".
void StationWindow::ShowProgress() {
  const auto now = StepProgress::Clock::now();
  const std::optional<std::size_t> running = progress_.Running();
  if (!running) {
    stepBar_->setValue(0);
    // Between two steps the window is still busy and the text stays, so that it does not flicker;
    // it is cleared once the run is over.
    if (!Busy()) runningLabel_->clear();
    return;
  }
  stepBar_->setValue(static_cast<int>(progress_.DoneFraction(now) * BarScale));
  runningLabel_->setText(
      Text("Running " + progress_.Name(*running) + ": " +
           conversions::FormatFixed(
               static_cast<double>(progress_.TimeLeft(now).count()) / MillisecondsPerSecond, 1) +
           " s left"));
}

// Replaces the verdict, its failing points and the curve together, so that they belong to the same
// unit. Without a sweep, nullopt is passed on to the curve in place of the last unit's.
void StationWindow::ShowVerdict(const VerdictView& view, std::optional<station::StepResult> sweep) {
  verdict_->Show(view);
  failing_->setRowCount(static_cast<int>(view.failing.size()));
  for (std::size_t i = 0; i < view.failing.size(); ++i) {
    const FailingRow& row = view.failing[i];
    SetRow(
        failing_, static_cast<int>(i),
        {Text(row.step), Text(row.quantity), Text(row.value), Text(row.limit), Text(row.margin)});
  }
  curve_->Show(std::move(sweep));
}

}  // namespace stationwindow
