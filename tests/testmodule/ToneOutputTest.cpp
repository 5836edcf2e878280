// The tone output controls against the simulated device: the commands each change sends, the
// readings of the frequency and level texts, the presets and the loudspeaker indicators.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "conversions/Conversions.h"
#include "device/DspFunctions.h"
#include "testmodule/ProgramState.h"
#include "testmodule/ToneOutput.h"
#include "tests/testmodule/CaseNames.h"
#include "tests/testmodule/TestModuleFixture.h"

using conversions::IntToStr;
using conversions::Low16;
using device::Channel1FrequencyFunction;
using device::Channel2FrequencyFunction;
using device::OutputChannel;

namespace {

using case_names::PrintTo;

// --- Levels and amplitudes, on either channel ----------------------------------------------------

struct LevelCase {
  // In dB. It is 16-bit like the level variable, so the table can reach both ends of the type,
  // -32768 and 32767.
  std::int16_t level;
  std::int32_t amplitude;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter in
// failure messages; without it the struct would be printed as raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.level << " dB"; }

// Twenty dB is a factor of ten: 90, 70 and 50 give 10000, 1000 and 100, which fits 10^((level -
// 10) / 20) rounded to a whole number. At 4 dB that is 0.501, so 1; at 3 dB it is 0.447, so 0.
// Above 90 the amplitude stays at 10000, as 95 shows.
const LevelCase LevelCases[] = {
    {90, 10000}, {70, 1000}, {50, 100},   {10, 1},     {4, 1},         {3, 0},
    {0, 0},      {-20, 0},   {95, 10000}, {-32768, 0}, {32767, 10000},
};

class LevelAmplitude : public StartedForm,
                       public testing::WithParamInterface<std::tuple<std::int16_t, LevelCase>> {};

TEST_P(LevelAmplitude, ChannelThatIsOnSendsTheLevelsAmplitude) {
  const auto [channel, c] = GetParam();
  const ToneChannel tone = ToneChannelOf(*form_, static_cast<OutputChannel>(channel));
  tone.onBox.SetChecked(true);
  // A level text equal to the one already in the field sends nothing, so the field first gets 55,
  // which no case uses. Otherwise the case with level 0 could pass no change at all.
  tone.levelField.SetText("55");
  ClearCalls();

  tone.levelField.SetText(IntToStr(c.level));

  EXPECT_EQ(LevelToAmplitude(c.level), c.amplitude);
  // The other channel stays off, so its amplitude in the shared tone command is 0 whichever
  // channel is tested.
  EXPECT_EQ(CallsMade(), channel == 1 ? ToneCalls(c.amplitude, 0) : ToneCalls(0, c.amplitude));
  TSpeedButton& onIndicator = channel == 1 ? form_->SpeedButton3 : form_->SpeedButton4;
  TSpeedButton& offIndicator = channel == 1 ? form_->SpeedButton1 : form_->SpeedButton2;
  // The indicator follows the amplitude and not the check box: at 3 dB the channel is on, but the
  // amplitude rounds to 0 and the "off" picture shows.
  EXPECT_EQ(onIndicator.Visible(), c.amplitude > 0);
  EXPECT_EQ(offIndicator.Visible(), c.amplitude == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelAmplitude,
                         testing::Combine(testing::Values<std::int16_t>(1, 2),
                                          testing::ValuesIn(LevelCases)),
                         [](const auto& info) {
                           // Test names may not contain a minus sign, so -20 on channel 1 becomes
                           // "Channel1LevelMinus20". Negating is sound even for -32768, because
                           // the 16-bit value is promoted to int first.
                           const std::int16_t level = std::get<1>(info.param).level;
                           return "Channel" + std::to_string(std::get<0>(info.param)) + "Level" +
                                  (level < 0 ? "Minus" + std::to_string(-level)
                                             : std::to_string(level));
                         });

// --- Frequency texts -----------------------------------------------------------------------------

struct FrequencyCase {
  const char* name;
  const char* text;
  // Empty when the text must send nothing, either because it does not read as a number or because
  // the number is out of range.
  std::optional<std::int32_t> sent;
};

// The lower limit applies before rounding: 249.9 would round to 250 but is refused. Halves go to
// the even neighbour, so 1000.5 gives 1000 and 1001.5 gives 1002. The upper limit applies after
// rounding: 2147483647.4 still fits 32 bits, while 2147483647.5 rounds to 2147483648 and does not.
const FrequencyCase FrequencyCases[] = {
    {"JustBelowTheLowest", "249.9", std::nullopt},
    {"TheLowest", "250", 250},
    {"HalfRoundsDownToEven", "1000.5", 1000},
    {"HalfRoundsUpToEven", "1001.5", 1002},
    {"Exponent", "1e3", 1000},
    {"TrailingPoint", "1000.", 1000},
    {"LeadingBlanksAndPlus", "  +300", 300},
    {"Comma", "1,000", std::nullopt},
    {"UnitAfterABlank", "1000 Hz", std::nullopt},
    {"SingleBlank", " ", std::nullopt},
    {"Empty", "", std::nullopt},
    {"Negative", "-500", std::nullopt},
    {"ExponentWithoutDigits", "3e", std::nullopt},
    {"LargestThatFits", "2147483647", 2147483647},
    {"RoundsToTheLargestThatFits", "2147483647.4", 2147483647},
    {"RoundsPastTheField", "2147483647.5", std::nullopt},
    {"PastTheField", "4294967296", std::nullopt},
    {"OverflowsAReal", "1e400", std::nullopt},
};

class FrequencyText : public StartedForm, public testing::WithParamInterface<FrequencyCase> {};

TEST_P(FrequencyText, SendsTheRoundedFrequencyOnlyWhenItReadsAndIsHighEnough) {
  const FrequencyCase& c = GetParam();
  // An accepted frequency that no case repeats, so the text under test is a real change; its own
  // commands are then cleared.
  form_->Edit1.SetText("777");
  ClearCalls();

  form_->Edit1.SetText(c.text);

  // An accepted frequency is followed by a tone command, here with two zero amplitudes because
  // neither channel has been switched on.
  const Calls expected =
      c.sent ? Joined({FrequencyCalls(Channel1FrequencyFunction, *c.sent), ToneCalls(0, 0)})
             : Calls{};
  EXPECT_EQ(CallsMade(), expected);
  // The field keeps the text as entered, whether it was refused or rounded.
  EXPECT_EQ(form_->Edit1.Text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrequencyText, testing::ValuesIn(FrequencyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Clearing the field and typing "3" and "30" send nothing, being empty or below 250. "300" and
// "3000" are sent as they arise, and the backspace makes "300" again, which is sent a second time.
// The calls are not cleared first, so the test also relies on the fixture starting with none
// recorded.
TEST_F(StartedForm, TypingAFrequencySendsEachTextThatReadsAsOneHighEnough) {
  QWidget* field = form_->Edit3.Widget();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, "3000");
  QTest::keyClick(field, Qt::Key_Backspace);

  EXPECT_EQ(CallsMade(), Joined({FrequencyCalls(Channel2FrequencyFunction, 300), ToneCalls(0, 0),
                                 FrequencyCalls(Channel2FrequencyFunction, 3000), ToneCalls(0, 0),
                                 FrequencyCalls(Channel2FrequencyFunction, 300), ToneCalls(0, 0)}));
  EXPECT_EQ(form_->Edit3.Text(), "300");
}

// --- Level texts ---------------------------------------------------------------------------------

struct LevelTextCase {
  const char* name;
  const char* text;
  std::int16_t level;
  // 100 minus the level, kept within 0 to 100: level 35 gives 65, level 120 gives 0 and level -5
  // gives 100.
  int barPosition;
};

// Text that is not a complete number falls back to its leading digits without the sign, so "-5x"
// gives 5 but "-5" gives -5. Larger numbers keep their low 16 bits: 70000 - 65536 = 4464, and
// 2147483647 becomes -1. For eleven nines reading stops after nine digits, since a tenth would
// pass 2147483647.
const LevelTextCase LevelTextCases[] = {
    {"Plain", "35", 35, 65},
    {"TrailingLetter", "12a", 12, 88},
    {"SignDroppedWhenIncomplete", "-5x", 5, 95},
    {"NegativeComplete", "-5", -5, 100},
    {"Empty", "", 0, 100},
    {"LoneSign", "-", 0, 100},
    {"Dollar", "$5A", 90, 10},
    {"HexPrefix", "0x10", 16, 84},
    {"LowSixteenBits", "70000", 4464, 0},
    {"AboveTheBar", "120", 120, 0},
    {"LargestWholeNumber", "2147483647", -1, 100},
    {"SmallestWholeNumber", "-2147483648", 0, 100},
    {"StopsBeforeTheDigitThatOverflows", "99999999999", Low16(999999999), 100},
};

class LevelText : public StartedForm, public testing::WithParamInterface<LevelTextCase> {};

// Setting the bar from a text must not feed back: a bar moved by itself writes the level into the
// field and sends a command. Here "12a" has to stay "12a" and one command is expected, not two.
TEST_P(LevelText, SetsTheLevelMovesTheBarAndSendsOneToneCommand) {
  const LevelTextCase& c = GetParam();
  form_->Edit2.SetText("55");
  ClearCalls();

  form_->Edit2.SetText(c.text);

  EXPECT_EQ(Chn1Intensity, c.level);
  EXPECT_EQ(form_->ScrollBar1.Position(), c.barPosition);
  EXPECT_EQ(form_->Edit2.Text(), c.text);
  EXPECT_EQ(CallsMade(), ToneCalls(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelText, testing::ValuesIn(LevelTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A typed level may exceed what the bar can show: 120 leaves the bar at its top position, 0, while
// the level stays 120.
TEST_F(StartedForm, LevelAboveTheBarIsSentAsFullAmplitudeAndTheBarSetsLevelsUpTo100) {
  form_->CheckBox1.SetChecked(true);
  form_->Edit2.SetText("120");
  EXPECT_EQ(form_->ScrollBar1.Position(), 0);
  EXPECT_EQ(Chn1Intensity, 120);
  ClearCalls();

  // Position 1 and not 0, because setting the bar to where it already is changes nothing. The new
  // level is 100 - 1 = 99, which replaces the typed 120.
  form_->ScrollBar1.SetPosition(1);

  EXPECT_EQ(form_->Edit2.Text(), "99");
  EXPECT_EQ(Chn1Intensity, 99);
  EXPECT_EQ(CallsMade(), ToneCalls(LevelToAmplitude(99), 0));
}

TEST_F(StartedForm, LevelBarsStartAtTheBottomAndOneStepUpSetsOneDecibel) {
  // The bar runs upside down: its largest position is the lowest level, so the Up key lowers the
  // position by one and raises the level by one.
  ASSERT_EQ(form_->ScrollBar2.Position(), LevelBarMax);

  QTest::keyClick(form_->ScrollBar2.Widget(), Qt::Key_Up);

  EXPECT_EQ(form_->ScrollBar2.Position(), LevelBarMax - 1);
  EXPECT_EQ(form_->Edit4.Text(), "1");
  EXPECT_EQ(Chn2Intensity, 1);
  EXPECT_EQ(CallsMade(), ToneCalls(0, 0));
}

// --- Presets -------------------------------------------------------------------------------------

TEST_F(StartedForm, PresetButtonRunsThroughThePresetsAndStartsAgain) {
  // Eleven presets, then the first again to prove the wrap on the twelfth click.
  const std::vector<std::string> expected = {"250",  "500",  "750",  "1000", "1500",  "2000",
                                             "3000", "4000", "6000", "8000", "10000", "250"};
  for (std::size_t click = 0; click < expected.size(); ++click) {
    SCOPED_TRACE("click " + std::to_string(click + 1));
    // Cleared on each round so that a click is compared with its own commands alone.
    ClearCalls();
    QTest::mouseClick(form_->Button6.Widget(), Qt::LeftButton);
    EXPECT_EQ(form_->Edit3.Text(), expected[click]);
    EXPECT_EQ(CallsMade(),
              Joined({FrequencyCalls(Channel2FrequencyFunction, std::stoi(expected[click])),
                      ToneCalls(0, 0)}));
  }
  // The clicks were on channel 2's button, so channel 1's place in the presets must not have
  // moved.
  EXPECT_EQ(Chn1PresetIndex, 0);
}

struct PresetIndexCase {
  std::int16_t index;
  // The value the caller's index must hold after the call.
  std::int16_t corrected;
  const char* preset;
};

// Indexes count from 1 to 11, so 5 is "1500" and 11 is "10000". Zero, negative numbers and
// anything from 12 up select the first preset.
TEST(PresetFrequency, BringsAnIndexOutsideThePresetsBackToTheFirst) {
  const PresetIndexCase cases[] = {
      {0, 1, "250"},  {1, 1, "250"},  {5, 5, "1500"},    {11, 11, "10000"},
      {12, 1, "250"}, {-3, 1, "250"}, {32767, 1, "250"},
  };
  for (const PresetIndexCase& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    // A modifiable copy, since the function writes the corrected index back to its argument.
    std::int16_t index = c.index;
    EXPECT_EQ(PresetFrequency(index), c.preset);
    EXPECT_EQ(index, c.corrected);
  }
}

// --- The commands each action sends --------------------------------------------------------------

using FormAction = std::function<void(TZidodORE&)>;

// Sends the press without the release, so the button stays held and the state in between can be
// checked.
void Press(TButton& button) { QTest::mousePress(button.Widget(), Qt::LeftButton); }
void Release(TButton& button) { QTest::mouseRelease(button.Widget(), Qt::LeftButton); }

struct TransferCase {
  const char* name;
  // Brings the form to the state the action needs; may be empty.
  FormAction prepare;
  FormAction act;
  // Function numbers in the order they run; an empty list means that nothing may be sent.
  std::vector<std::int32_t> functions;
};

// 111 and 112 set the frequency of channels 1 and 2, and 101 sets the tone. Pressing an output
// button also checks its box, and that change sends a command of its own, hence 101 twice with the
// box unchecked and once with it already checked. Release mirrors this when it unchecks the box.
// Actions that leave a text or position as it was send nothing.
const TransferCase TransferCases[] = {
    {"FrequencyOnChannel1", {}, [](TZidodORE& f) { f.Edit1.SetText("2000"); }, {111, 101}},
    {"FrequencyOnChannel2", {}, [](TZidodORE& f) { f.Edit3.SetText("2000"); }, {112, 101}},
    {"FrequencyTooLow", {}, [](TZidodORE& f) { f.Edit1.SetText("200"); }, {}},
    {"SameFrequencyText", {}, [](TZidodORE& f) { f.Edit1.SetText("1000"); }, {}},
    {"Level", {}, [](TZidodORE& f) { f.Edit2.SetText("50"); }, {101}},
    {"SameLevelText", {}, [](TZidodORE& f) { f.Edit4.SetText("0"); }, {}},
    {"CheckBoxFromCode", {}, [](TZidodORE& f) { f.CheckBox1.SetChecked(true); }, {101}},
    {"CheckBoxClicked",
     {},
     [](TZidodORE& f) { QTest::mouseClick(f.CheckBox2.Widget(), Qt::LeftButton); },
     {101}},
    {"ScrollBarMoved", {}, [](TZidodORE& f) { f.ScrollBar1.SetPosition(50); }, {101}},
    {"ScrollBarToWhereItIs", {}, [](TZidodORE& f) { f.ScrollBar2.SetPosition(LevelBarMax); }, {}},
    {"OutputPressedWithBoxUnchecked", {}, [](TZidodORE& f) { Press(f.Button1); }, {101, 101}},
    {"OutputPressedWithBoxChecked",
     [](TZidodORE& f) { f.CheckBox2.SetChecked(true); },
     [](TZidodORE& f) { Press(f.Button2); },
     {101}},
    {"OutputReleasedAfterPress",
     [](TZidodORE& f) { Press(f.Button1); },
     [](TZidodORE& f) { Release(f.Button1); },
     {101, 101}},
    {"OutputReleasedWithBoxUnchecked", {}, [](TZidodORE& f) { Release(f.Button2); }, {101}},
    {"PresetButton", {}, [](TZidodORE& f) { f.Button5.Click(); }, {111, 101}},
    {"PresetButtonWhenTheFieldHoldsTheNextPreset",
     [](TZidodORE& f) { f.Edit3.SetText("250"); },
     [](TZidodORE& f) { f.Button6.Click(); },
     {}},
};

class Transfers : public StartedForm, public testing::WithParamInterface<TransferCase> {};

TEST_P(Transfers, EachActionSendsItsCommands) {
  const TransferCase& c = GetParam();
  // Calling an empty std::function throws, so cases without preparation skip it.
  if (c.prepare) c.prepare(*form_);
  ClearCalls();

  c.act(*form_);

  // Compares just which functions ran and in what order; the values they carry are checked in the
  // other tests.
  EXPECT_EQ(FunctionsRun(CallsMade()), c.functions);
}

INSTANTIATE_TEST_SUITE_P(Cases, Transfers, testing::ValuesIn(TransferCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Output buttons and indicators ---------------------------------------------------------------

struct IndicatorCase {
  const char* name;
  const char* level;
  bool held;  // by the "Output" button, else by the check box
  std::int32_t amplitude;
  bool onIndicatorShown;
};

// Level 3 gives amplitude 0 and level 4 gives 1, so these two sit on either side of the switch.
// Holding the button shows the "on" picture even with amplitude 0; the check box does not.
const IndicatorCase IndicatorCases[] = {
    {"CheckedAt3dB", "3", false, 0, false}, {"HeldAt3dB", "3", true, 0, true},
    {"CheckedAt4dB", "4", false, 1, true},  {"HeldAt4dB", "4", true, 1, true},
    {"HeldAt0dB", "0", true, 0, true},
};

class Indicator : public StartedForm, public testing::WithParamInterface<IndicatorCase> {};

TEST_P(Indicator, ShowsWhatWasSentExceptWhileOutputIsHeld) {
  const IndicatorCase& c = GetParam();
  form_->Edit2.SetText(c.level);
  ClearCalls();

  if (c.held) {
    Press(form_->Button1);
  } else {
    form_->CheckBox1.SetChecked(true);
  }

  EXPECT_TRUE(Chn1On);
  EXPECT_TRUE(form_->CheckBox1.Checked());
  const Calls calls = CallsMade();
  // Must stop the test here, as the next line steps back two calls from the end.
  ASSERT_GE(calls.size(), 2u);
  // One tone command is two recorded calls. Holding the button sends two commands, so only the
  // last one, which decides the final state, is compared.
  EXPECT_EQ(Calls(calls.end() - 2, calls.end()), ToneCalls(c.amplitude, 0));
  EXPECT_EQ(form_->SpeedButton3.Visible(), c.onIndicatorShown);
  EXPECT_EQ(form_->SpeedButton1.Visible(), !c.onIndicatorShown);
  // Channel 2 was not touched and must still show "off".
  EXPECT_FALSE(form_->SpeedButton4.Visible());
  EXPECT_TRUE(form_->SpeedButton2.Visible());
}

INSTANTIATE_TEST_SUITE_P(Cases, Indicator, testing::ValuesIn(IndicatorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartedForm, ReleasingOutputLeavesTheChannelOffAlsoWhenItsBoxWasChecked) {
  // A level with a nonzero amplitude, 10000, so a channel left on would show up in the commands.
  form_->Edit4.SetText("90");
  form_->CheckBox2.SetChecked(true);
  Press(form_->Button2);
  ClearCalls();

  Release(form_->Button2);

  EXPECT_FALSE(Chn2On);
  EXPECT_FALSE(form_->CheckBox2.Checked());
  // Both commands must already carry 0: the one from unchecking the box and the one from the
  // release itself.
  EXPECT_EQ(CallsMade(), Joined({ToneCalls(0, 0), ToneCalls(0, 0)}));
  EXPECT_TRUE(form_->SpeedButton2.Visible());
  EXPECT_FALSE(form_->SpeedButton4.Visible());
}

// Switching on channel 2 must resend channel 1's amplitude, 1000 for 70 dB, beside its own 100 for
// 50 dB; a 0 in its place would silence channel 1.
TEST_F(StartedForm, ToneCommandCarriesBothChannels) {
  form_->Edit2.SetText("70");
  form_->Edit4.SetText("50");
  form_->CheckBox1.SetChecked(true);
  ClearCalls();

  form_->CheckBox2.SetChecked(true);

  EXPECT_EQ(CallsMade(), ToneCalls(1000, 100));
  EXPECT_TRUE(form_->SpeedButton3.Visible());
  EXPECT_TRUE(form_->SpeedButton4.Visible());
}

}  // namespace
