// The operations of the device library QUORVADLL, the programs' only path to the device.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define QV_CALL __cdecl
// Callers declare the operations without dllimport: the import library's thunks then reach the
// DLL, and the same objects also link against the simulator's in-process core in the tests.
#if defined(QUORVADLL_BUILDING)
#define QV_API __declspec(dllexport)
#else
#define QV_API
#endif
#else
#define QV_CALL
#if defined(QUORVADLL_BUILDING)
#define QV_API __attribute__((visibility("default")))
#else
#define QV_API
#endif
#endif

// The byte staging array handed to QV_PutByteArray and the word array QV_GetIntArray fills.
typedef std::uint8_t ArrayType[40000];
typedef std::int32_t ArrayIntType[10000];

extern "C" {

// pathText: one length byte n, then n bytes of the path in the system's 8-bit code page.
QV_API std::int32_t QV_CALL QV_Initialize(const std::uint8_t* pathText);
QV_API std::int32_t QV_CALL QV_Close();
// A zero-terminated text owned by the library, or null.
QV_API const char* QV_CALL QV_DLLVer();
QV_API std::int32_t QV_CALL QV_PutByteArray(const ArrayType* bytes, std::int32_t count);
QV_API std::int32_t QV_CALL QV_DSPFuncTx(std::int32_t code, std::int32_t count);
// The bytes the function has ready.
QV_API std::int32_t QV_CALL QV_DSPFuncRx(std::int32_t code);
QV_API std::int32_t QV_CALL QV_GetIntArray(ArrayIntType* words, std::int32_t count);

}  // extern "C"
