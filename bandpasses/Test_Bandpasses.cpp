#include "bandpasses/Test_Bandpasses.h"

#include <array>
#include <cstddef>

#include "bandpasses/BandGainPacket.h"
#include "bandpasses/ProgramState.h"
#include "device/DeviceLibrary.h"
#include "platform/Dialogs.h"
#include "platform/System.h"

namespace {

constexpr const char* BandPassProgramFile = "QV_BandPasses.out";

// Tahoma 8 pt.
const TFont FormFont{"Tahoma", 11};

platform::TFormStyle Form1Style() {
  platform::TFormStyle style;
  style.caption = "Form1";
  style.clientWidth = 526;
  style.clientHeight = 560;
  style.font = FormFont;
  return style;
}

// Each field sits under the label of its frequency.
constexpr std::array<int, BandCount> BandLefts{56, 95, 135, 174, 214, 253, 293, 332, 372};
constexpr int BandLabelTop = 77;
constexpr int BandLabelWidth = 30;
constexpr int LabelHeight = 13;
constexpr int BandEditTop = 96;
constexpr int BandEditHeight = 21;

// band 0 is Edit1 (250 Hz).
platform::TBounds BandLabelBounds(std::size_t band) {
  return {BandLefts[band], BandLabelTop, BandLabelWidth, LabelHeight};
}
// Fields with odd numbers are 33 pixels wide, those with even numbers 34.
platform::TBounds BandEditBounds(std::size_t band) {
  const int width = band % 2 == 0 ? 33 : 34;
  return {BandLefts[band], BandEditTop, width, BandEditHeight};
}

}  // namespace

TForm1::TForm1()
    : TForm(Form1Style()),
      Panel1(*this, {48, 48, 369, 117}, "Panel1"),
      Label10(Panel1, {141, 10, 110, LabelHeight}, "BandPass Gains [dB]"),
      Label1(*this, BandLabelBounds(0), "250"),
      Label2(*this, BandLabelBounds(1), "500"),
      Label3(*this, BandLabelBounds(2), "750"),
      Label4(*this, BandLabelBounds(3), "1000"),
      Label5(*this, BandLabelBounds(4), "1500"),
      Label6(*this, BandLabelBounds(5), "2000"),
      Label7(*this, BandLabelBounds(6), "3000"),
      Label8(*this, BandLabelBounds(7), "4000"),
      Label9(*this, BandLabelBounds(8), "6000"),
      Edit1(*this, BandEditBounds(0), "0"),
      Edit2(*this, BandEditBounds(1), "0"),
      Edit3(*this, BandEditBounds(2), "0"),
      Edit4(*this, BandEditBounds(3), "0"),
      Edit5(*this, BandEditBounds(4), "0"),
      Edit6(*this, BandEditBounds(5), "0"),
      Edit7(*this, BandEditBounds(6), "0"),
      Edit8(*this, BandEditBounds(7), "0"),
      Edit9(*this, BandEditBounds(8), "0"),
      filterApply(*this, {194, 123, 75, 25}, "Apply"),
      ProgressBar1(*this, {3, 544, 150, 17}) {
  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  filterApply.OnClick = [this] { filterApplyClick(); };
}

void TForm1::FormCreate() { hdll = device::LoadDeviceLibrary(ShowMessage); }

void TForm1::FormShow() {
  device::InitializeDeviceInDirectory(platform::ReadCurrentDir(), BandPassProgramFile);
}

void TForm1::filterApplyClick() {
  // edit1dB to edit9dB, all converted before anything is written: the first field that is not
  // an integer ends the click with its conversion error and nothing is sent. A braced list is
  // evaluated left to right.
  const BandGains gains{
      GainInTransmissionUnits(Edit1.Text()), GainInTransmissionUnits(Edit2.Text()),
      GainInTransmissionUnits(Edit3.Text()), GainInTransmissionUnits(Edit4.Text()),
      GainInTransmissionUnits(Edit5.Text()), GainInTransmissionUnits(Edit6.Text()),
      GainInTransmissionUnits(Edit7.Text()), GainInTransmissionUnits(Edit8.Text()),
      GainInTransmissionUnits(Edit9.Text())};
  SendBandGains(gains);
}
