/*
 * Loads a whole file into a byte buffer that is cleared first, so a failed open, size check or
 * read leaves it empty, while an empty file succeeds with no bytes.
 */
#include "audio/XSoundFile.h"

#include "core/XFile.h"
#include "core/XMemory.h"

namespace {
constexpr int64_t kMaxSoundFileSize = int64_t(512) << 20;
}

bool ReadSoundFile(const char* path, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    XFile file;
    try {
        if (!file.Open(path, true, false)) {
            error = std::string("cannot open ") + path;
            return false;
        }
        int64_t size = file.GetSize();
        // A file of exactly 536,870,912 bytes still passes.
        if (size < 0 || size > kMaxSoundFileSize) {
            error = std::string("unusable size: ") + path;
            return false;
        }
        bytes.resize(size_t(size));
        if (size > 0)
            file.Read(bytes.data(), size_t(size));
        file.Close();
    } catch (QDV_EXCEPTION_TYPE) {
        bytes.clear();
        error = std::string("cannot read ") + path;
        return false;
    }
    return true;
}
