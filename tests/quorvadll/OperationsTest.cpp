// The seven operations over a backend: what reaches it, what the caller gets back, and that a
// refused call reaches nothing but CallRefused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "device/QuorvaDll.h"
#include "quorvadll/Backend.h"
#include "quorvadll/CallRules.h"

namespace {

// Writes one line per call it gets, with its arguments.
class RecordingBackend final : public quorva_dll::Backend {
 public:
  // In call order. Tests compare the whole list, so an extra call fails them as surely as a
  // missing one.
  std::vector<std::string> calls;
  // The answer Initialize gives; QV_Initialize is expected to turn it into 1 or 0.
  bool loads = true;
  std::vector<std::int32_t> recording;
  std::int32_t readyBytes = 0;

  // The operation is logged as its enum number, followed by the count the caller passed.
  void CallRefused(quorva_dll::Operation operation, std::int32_t count) override {
    calls.push_back("refused " + std::to_string(static_cast<int>(operation)) + " " +
                    std::to_string(count));
  }
  // The call is logged before the answer is given, so a failed load leaves a line too.
  // InitializePath turns the caller's length-prefixed bytes into text.
  bool Initialize(const std::uint8_t* pathText) override {
    calls.push_back("initialize " + std::string(quorva_dll::InitializePath(pathText)));
    return loads;
  }
  void Close() override { calls.push_back("close"); }
  const char* Version() override {
    calls.push_back("version");
    return "test";
  }
  // to_string widens each byte to an integer, so 7 and 255 become "put 7 255"; an empty span
  // leaves just "put".
  void PutBytes(std::span<const std::uint8_t> bytes) override {
    std::string line = "put";
    for (const std::uint8_t byte : bytes) line += " " + std::to_string(byte);
    calls.push_back(line);
  }
  void DspFunctionTx(std::int32_t code, std::int32_t count) override {
    calls.push_back("tx " + std::to_string(code) + " " + std::to_string(count));
  }
  std::int32_t DspFunctionRx(std::int32_t code) override {
    calls.push_back("rx " + std::to_string(code));
    return readyBytes;
  }
  // Returns the whole recording whatever count is asked, which leaves cutting and zero padding to
  // the operation under test. The span views the member vector, so it holds only while that vector
  // is unchanged.
  std::span<const std::int32_t> Recording(std::int32_t count) override {
    calls.push_back("recording " + std::to_string(count));
    return recording;
  }
};

// One object for the whole test program, built on first use. The operations reach the same one
// through TheBackend(), at the end of the file.
RecordingBackend& TheRecordingBackend() {
  static RecordingBackend backend;
  return backend;
}

class Operations : public testing::Test {
 protected:
  // Assigns a fresh state into the shared object rather than replacing it, so the reference below
  // stays valid and no calls or settings carry over from the previous test.
  void SetUp() override { TheRecordingBackend() = RecordingBackend{}; }
  RecordingBackend& backend = TheRecordingBackend();
  ArrayType bytes{};
  ArrayIntType words{};
};

TEST_F(Operations, PassTheirArgumentsAndGiveTheDocumentedResults) {
  // The leading 4 is the length: the path is the four characters "a bc", space included, with no
  // terminating zero.
  const std::uint8_t path[] = {4, 'a', ' ', 'b', 'c'};
  backend.readyBytes = 32760;
  EXPECT_EQ(QV_Initialize(path), 1);
  backend.loads = false;
  EXPECT_EQ(QV_Initialize(path), 0);
  bytes[0] = 7;
  bytes[1] = 255;
  EXPECT_EQ(QV_PutByteArray(&bytes, 2), 2);
  EXPECT_EQ(QV_DSPFuncTx(101, 8), 0);
  EXPECT_EQ(QV_DSPFuncRx(201), 32760);
  EXPECT_STREQ(QV_DLLVer(), "test");
  EXPECT_EQ(QV_Close(), 0);
  // The path appears twice because the load that failed reached the backend as well.
  EXPECT_EQ(backend.calls,
            (std::vector<std::string>{"initialize a bc", "initialize a bc", "put 7 255", "tx 101 8",
                                      "rx 201", "version", "close"}));
}

TEST_F(Operations, HandOverTheRecordingsFirstWordsAndZerosPastItsEnd) {
  backend.recording = {5, -6, 7};
  // 99 occurs neither in the recording nor as padding, so a word still holding it was not written.
  std::fill(std::begin(words), std::end(words), 99);
  EXPECT_EQ(QV_GetIntArray(&words, 2), 2);
  EXPECT_EQ(words[0], 5);
  EXPECT_EQ(words[1], -6);
  EXPECT_EQ(words[2], 99) << "only the asked words are written";
  // Five words from a recording of three: 5, -6, 7, then two zeros, with the sixth word left at
  // 99.
  EXPECT_EQ(QV_GetIntArray(&words, 5), 5);
  EXPECT_EQ((std::vector<std::int32_t>(words, words + 6)),
            (std::vector<std::int32_t>{5, -6, 7, 0, 0, 99}));
  EXPECT_EQ(QV_GetIntArray(&words, quorva_dll::ReceiveWords), quorva_dll::ReceiveWords);
  EXPECT_EQ(words[quorva_dll::ReceiveWords - 1], 0);
  EXPECT_EQ(backend.calls.back(), "recording " + std::to_string(quorva_dll::ReceiveWords));
}

TEST_F(Operations, AcceptTheFullArrays) {
  EXPECT_EQ(QV_PutByteArray(&bytes, quorva_dll::StagingBytes), quorva_dll::StagingBytes);
  // A count of zero is accepted, not refused, and still reaches the backend, with an empty span.
  EXPECT_EQ(QV_PutByteArray(&bytes, 0), 0);
  EXPECT_EQ(backend.calls.back(), "put");
  EXPECT_EQ(QV_GetIntArray(&words, 0), 0);
  EXPECT_EQ(backend.calls.back(), "recording 0");
}

TEST_F(Operations, RefuseMissingArraysAndCountsOutsideThemAndTellOnlyCallRefused) {
  // Taken from the enum, so the expected lines hold if its numbering changes.
  const auto initialize = std::to_string(static_cast<int>(quorva_dll::Operation::Initialize));
  const auto put = std::to_string(static_cast<int>(quorva_dll::Operation::PutByteArray));
  const auto get = std::to_string(static_cast<int>(quorva_dll::Operation::GetIntArray));
  std::fill(std::begin(words), std::end(words), 99);
  // This operation has no count argument; its refusal is logged with 0.
  EXPECT_EQ(QV_Initialize(nullptr), quorva_dll::Refused);
  EXPECT_EQ(QV_PutByteArray(nullptr, 1), quorva_dll::Refused);
  EXPECT_EQ(QV_PutByteArray(&bytes, -1), quorva_dll::Refused);
  // One past the largest count that AcceptTheFullArrays passes, which pins the limit from both
  // sides.
  EXPECT_EQ(QV_PutByteArray(&bytes, quorva_dll::StagingBytes + 1), quorva_dll::Refused);
  EXPECT_EQ(QV_GetIntArray(nullptr, 1), quorva_dll::Refused);
  EXPECT_EQ(QV_GetIntArray(&words, -1), quorva_dll::Refused);
  EXPECT_EQ(QV_GetIntArray(&words, quorva_dll::ReceiveWords + 1), quorva_dll::Refused);
  EXPECT_EQ(backend.calls,
            (std::vector<std::string>{
                "refused " + initialize + " 0", "refused " + put + " 1", "refused " + put + " -1",
                "refused " + put + " " + std::to_string(quorva_dll::StagingBytes + 1),
                "refused " + get + " 1", "refused " + get + " -1",
                "refused " + get + " " + std::to_string(quorva_dll::ReceiveWords + 1)}));
  EXPECT_TRUE(std::all_of(std::begin(words), std::end(words), [](auto w) { return w == 99; }))
      << "a refused call writes nothing";
}

}  // namespace

// Defined outside the unnamed namespace so that the operations link to it; this is what routes the
// QV_ calls into the recording backend.
quorva_dll::Backend& quorva_dll::TheBackend() { return TheRecordingBackend(); }
