// Bandpasses' window: nine gain fields under their frequencies and "Apply", which sends them
// to the band-pass program on the device.
#pragma once

#include "platform/Controls.h"
#include "platform/Forms.h"

class TForm1 : public TForm {
 public:
  TForm1();

  TPanel Panel1;
  TLabel Label10;
  TLabel Label1;
  TLabel Label2;
  TLabel Label3;
  TLabel Label4;
  TLabel Label5;
  TLabel Label6;
  TLabel Label7;
  TLabel Label8;
  TLabel Label9;
  // Declared in tab order.
  TEdit Edit1;
  TEdit Edit2;
  TEdit Edit3;
  TEdit Edit4;
  TEdit Edit5;
  TEdit Edit6;
  TEdit Edit7;
  TEdit Edit8;
  TEdit Edit9;
  TButton filterApply;
  // Part of the window; nothing ever moves it.
  TProgressBar ProgressBar1;

  void FormCreate();
  void FormShow();
  void filterApplyClick();
};
