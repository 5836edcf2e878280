// QuorvaLoader's window: a DSP program file's path, a button to choose it and one to load it
// into the device. The command line can name a file to load at start and end the program
// right after.
#pragma once

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

class TForm1 : public TForm {
 public:
  TForm1();

  // Declared in tab order.
  TEdit Edit1;
  TButton Button1;
  TButton Button2;
  TLabel Label1;
  TLabel Label2;
  TLabel Label3;
  TOpenDialog OpenDialog1;

  void FormCreate();
  void FormShow();
  void Button1Click();
  void Button2Click();
};
