#include "platform/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/EndingSignals.h"
#include "platform/NativeCloseRequest.h"
#include "platform/QtBridge.h"
#include "platform/System.h"

using platform::FromQString;
using platform::RunHandler;
using platform::ToQColor;
using platform::ToQFont;
using platform::ToQString;

namespace {

// The top-level window of a form: its menu bar above, its client area below.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form) : form_(form) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    form_.FirstShown();
  }
  void closeEvent(QCloseEvent* event) override {
    form_.Closing();
    event->accept();
  }
  // Qt drops the window system's close request for a window that a modal box blocks; it is held
  // instead, to be carried out when the box closes.
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override {
    if (platform::ModalWindowOpen() && platform::IsNativeCloseRequest(eventType, message)) {
      form_.RequestClose();
      if (result != nullptr) *result = 0;
      return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
  }

 private:
  TForm& form_;
};

}  // namespace

namespace platform {

// The form's drawing surface; its children are the form's controls.
class ClientArea : public QWidget {
 public:
  ClientArea(TForm& form, QWidget* parent) : QWidget(parent), form_(form) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, form_.Canvas().Image());
    form_.Canvas().Shown();
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (!form_.OnMouseDown) return;
    const QPoint at = event->position().toPoint();
    RunHandler([&] { form_.OnMouseDown(at.x(), at.y()); });
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!form_.OnMouseUp) return;
    const QPoint at = event->position().toPoint();
    RunHandler([&] { form_.OnMouseUp(at.x(), at.y()); });
  }

 private:
  TForm& form_;
};

}  // namespace platform

TForm::TForm(const platform::TFormStyle& style)
    : TWinControl(new FormWindow(*this), {0, 0, style.clientWidth, style.clientHeight}),
      style_(style) {
  QWidget* window = Widget();
  window->setWindowTitle(ToQString(style.caption));
  window->setFont(ToQFont(style.font));
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, ToQColor(style.color));
  palette.setColor(QPalette::Button, ToQColor(style.color));
  palette.setColor(QPalette::WindowText, ToQColor(style.font.color));
  window->setPalette(palette);

  client_ = new platform::ClientArea(*this, window);
  client_->setFixedSize(style.clientWidth, style.clientHeight);
  window->layout()->addWidget(client_);
  window->layout()->setAlignment(client_, Qt::AlignLeft | Qt::AlignTop);
  if (style.fixedBorder) window->layout()->setSizeConstraint(QLayout::SetFixedSize);

  canvas_ = std::make_unique<TCanvas>(style.clientWidth, style.clientHeight, style.font,
                                      [client = client_] { client->update(); });
  canvas_->Erase(style.color);
}

namespace {
int ModalDepth = 0;
std::vector<TForm*> HeldCloseRequests;
}  // namespace

platform::TModalScope::TModalScope() { ++ModalDepth; }

platform::TModalScope::~TModalScope() {
  if (--ModalDepth > 0) return;
  std::vector<TForm*> held;
  held.swap(HeldCloseRequests);
  for (TForm* form : held) form->Close();
}

bool platform::ModalWindowOpen() { return ModalDepth > 0; }

namespace {

// Each open modal box and dialog, as its close box would: its nested event loop ends once the
// running handler returns to it, and the last one's end carries out the close requests held.
void CloseModalWindows() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || !window->isModal()) continue;
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
      dialog->reject();
    } else {
      window->close();
    }
  }
}

}  // namespace

TForm::~TForm() { std::erase(HeldCloseRequests, this); }

QWidget* TForm::ClientWidget() const { return client_; }

std::string TForm::Caption() const { return FromQString(Widget()->windowTitle()); }

void TForm::SetCaption(const std::string& caption) { Widget()->setWindowTitle(ToQString(caption)); }

void TForm::AttachMenuBar(QMenuBar* bar) {
  static_cast<QVBoxLayout*>(Widget()->layout())->setMenuBar(bar);
}

void TForm::Refresh() {
  canvas_->Erase(style_.color);
  if (OnPaint) OnPaint();
  client_->repaint();
}

void TForm::ShowForm() {
  QWidget* window = Widget();
  window->adjustSize();
  if (style_.centred) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = window->frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      window->move(frame.topLeft());
    }
  }
  window->show();
}

void TForm::FirstShown() {
  if (shown_) return;
  shown_ = true;
  if (OnShow) RunHandler(OnShow);
  RunHandler([this] { Refresh(); });
}

void TForm::Close() { Widget()->close(); }

void TForm::RequestClose() {
  if (!platform::ModalWindowOpen()) {
    Close();
  } else if (std::find(HeldCloseRequests.begin(), HeldCloseRequests.end(), this) ==
             HeldCloseRequests.end()) {
    HeldCloseRequests.push_back(this);
  }
}

void TForm::Closing() {
  if (closed_) return;
  closed_ = true;
  // Input that was queued with the close request (a click, a key, a menu command) still arrives
  // after it; a disabled window takes none, so no handler runs once the close handler has let
  // the device go. Changes the close handler makes from code still raise their events.
  Widget()->setEnabled(false);
  if (OnClose) RunHandler(OnClose);
}

// ---------------------------------------------------------------------------------------------

namespace {
TApplication* TheApplication = nullptr;
std::unique_ptr<QApplication> TheToolkit;

// Fusion with the fixed button-face colour in the palette it gives the application. Set as the
// style's own, the colour is part of the base palette, which every widget shares. An application
// palette set on top of it would be resolved afresh for each new widget; each button of each
// message box then had a palette of its own, and Fusion's pixmap cache, keyed by palette, grew by
// some 35 KB per box up to its limit.
class ButtonFaceStyle : public QProxyStyle {
 public:
  ButtonFaceStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
  using QProxyStyle::polish;
  void polish(QPalette& palette) override {
    QProxyStyle::polish(palette);
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    palette.setColor(QPalette::Button, ToQColor(clBtnFace));
  }
};
}  // namespace

TApplication::TApplication(int& argc, char** argv, const std::string& title) : title_(title) {
  platform::SetCommandLine(argc, argv);
  TheToolkit = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(ToQString(title));
  // One look on every machine, with a fixed button-face colour.
  QApplication::setStyle(new ButtonFaceStyle);
  TheApplication = this;
}

TApplication::~TApplication() {
  TheApplication = nullptr;
  TheToolkit.reset();
}

void TApplication::CloseOnEndingSignals() {
  platform::CatchEndingSignals([this](int) {
    if (mainForm_ != nullptr) mainForm_->RequestClose();
    CloseModalWindows();
  });
}

int TApplication::Run(TForm& mainForm) {
  mainForm_ = &mainForm;
  int exitCode = exitCode_;
  // A signal before the form shows: the form has not opened the device, and ends unshown.
  if (platform::FirstEndingSignal() == 0) {
    mainForm.ShowForm();
    exitCode = terminated_ ? exitCode_ : QApplication::exec();
  }
  mainForm_ = nullptr;
  const int signal = platform::FirstEndingSignal();
  return signal != 0 ? platform::SignalExitCodeBase + signal : exitCode;
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::Terminate(int exitCode) {
  terminated_ = true;
  exitCode_ = exitCode;
  QCoreApplication::exit(exitCode);
}

TApplication& Application() {
  if (TheApplication == nullptr)
    throw std::logic_error("Application() called before the application was created");
  return *TheApplication;
}
