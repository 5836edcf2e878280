// The test module's one window: every control and menu item, and the handlers of their events.
#pragma once

#include <array>

#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/Timer.h"
#include "testmodule/Glyphs.h"
#include "testmodule/Settings.h"
#include "testmodule/ToneOutput.h"

class TZidodORE : public TForm {
 public:
  TZidodORE();
  ~TZidodORE() override;

  // Navigation of the plots, hidden until there is something to navigate.
  TLabel Label13{*this, {224, 168, 66, 16}, "Meas.Bin:"};
  TLabel Label14{*this, {8, 168, 67, 16}, "Start Freq:"};
  TLabel Label15{*this, {8, 320, 70, 16}, "Start Time:"};
  TScrollBar StartBar{*this, {81, 168, 137, 17}, TScrollBarKind::Horizontal, 0, 4090};
  TButton Button9{*this, {512, 56, 41, 41}, "-"};
  TButton Button8{*this, {512, 8, 41, 41}, "+"};
  TScrollBar BinBar{*this, {296, 168, 137, 17}, TScrollBarKind::Horizontal, 0, 4096};

  // The channel and recording controls.
  TPanel panel1{*this, {8, 344, 545, 193}, ""};
  TLabel Label1{panel1, {8, 40, 37, 16}, "Chn1:"};
  TLabel Label2{panel1, {48, 8, 68, 16}, "Frequency"};
  TLabel Label3{panel1, {144, 8, 56, 16}, "Intensity"};
  TLabel Label4{panel1, {8, 72, 37, 16}, "Chn2:"};
  TSpeedButton SpeedButton1{panel1, {348, 32, 25, 25}, SpeakerOffGlyph()};
  TSpeedButton SpeedButton3{panel1, {348, 32, 25, 25}, SpeakerOnGlyph()};
  TSpeedButton SpeedButton4{panel1, {348, 64, 25, 25}, SpeakerOnGlyph()};
  TSpeedButton SpeedButton2{panel1, {348, 64, 25, 25}, SpeakerOffGlyph()};
  TCheckBox CheckBox2{panel1, {328, 69, 17, 17}, ""};
  TCheckBox CheckBox1{panel1, {328, 36, 17, 17}, ""};
  TEdit Edit1{panel1, {48, 32, 65, 24}, "Edit1"};
  TEdit Edit2{panel1, {143, 30, 57, 24}, "90"};
  TEdit Edit3{panel1, {48, 64, 65, 24}, "Edit3"};
  TEdit Edit4{panel1, {144, 64, 57, 24}, "90"};
  TButton Button1{panel1, {233, 33, 89, 25}, "Output"};
  TButton Button2{panel1, {232, 64, 89, 25}, "Output"};
  TButton Button3{panel1, {183, 104, 129, 25}, "Record"};
  TButton Button4{panel1, {318, 104, 129, 25}, "Multifrequency"};
  TScrollBar ScrollBar1{panel1, {208, 32, 17, 25}, TScrollBarKind::Vertical, 0, LevelBarMax};
  TScrollBar ScrollBar2{panel1, {208, 64, 17, 25}, TScrollBarKind::Vertical, 0, LevelBarMax};
  TButton Button5{panel1, {120, 32, 17, 25}, "fn"};
  TButton Button6{panel1, {120, 64, 17, 25}, "fn"};
  TCheckBox RecordCont{panel1, {16, 104, 161, 17}, "Record Continuously"};
  TButton Button12{panel1, {431, 8, 106, 25}, "DLL Version"};
  TPanel Panel2{panel1, {183, 135, 129, 34}, ""};
  TRadioButton RadioButton1{Panel2, {8, 0, 113, 17}, "Plot Mic1", true};
  TRadioButton RadioButton2{Panel2, {8, 17, 113, 17}, "Plot Mic2", false};

  TButton Button10{*this, {512, 208, 43, 41}, "+"};
  TButton Button11{*this, {512, 256, 43, 41}, "-"};
  TScrollBar TimeBar{*this, {80, 320, 137, 17}, TScrollBarKind::Horizontal, 0, 4000};

  // The results panel, hidden until a table is shown. Made after every other control of the
  // window, so that it stands above those it covers when shown (the time bar, the channel
  // panel's top).
  TPanel Panel3{*this, {560, 8, 473, 377}, "Panel3"};
  TButton Button7{Panel3, {16, 344, 89, 25}, "OK"};
  TListBox ListBox1{Panel3, {16, 8, 441, 329}};

  // The ten controls that navigate the recording display: its plot shows them, the sweep's
  // result plot hides them.
  std::array<TControl*, 10> NavigationControls();

  TTimer Timer1{*this, RecordTimerIntervalMs, true};

  TMainMenu MainMenu1{*this};
  TMenuItem System1{MainMenu1, "&Settings"};
  TMenuItem StimulusSamplingRate1{System1, "Stimulus Sampling Rate:"};
  TMenuItem N6{System1, "-"};
  TMenuItem Microphone1{System1, "&Sensitivity:  1 V/Pa"};
  TMenuItem N7{System1, "-"};
  TMenuItem Exit1{System1, "&Exit"};
  TMenuItem Display1{MainMenu1, "&Display"};
  TMenuItem TimeDomain1{Display1, "&Time Domain:"};
  TMenuItem Standard1{TimeDomain1, "&Standard"};
  TMenuItem Compressed1{TimeDomain1, "&Compressed"};
  TMenuItem DistortionCalculation1{Display1, "&Distortion Calculation:"};
  TMenuItem Harmonic1{DistortionCalculation1, "&Harmonic (THD)"};
  TMenuItem All1{DistortionCalculation1, "&Total (all major peaks) (TDC)"};
  TMenuItem ResultPlotType1{Display1, "Result Plot Type"};
  TMenuItem Absolute2{ResultPlotType1, "Absolute"};
  TMenuItem Normalized2{ResultPlotType1, "Normalized"};
  TMenuItem Results1{MainMenu1, "&Results"};
  TMenuItem ShowTable1{Results1, "Show Last &FFT Table"};
  TMenuItem ShowLastSpectra1{Results1, "Show Last &Multifrequency Table"};

  // The window's life.
  void FormCreate();
  void FormShow();
  void FormClose();

  // Menus and buttons of the window's frame.
  void Exit1Click();
  void Standard1Click();
  void Compressed1Click();
  void Harmonic1Click();
  void All1Click();
  void Absolute2Click();
  void Normalized2Click();
  void Button7Click();
  void Button12Click();
  void Timer1Timer();

  // Tone output.
  void CheckBox1Click();
  void CheckBox2Click();
  void Edit1Change();
  void Edit3Change();
  void Edit2Change();
  void Edit4Change();
  void ScrollBar1Change();
  void ScrollBar2Change();
  void Button1MouseDown();
  void Button2MouseDown();
  void Button1MouseUp();
  void Button2MouseUp();
  void Button5Click();
  void Button6Click();

  // Recording, and the table of its spectrum.
  void Button3Click();
  void ShowTable1Click();

  // The repaint, and the navigation of the recording display.
  void FormPaint();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  void Button11Click();
  void StartBarChange();
  void BinBarChange();
  void TimeBarChange();
  void FormMouseDown(int X, int Y);
  void FormMouseUp(int X, int Y);

  // The multifrequency sweep, and the table of its results.
  void Button4Click();
  void ShowLastSpectra1Click();
};

// The one window of the program, set while it exists.
extern TZidodORE* ZidodORE;
