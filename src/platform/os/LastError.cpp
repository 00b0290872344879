/*
 * Keeps one error code per thread and translates errno values into the engine's codes. Callers
 * either store a code directly or pass an errno through CodeOf, and ErrorText turns a stored code
 * back into words. A stored code stays until the same thread sets another.
 */
#include "platform/os/LastError.h"

#include <cerrno>
#include <cstring>

namespace os {
namespace {

thread_local uint32_t t_lastError = ERROR_SUCCESS;

uint32_t CodeOf(int errnoValue)
{
    switch (errnoValue) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    // The flag keeps a raw errno apart from the codes above: EIO, 5 on Linux, becomes 0x20000005
    // and can't be taken for ERROR_ACCESS_DENIED, which is also 5.
    default: return kErrorFromErrno | static_cast<uint32_t>(errnoValue);
    }
}

} // namespace

const char* ErrorText(uint32_t code)
{
    switch (code) {
    case ERROR_SUCCESS: return "no error";
    case ERROR_FILE_NOT_FOUND: return "no such file";
    case ERROR_PATH_NOT_FOUND: return "no such folder";
    case ERROR_ACCESS_DENIED: return "access denied (or a folder)";
    case ERROR_BAD_FILE_TYPE: return "not a regular file";
    case ERROR_FILE_TOO_LARGE: return "the file is too large";
    case ERROR_NOT_ENOUGH_MEMORY: return "out of memory";
    case ERROR_WRITE_PROTECT: return "read-only file system";
    case ERROR_DISK_FULL: return "disk full";
    default: break;
    }
    // Undoes the default case of CodeOf. The text from strerror may be overwritten by a later
    // call, so use it promptly.
    if (code & kErrorFromErrno)
        return std::strerror(static_cast<int>(code & ~kErrorFromErrno));
    return "system error";
}

uint32_t GetLastError()
{
    return t_lastError;
}

void SetLastError(uint32_t code)
{
    t_lastError = code;
}

uint32_t SetLastErrorFromErrno(int errnoValue)
{
    t_lastError = CodeOf(errnoValue);
    return t_lastError;
}

} // namespace os
