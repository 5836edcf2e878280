// Bandpasses' window against the simulated device: the packet each "Apply" sends, the fields
// that stop it, and the program file opened at the first show.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bandpasses/BandGainPacket.h"
#include "bandpasses/ProgramState.h"
#include "bandpasses/Test_Bandpasses.h"
#include "device/DeviceLibrary.h"
#include "device/DspFunctions.h"
#include "platform/Forms.h"
#include "simulator/CallTrace.h"
#include "simulator/SimulatorControl.h"
#include "tests/support/BinDir.h"
#include "tests/support/TestDoubles.h"

namespace {

// Drives the Bandpasses window with the simulated device behind it and checks what reaches the
// device's call log. The main fixture shows the form and then clears the log, so that a test sees
// just the calls its own clicks cause. The packet tests compare that log with a packet built by
// PacketWith and PacketCalls; the bad-field tests expect a message and no call. BandpassesStart
// instead picks the working directory before the show, because the program file's path is made
// from it. Device, working directory and TxArray are shared by the whole process, so their state
// must be set up before it is compared.
constexpr std::size_t PacketBytes = 80;
using Packet = std::array<std::uint8_t, PacketBytes>;

// A packet with the given 4-byte slots set and every other byte 0.
struct SlotBytes {
  // Counted in bytes, not slots: the ninth gain lies at 8 * 4 = 32. PacketWith copies four bytes
  // there without a range check, so this must not exceed 76.
  std::size_t offset;
  // In sending order, low byte first: -6 dB goes as -6000, which is 0xffffe890, hence 90 e8 ff ff.
  std::array<std::uint8_t, 4> bytes;
};
Packet PacketWith(const std::vector<SlotBytes>& filledSlots) {
  // The braces zero the packet. Nine gains fill 36 bytes, and the comparison also covers the other
  // 44, which must be 0.
  Packet packet{};
  for (const SlotBytes& slot : filledSlots)
    std::copy(slot.bytes.begin(), slot.bytes.end(), packet.begin() + slot.offset);
  return packet;
}

// The two calls that send a packet, as the device's log shows them.
std::vector<std::string> PacketCalls(const Packet& packet) {
  std::string staged = "QV_PutByteArray 80";
  for (const std::uint8_t byte : packet) {
    // Room for a blank, two hex digits and the terminating zero.
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", byte);
    staged += hex;
  }
  // The log is compared as an ordered list, so a transfer logged ahead of its bytes would fail the
  // test.
  return {staged, "QV_DSPFuncTx 11 80"};
}

// The log line of a load of `path`: its length byte and at most 255 bytes, escaped as the
// device's log writes them.
std::string InitializeCall(const std::string& path) {
  // A shorter path passes unchanged. One of 318 bytes keeps its first 255, and the length in the
  // log line is then 255 too.
  const std::string sent = path.substr(0, device::MaxPathTextBytes);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(sent.data());
  return "QV_Initialize " + std::to_string(sent.size()) + " " +
         quorva_sim::EscapePathBytes({bytes, sent.size()});
}

// The text is quoted as it was entered, so an empty field gives "'' is not a valid integer value".
std::string NotAnInteger(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}

class BandpassesForm : public testing::Test {
 protected:
  // The order matters: the show loads the program from the working directory into the device, so
  // both must be ready before it. The log is cleared last, to drop the call that the show itself
  // made.
  void SetUp() override {
    // The band-pass program lies beside the tests.
    std::filesystem::current_path(TestBinDir());
    quorva_sim::ResetDevice(quorva_sim::Config{});
    form_ = CreateForm<TForm1>();
    form_->ShowForm();
    quorva_sim::ClearCallLog();
  }

