#pragma once
// The error code of the calling thread's last failed file-system call, as the engine reports
// and compares it: the Windows codes for the failures that have one, otherwise
// kErrorFromErrno | errno (never 0). Each call of this layer that fails sets it.

#include <cstdint>

namespace os {

constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t ERROR_NO_MORE_FILES = 18;
constexpr uint32_t ERROR_WRITE_PROTECT = 19;
constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_DISK_FULL = 112;
constexpr uint32_t ERROR_NEGATIVE_SEEK = 131;
constexpr uint32_t ERROR_DIR_NOT_EMPTY = 145;
constexpr uint32_t ERROR_ALREADY_EXISTS = 183;
constexpr uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
constexpr uint32_t ERROR_BAD_FILE_TYPE = 222;  // a FIFO, a device or a socket where a file was expected
constexpr uint32_t ERROR_FILE_TOO_LARGE = 223;
constexpr uint32_t kErrorFromErrno = 0x20000000;

uint32_t GetLastError();
void SetLastError(uint32_t code);
// Sets the code that matches 'errnoValue' and returns it.
uint32_t SetLastErrorFromErrno(int errnoValue);
// A few words for a message: "not a regular file", "no such file", ...
const char* ErrorText(uint32_t code);

} // namespace os
