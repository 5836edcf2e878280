// A program run against the built shared library QUORVADLL, as the test module talks to it:
// open the device, set a tone, record and read back, ask the version, close. The library is
// configured through its environment and writes the trace file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

#include "device/QuorvaDll.h"
#include "tests/support/BinDir.h"

namespace {

ArrayType TxArray;
ArrayIntType RxArray;

void SetEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

void Send(std::int32_t code, std::initializer_list<std::uint8_t> payload) {
  std::copy(payload.begin(), payload.end(), TxArray);
  QV_PutByteArray(&TxArray, static_cast<std::int32_t>(payload.size()));
  QV_DSPFuncTx(code, static_cast<std::int32_t>(payload.size()));
}

TEST(SharedLibrary, TracesTheCallsOfAProgramRun) {
  std::filesystem::current_path(TestBinDir());
  ASSERT_TRUE(std::filesystem::is_regular_file("Calib102.OUT"));
  const std::filesystem::path trace =
      std::filesystem::temp_directory_path() / "quorva_shared_library_trace.txt";
  std::filesystem::remove(trace);
  // Read by the library at its first call.
  SetEnvironment("QUORVA_SIM_TRACE", trace.string());
  SetEnvironment("QUORVA_SIM_MODEL", "ideal");

  const std::uint8_t path[] = {12, 'C', 'a', 'l', 'i', 'b', '1', '0', '2', '.', 'O', 'U', 'T'};
  QV_Initialize(path);
  Send(111, {0xe8, 0x03, 0x00, 0x00});
  Send(101, {0, 0, 0, 0, 0, 0, 0, 0});
  Send(101, {0x10, 0x27, 0x00, 0x00, 0, 0, 0, 0});
  QV_DSPFuncTx(201, 0);
  const std::int32_t bytes = QV_DSPFuncRx(201);
  QV_GetIntArray(&RxArray, bytes / 4);
  const char* version = QV_DLLVer();
  QV_Close();

  EXPECT_EQ(bytes, 32760);
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version, "QUORVADLL 1.0 (simulated device)");
  EXPECT_EQ(RxArray[1], 0) << "microphone 1 starts at phase 0";
  EXPECT_EQ(RxArray[3],
            std::lround(5141300.05 * std::sin(2.0 * std::numbers::pi * 1000.0 / 24000.0)));
  EXPECT_EQ(RxArray[2], 0) << "microphone 2 hears nothing in the ideal model";

  std::string text;
  {
    // Closed before the file is removed, which Windows refuses for an open file.
    std::ifstream in(trace, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(text,
            "QV_Initialize 12 Calib102.OUT\n"
            "QV_PutByteArray 4 e8 03 00 00\n"
            "QV_DSPFuncTx 111 4\n"
            "QV_PutByteArray 8 00 00 00 00 00 00 00 00\n"
            "QV_DSPFuncTx 101 8\n"
            "QV_PutByteArray 8 10 27 00 00 00 00 00 00\n"
            "QV_DSPFuncTx 101 8\n"
            "QV_DSPFuncTx 201 0\n"
            "QV_DSPFuncRx 201 32760\n"
            "QV_GetIntArray 8190\n"
            "QV_DLLVer\n"
            "QV_Close\n");
  std::filesystem::remove(trace);
}

}  // namespace
