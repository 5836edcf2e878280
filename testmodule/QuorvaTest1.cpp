/*
 * Builds the module's window and connects it to its handlers. The constructor publishes the window
 * in ZidodORE, sets the fonts, hides what has nothing to show yet and binds the events to member
 * functions through lambdas that capture this. Free functions such as UpdateCaptions and RunSweep
 * then reach the controls through ZidodORE, and the destructor withdraws the pointer.
 */
#include "testmodule/QuorvaTest1.h"

#include <initializer_list>

// UpdateCaptions, RunSweep and ShowChannelIndicator dereference this without a null test, so they
// may run only while the window exists.
TZidodORE* ZidodORE = nullptr;

namespace {

// The client area just holds the channel panel, which ends at 8 + 545 = 553 across and 344 + 193 =
// 537 down. The controls have fixed positions, which suits the fixed border.
platform::TFormStyle MainWindowStyle() {
  platform::TFormStyle style;
  style.caption = "Quorva Test Module 1.00";
  style.clientWidth = 565;
  style.clientHeight = 541;
  style.fixedBorder = true;
  style.centred = true;
  style.color = clBtnFace;
  style.font = TFont{"System", 13, false, clBlack};
  return style;
}

const TFont ChannelLabelFont{"System", 13, true, clMaroon};
const TFont ColumnLabelFont{"System", 13, true, clNavy};
const TFont TableFont{"Courier New", 13, false, clBlack};

}  // namespace

TZidodORE::TZidodORE() : TForm(MainWindowStyle()) {
  ZidodORE = this;

  Label1.SetFont(ChannelLabelFont);
  Label4.SetFont(ChannelLabelFont);
  Label2.SetFont(ColumnLabelFont);
  Label3.SetFont(ColumnLabelFont);
  ListBox1.SetFont(TableFont);

  // These are the ten controls of NavigationControls, the results panel and the two "on"
  // indicators. SpeedButton3 and SpeedButton4 occupy the same rectangles as SpeedButton1 and
  // SpeedButton2, so hiding them leaves each channel showing "off".
  for (TControl* hidden : std::initializer_list<TControl*>{
           &Label13, &Label14, &Label15, &StartBar, &Button9, &Button8, &BinBar, &SpeedButton3,
           &SpeedButton4, &Panel3, &Button10, &Button11, &TimeBar}) {
    hidden->Hide();
  }

  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  OnClose = [this] { FormClose(); };

  Exit1.OnClick = [this] { Exit1Click(); };
  Standard1.OnClick = [this] { Standard1Click(); };
  Compressed1.OnClick = [this] { Compressed1Click(); };
  Harmonic1.OnClick = [this] { Harmonic1Click(); };
  All1.OnClick = [this] { All1Click(); };
  Absolute2.OnClick = [this] { Absolute2Click(); };
  Normalized2.OnClick = [this] { Normalized2Click(); };
  Button7.OnClick = [this] { Button7Click(); };
  Button12.OnClick = [this] { Button12Click(); };
  Timer1.OnTimer = [this] { Timer1Timer(); };

  CheckBox1.OnClick = [this] { CheckBox1Click(); };
  CheckBox2.OnClick = [this] { CheckBox2Click(); };
  Edit1.OnChange = [this] { Edit1Change(); };
  Edit3.OnChange = [this] { Edit3Change(); };
  Edit2.OnChange = [this] { Edit2Change(); };
  Edit4.OnChange = [this] { Edit4Change(); };
  ScrollBar1.OnChange = [this] { ScrollBar1Change(); };
  ScrollBar2.OnChange = [this] { ScrollBar2Change(); };
  // Press and release are bound separately, instead of a click, because the tone sounds while the
  // button is held down.
  Button1.OnMouseDown = [this](int, int) { Button1MouseDown(); };
  Button2.OnMouseDown = [this](int, int) { Button2MouseDown(); };
  Button1.OnMouseUp = [this](int, int) { Button1MouseUp(); };
  Button2.OnMouseUp = [this](int, int) { Button2MouseUp(); };
  Button5.OnClick = [this] { Button5Click(); };
  Button6.OnClick = [this] { Button6Click(); };

  Button3.OnClick = [this] { Button3Click(); };
  ShowTable1.OnClick = [this] { ShowTable1Click(); };

  OnPaint = [this] { FormPaint(); };
  Button8.OnClick = [this] { Button8Click(); };
  Button9.OnClick = [this] { Button9Click(); };
  Button10.OnClick = [this] { Button10Click(); };
  Button11.OnClick = [this] { Button11Click(); };
  StartBar.OnChange = [this] { StartBarChange(); };
  BinBar.OnChange = [this] { BinBarChange(); };
  TimeBar.OnChange = [this] { TimeBarChange(); };
  OnMouseDown = [this](int x, int y) { FormMouseDown(x, y); };
  OnMouseUp = [this](int x, int y) { FormMouseUp(x, y); };

  Button4.OnClick = [this] { Button4Click(); };
  ShowLastSpectra1.OnClick = [this] { ShowLastSpectra1Click(); };
}

TZidodORE::~TZidodORE() {
  // The test keeps a window from clearing the pointer when another one, constructed later, has
  // already replaced it.
  if (ZidodORE == this) ZidodORE = nullptr;
}

// The pointers refer to members of this window, so the array must not be used after the window is
// gone.
std::array<TControl*, 10> TZidodORE::NavigationControls() {
  return {&StartBar, &BinBar,   &Label13,  &Label14, &Button8,
          &Button9,  &Button10, &Button11, &Label15, &TimeBar};
}
