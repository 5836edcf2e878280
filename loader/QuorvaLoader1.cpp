/*
 * Builds the loader's window and ties its events to the form's methods. FormCreate loads the
 * device library, FormShow loads a file named on the command line, and the two buttons choose a
 * file and load it. The path is held twice, as Edit1's text and as the bytes in StartUpPath, and
 * Button2Click decides which of them the device gets.
 */
#include "loader/QuorvaLoader1.h"

#include <optional>
#include <string>
#include <vector>

#include "device/DeviceLibrary.h"
#include "device/QuorvaDll.h"
#include "loader/CommandLine.h"
#include "loader/ProgramState.h"
#include "platform/System.h"

namespace {

constexpr const char* ProgramFileFilter = "*.OUT|*.OUT";

// Tahoma 8 pt.
const TFont LabelFont{"Tahoma", 11};
constexpr int LabelHeight = 13;

platform::TFormStyle Form1Style() {
  platform::TFormStyle style;
  style.caption = "Quorva DSP Software Loading Module 1.00";
  style.clientWidth = 711;
  style.clientHeight = 106;
  style.fixedBorder = true;
  style.centred = true;
  style.font = TFont{"System", 13};
  return style;
}

}  // namespace

TForm1::TForm1()
    : TForm(Form1Style()),
      Edit1(*this, {8, 8, 609, 24}, ""),
      Button1(*this, {623, 8, 75, 25}, "Select"),
      Button2(*this, {8, 38, 153, 25}, "Load to Quorva"),
      Label1(*this, {8, 77, 237, LabelHeight}, "Call Parameters: OUTFILEPATH&&NAME [CLOSE] "),
      Label2(*this, {245, 77, 466, LabelHeight},
             "Program will automatically load file specified in OUTFILEPATH&&NAME (No spaces "
             "in Path allowed)."),
      Label3(*this, {8, 90, 300, LabelHeight},
             "Optional [CLOSE] = Program will close after loading."),
      OpenDialog1(*this) {
  Label1.SetFont(LabelFont);
  Label2.SetFont(LabelFont);
  Label3.SetFont(LabelFont);
  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Button2Click(); };
}

void TForm1::FormCreate() { hdll = device::LoadDeviceLibrary(ShowMessage); }

void TForm1::FormShow() {
  std::vector<std::string> arguments;
  // Counts from 1 through ParamCount(), so that the file's path becomes the first element of the
  // list.
  for (int i = 1; i <= ParamCount(); ++i) arguments.push_back(ParamStr(i));
  const std::optional<StartUpLoad> load = StartUpLoadOf(arguments, FileExists);
  if (!load) return;
  // The field shows the path; the device gets it as the program received it.
  Edit1.SetText(platform::FromSystemCodePage(load->path));
  // Read back from the field after SetText, so that the comparison in Button2Click is with what
  // the control really shows.
  StartUpPath = {load->path, Edit1.Text()};
  device::InitializeDevice(load->path);
  if (load->endAfterLoad) Application().Terminate(0);
}

void TForm1::Button1Click() {
  OpenDialog1.Filter = ProgramFileFilter;
  // The field keeps its earlier text when Execute returns false.
  if (OpenDialog1.Execute()) Edit1.SetText(OpenDialog1.FileName);
}

void TForm1::Button2Click() {
  // Comes before each load from the button; the start-up load in FormShow has no such call.
  QV_Close();
  const std::string text = Edit1.Text();
  // Any edit of the field makes the comparison fail, and then the field's own text is converted
  // and sent. Without a start-up load bytes is empty, so an empty field does not count as
  // received.
  const bool received = !StartUpPath.bytes.empty() && text == StartUpPath.shown;
  device::InitializeDevice(received ? StartUpPath.bytes : platform::ToSystemCodePage(text));
}