  // The order fixes what an index means in the case tables: 0 is Edit1 and 8 is Edit9, as with the
  // slots of the packet.
  std::array<TEdit*, BandCount> Fields() {
    return {&form_->Edit1, &form_->Edit2, &form_->Edit3, &form_->Edit4, &form_->Edit5,
            &form_->Edit6, &form_->Edit7, &form_->Edit8, &form_->Edit9};
  }
  // Sets the texts directly, without key events; TypedGainsAreSent covers real typing.
  void Enter(const std::array<std::string, BandCount>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) Fields()[i]->SetText(texts[i]);
  }
  // A click as the user makes it, so that a conversion error reaches the message box.
  void PressApply() { QTest::mouseClick(form_->filterApply.Widget(), Qt::LeftButton); }

  // Declared before the form, so it is destroyed after it and still exists while the form is torn
  // down.
  MessageRecorder messages_;
  std::unique_ptr<TForm1> form_;
};

struct PacketCase {
  const char* name;
  // In the order of Fields(), Edit1 first.
  std::array<std::string, BandCount> texts;
  // Slots left out are expected to be 0.
  std::vector<SlotBytes> filledSlots;
};

// Each expected slot is the field times 1000, kept to 32 bits: 7 gives 7000 = 0x1b58, sent as 58
// 1b 00 00. For the extremes, 2147483647 * 1000 is 2^31 * 1000 - 1000; the first part is a
// multiple of 2^32 and drops out, which leaves -1000.
const PacketCase PacketCases[] = {
    {"AllZero", {"0", "0", "0", "0", "0", "0", "0", "0", "0"}, {}},
    {"MinusSixAndTwelve",
     {"-6", "0", "0", "0", "0", "0", "0", "0", "12"},
     {{0, {0x90, 0xe8, 0xff, 0xff}}, {32, {0xe0, 0x2e, 0x00, 0x00}}}},
    {"EachFieldInItsSlot",
     {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
     {{0, {0xe8, 0x03, 0, 0}},
      {4, {0xd0, 0x07, 0, 0}},
      {8, {0xb8, 0x0b, 0, 0}},
      {12, {0xa0, 0x0f, 0, 0}},
      {16, {0x88, 0x13, 0, 0}},
      {20, {0x70, 0x17, 0, 0}},
      {24, {0x58, 0x1b, 0, 0}},
      {28, {0x40, 0x1f, 0, 0}},
      {32, {0x28, 0x23, 0, 0}}}},
    // 2147484000 does not fit: its low 32 bits read as -2147483296.
    {"ProductJustAboveTheRange",
     {"0", "0", "0", "0", "2147484", "0", "0", "0", "0"},
     {{16, {0x60, 0x01, 0x00, 0x80}}}},
    // The extremes of the field: -2147483647000 keeps 1000, 2147483647000 keeps -1000.
    {"ExtremeGains",
     {"0", "-2147483647", "0", "0", "0", "0", "0", "0", "2147483647"},
     {{4, {0xe8, 0x03, 0x00, 0x00}}, {32, {0x18, 0xfc, 0xff, 0xff}}}},
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the case.
void PrintTo(const PacketCase& c, std::ostream* os) { *os << c.name; }

// BandpassesForm already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BandpassesPacket : public BandpassesForm, public testing::WithParamInterface<PacketCase> {};

TEST_P(BandpassesPacket, ApplySendsTheGainsInThousandthsOfADb) {
  Enter(GetParam().texts);
  PressApply();
  const Packet expected = PacketWith(GetParam().filledSlots);
  EXPECT_EQ(quorva_sim::CallLog(), PacketCalls(expected));
  // The length of the expected packet bounds this comparison to the first 80 bytes of the global
  // array the form fills.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), std::begin(TxArray)));
  // Holds for the overflowing products as well: they wrap without a message.
  EXPECT_TRUE(messages_.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BandpassesPacket, testing::ValuesIn(PacketCases),
                         [](const testing::TestParamInfo<PacketCase>& info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST_F(BandpassesForm, TypedGainsAreSent) {
  // Takes out the "0" the field starts with; left in, it would join the typed digits and change
  // the gain.
  QTest::keyClick(form_->Edit1.Widget(), Qt::Key_Backspace);
  QTest::keyClicks(form_->Edit1.Widget(), "-6");
  QTest::keyClick(form_->Edit9.Widget(), Qt::Key_Backspace);
  QTest::keyClicks(form_->Edit9.Widget(), "12");
  PressApply();
  EXPECT_EQ(
      quorva_sim::CallLog(),
      PacketCalls(PacketWith({{0, {0x90, 0xe8, 0xff, 0xff}}, {32, {0xe0, 0x2e, 0x00, 0x00}}})));
  // The band-pass program, loaded from the working directory at the show, took them.
  ASSERT_EQ(quorva_sim::LoadedProgram(), quorva_sim::Program::BandPass);
  // Indexed by slot, not by byte: packet offsets 0 and 32 are gains 0 and 8.
  std::array<std::int32_t, device::BandGainSlots> gains{};
  gains[0] = -6000;
  gains[8] = 12000;
  EXPECT_EQ(quorva_sim::BandGains(), gains);
}

TEST_F(BandpassesForm, EveryPressSendsTheWholePacketAgain) {
  Enter({"3", "0", "0", "0", "0", "0", "0", "0", "0"});
  PressApply();
  PressApply();
  const std::vector<std::string> once = PacketCalls(PacketWith({{0, {0xb8, 0x0b, 0x00, 0x00}}}));
  std::vector<std::string> twice = once;
  // Stage, send, stage, send: the second press is not skipped although no field has changed.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(quorva_sim::CallLog(), twice);
}

struct BadFieldCase {
  const char* name;
  std::size_t field;  // 0 is Edit1
  std::string text;
};

// 2147483648 is one above the largest 32-bit integer, so the conversion itself fails, whereas
// 2147484 in PacketCases converts and just its product overflows. The cases for field 8 fail after
// eight good fields, which shows that the sending waits for the last conversion.
const BadFieldCase BadFieldCases[] = {
    {"FractionInTheFirstField", 0, "1.5"},
    {"EmptyField", 3, ""},
    {"Letters", 5, "abc"},
    {"NumberWithUnit", 2, "12dB"},
    {"FractionInTheLastFieldAfterEightValidOnes", 8, "1.5"},
    {"EmptyLastField", 8, ""},
    {"BeyondThirtyTwoBits", 4, "2147483648"},
};

void PrintTo(const BadFieldCase& c, std::ostream* os) { *os << c.name; }

class BandpassesBadField : public BandpassesForm,
                           public testing::WithParamInterface<BadFieldCase> {};

TEST_P(BandpassesBadField, ShowsTheConversionErrorAndSendsNothing) {
  // A packet sent before, to show that the failed click writes nothing over it.
  Enter({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  PressApply();
  const std::vector<std::uint8_t> before(std::begin(TxArray), std::end(TxArray));
  // Without this, the calls of the first, valid click would hide whether the second one sends.
  quorva_sim::ClearCallLog();

  Fields()[GetParam().field]->SetText(GetParam().text);
  PressApply();

  // Comparing whole lists also demands that exactly one message appeared.
  EXPECT_EQ(messages_.Messages(), std::vector<std::string>{NotAnInteger(GetParam().text)});
  EXPECT_TRUE(quorva_sim::CallLog().empty());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(TxArray)));
}

INSTANTIATE_TEST_SUITE_P(Cases, BandpassesBadField, testing::ValuesIn(BadFieldCases),
                         [](const testing::TestParamInfo<BadFieldCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(BandpassesForm, OnlyTheFirstBadFieldIsReported) {
  // Two bad fields, Edit3 and Edit7. The conversion goes in field order and stops at the first
  // failure, so "y" is never reported.
  Enter({"0", "0", "x", "0", "0", "0", "y", "0", "0"});
  PressApply();
  EXPECT_EQ(messages_.Messages(), std::vector<std::string>{NotAnInteger("x")});
  EXPECT_TRUE(quorva_sim::CallLog().empty());
}

TEST_F(BandpassesForm, ClosingTheWindowLeavesTheDeviceOpen) {
  form_->Close();
  // The log was cleared after the show, so a call made by the close would be its sole entry.
  EXPECT_TRUE(quorva_sim::CallLog().empty());
}

// The controls in tab order: the nine fields, then "Apply".
TEST_F(BandpassesForm, TabGoesThroughTheFieldsToApply) {
  std::vector<QWidget*> expected;
  for (TEdit* field : Fields()) expected.push_back(field->Widget());
  expected.push_back(form_->filterApply.Widget());

  std::vector<QWidget*> chain{form_->Edit1.Widget()};
  // Qt's focus chain is a ring that also holds widgets Tab skips. The walk ends back at Edit1 or
  // once ten widgets are gathered, and keeps those with the Tab focus bit.
  for (QWidget* w = chain.front()->nextInFocusChain();
       w != chain.front() && chain.size() < expected.size(); w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
  EXPECT_EQ(chain, expected);
}

TEST_F(BandpassesForm, EachFieldSitsUnderTheLabelOfItsFrequency) {
  const std::array<TLabel*, BandCount> labels{&form_->Label1, &form_->Label2, &form_->Label3,
                                              &form_->Label4, &form_->Label5, &form_->Label6,
                                              &form_->Label7, &form_->Label8, &form_->Label9};
  const std::array<const char*, BandCount> frequencies{"250",  "500",  "750",  "1000", "1500",
                                                       "2000", "3000", "4000", "6000"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(frequencies[i]);
    EXPECT_EQ(labels[i]->Caption(), frequencies[i]);
    EXPECT_EQ(Fields()[i]->Left(), labels[i]->Left());
    // The widths alternate: 33 for Edit1, 34 for Edit2, 33 again for Edit3.
    EXPECT_EQ(Fields()[i]->Width(), i % 2 == 0 ? 33 : 34);
    EXPECT_EQ(Fields()[i]->Text(), "0");
  }
}

// FormShow, from a working directory chosen by each case.
class BandpassesStart : public testing::Test {
 protected:
  // The temporary folders are locals of the test bodies and already deleted here, so a later test
  // must not start in one.
  void TearDown() override { std::filesystem::current_path(home_); }

  // Shows a new form in `dir` and returns what it opened the device with.
  std::vector<std::string> ShowIn(const std::filesystem::path& dir) {
    quorva_sim::ResetDevice(quorva_sim::Config{});
    std::filesystem::current_path(dir);
    auto form = CreateForm<TForm1>();
    // Drops whatever creating the form logged, so that the result holds the calls of the show
    // alone.
    quorva_sim::ClearCallLog();
    form->ShowForm();
    return quorva_sim::CallLog();
  }

  // Read when the fixture is constructed, before a test changes the directory.
  const std::filesystem::path home_ = std::filesystem::current_path();
};

TEST_F(BandpassesStart, LoadsTheProgramFromTheWorkingDirectory) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path dir = std::filesystem::path(folder.path().toStdString()) / "bench 2";
  std::filesystem::create_directory(dir);
  // Symbolic links are resolved because the system reports the working directory that way.
  // canonical needs an existing path, hence the folder is created first.
  const std::string path = std::filesystem::canonical(dir).string() + "/QV_BandPasses.out";

  EXPECT_EQ(ShowIn(dir), std::vector<std::string>{InitializeCall(path)});
}

TEST_F(BandpassesStart, AtTheRootThePathHasADoubledSeparator) {
  // The root already ends in a separator and the form adds another: 2 + 17 characters make the 19
  // in the log.
  EXPECT_EQ(ShowIn("/"), std::vector<std::string>{"QV_Initialize 19 //QV_BandPasses.out"});
}

TEST_F(BandpassesStart, APathLongerThan255BytesIsCut) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Resolved before the long names are added, while the path still exists.
  std::filesystem::path dir = std::filesystem::canonical(folder.path().toStdString());
  while (dir.string().size() < 300) dir /= std::string(50, 'd');
  std::filesystem::create_directories(dir);
  const std::string path = dir.string() + "/QV_BandPasses.out";

  // Without a path beyond 255 bytes the cut would not be put to the test.
  ASSERT_GT(path.size(), 255u);
  EXPECT_EQ(ShowIn(dir), std::vector<std::string>{InitializeCall(path)});
}

}  // namespace
