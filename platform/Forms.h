// Forms and the application. A program's form class derives from TForm and builds its controls
// and menu items as fields; its handlers are member functions connected to the events.
#pragma once

#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Graphics.h"

class QMenuBar;

namespace platform {

class ClientArea;

struct TFormStyle {
  std::string caption;
  int clientWidth = 0;
  int clientHeight = 0;
  bool fixedBorder = false;  // not resizable by dragging
  bool centred = false;      // placed in the centre of the screen
  TColor color = clBtnFace;
  TFont font;
};

}  // namespace platform

class TForm : public TWinControl {
 public:
  explicit TForm(const platform::TFormStyle& style);
  ~TForm() override;

  // The client area, below the menu bar.
  QWidget* ClientWidget() const override;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  int ClientWidth() const { return style_.clientWidth; }
  int ClientHeight() const { return style_.clientHeight; }
  TColor Color() const { return style_.color; }
  const TFont& Font() const { return style_.font; }
  TCanvas& Canvas() { return *canvas_; }

  // Erases the client area to the form's colour, runs the paint handler and shows the result.
  void Refresh();
  // Shows the window; its first show runs OnShow.
  void ShowForm();
  // Closes the window as its close box does, running OnClose.
  void Close();
  // The window system asks the window to close (its close box, the system menu, the task bar):
  // it closes at once, or, while a modal box or dialog is open, as soon as the last one closes.
  void RequestClose();
  bool IsClosed() const { return closed_; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
  TNotifyEvent OnPaint;
  TMouseEvent OnMouseDown;  // client coordinates
  TMouseEvent OnMouseUp;

  // For the window layer: the menu bar goes above the client area.
  void AttachMenuBar(QMenuBar* bar);
  // For the window layer: the window events.
  void FirstShown();
  void Closing();

 private:
  platform::TFormStyle style_;
  // A child of the window, which deletes it.
  platform::ClientArea* client_;
  // Ends before the window (a base) and so before the client area that it tells of changes.
  std::unique_ptr<TCanvas> canvas_;
  bool shown_ = false;
  bool closed_ = false;
};

namespace platform {

// While one is alive, a modal message box or dialog is open, the real one or a test's stand-in.
// Close requests made meanwhile are held; as the last one ends they are carried out, before any
// other event is handled.
class TModalScope {
 public:
  TModalScope();
  ~TModalScope();
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;
};
bool ModalWindowOpen();

}  // namespace platform

// Constructs the form, then runs its create handler, as the VCL does.
template <class Form>
std::unique_ptr<Form> CreateForm() {
  auto form = std::make_unique<Form>();
  if (form->OnCreate) platform::RunHandler(form->OnCreate);
  return form;
}

class TApplication {
 public:
  TApplication(int& argc, char** argv, const std::string& title);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  const std::string& Title() const { return title_; }
  // From now on a signal that would end the program (Ctrl+C, a termination request, a closed
  // terminal or pipe and the like; see EndingSignals.h) ends it as a close of the main form does:
  // the message boxes and dialogs open over it close as their close boxes would, then the form,
  // and Run returns 128 plus the signal's number. Further signals do not cut that ending short. A
  // signal that comes before Run ends the program without showing the form.
  void CloseOnEndingSignals();
  // Shows the main form and processes events until it closes or Terminate is called.
  int Run(TForm& mainForm);
  // Processes the pending events once.
  void ProcessMessages();
  // Ends the program with exitCode as soon as the running handler returns.
  void Terminate(int exitCode);

 private:
  std::string title_;
  // The form Run shows, while it runs.
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  int exitCode_ = 0;
};

// The one application of the program.
TApplication& Application();
